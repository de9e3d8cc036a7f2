// SurfaceMesh: one polygonisation of the surface kept as plain data, so that
// it can be made on any thread and sent to GL later by the GL thread. It owns
// its arrays; it is filled cell by cell in the order the octree visits its
// leaves, and submit() sends it in immediate mode exactly as the cells would
// have been sent one by one: per cell glBegin(GL_TRIANGLES), then per vertex
// glTexCoord2f and glVertex3f with the stored floats, then glEnd.
//
// Invariants: cellSizes[0..cellCount) sum to vertexCount; every size is a
// whole number of triangles (3 to 15 vertices); counts never exceed the
// capacities. Clearing keeps the arrays, so a mesh that has been sized for a
// frame allocates nothing for the next one of the same or a smaller depth.
#pragma once

#include <cstdint>

struct MeshVertex {
    float s, t;     // texture coordinate
    float x, y, z;  // position
};

class SurfaceMesh {
public:
    static constexpr uint32_t kMostVerticesPerCell = 15;  // five triangles

    // The polygonisation got as far as applying the surface's shader: the
    // surface was in view and had its node ring. The shader goes to GL
    // before the triangles, even when there are none.
    bool shaded = false;
    // A cell was left out because the arrays could not grow.
    bool truncated = false;
    MeshVertex* vertices = nullptr;
    uint8_t* cellSizes = nullptr;  // vertices per cell, in emission order
    uint32_t vertexCount = 0;
    uint32_t cellCount = 0;
    uint32_t cellCapacity = 0;     // vertices have room for 15 per cell

    SurfaceMesh() = default;
    SurfaceMesh(const SurfaceMesh&) = delete;
    SurfaceMesh& operator=(const SurfaceMesh&) = delete;
    ~SurfaceMesh();

    void clear();
    // Room for this many cells at once (for a whole tree of a given depth),
    // up to a bound past which the arrays grow only as cells arrive.
    // False, with the mesh unchanged, when the room cannot be had.
    bool reserveCells(uint64_t cells);
    // Space for one more cell's vertices (at most 15), or null when the
    // arrays cannot grow (the cell is then left out and truncated is set).
    MeshVertex* beginCell()
    {
        if (cellCount == cellCapacity && !grow())
            return nullptr;
        return vertices + vertexCount;
    }
    // Closes the cell begun last with its count of vertices (at least 3).
    void endCell(uint32_t count)
    {
        cellSizes[cellCount++] = uint8_t(count);
        vertexCount += count;
    }

    // The triangles to GL, cell by cell, in immediate mode. GL thread only.
    void submit() const;

    // Same cells, same vertices, bit for bit.
    bool sameTriangles(const SurfaceMesh& other) const;

private:
    bool grow();
    bool resize(uint32_t cells);
};

// Cells a whole tree of leaves at this depth can emit: 8^depth.
constexpr uint64_t leafCellsForDepth(uint32_t depth)
{
    return depth >= 21 ? (uint64_t(1) << 63) : uint64_t(1) << (3 * depth);
}
