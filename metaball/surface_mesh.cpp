/*
 * Keeps triangles packed cell by cell in two arrays that grow together, and replays them to GL.
 * Filling goes through beginCell and endCell, which append at the counts; the counts alone say
 * what is valid, so clearing touches no array. Capacity is counted in cells, each with room for
 * the largest cell.
 */
#include "metaball/surface_mesh.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

namespace {

// A whole depth-5 tree (32768 leaves, about 10 MB of vertices, touched only
// as far as a frame fills it); deeper trees grow their mesh as they go.
constexpr uint64_t kMostReservedCells = 32768;
constexpr uint32_t kFirstCells = 256;

}  // namespace

SurfaceMesh::~SurfaceMesh()
{
    delete[] vertices;
    delete[] cellSizes;
}

void SurfaceMesh::clear()
{
    shaded = false;
    truncated = false;
    vertexCount = 0;
    cellCount = 0;
}

bool SurfaceMesh::reserveCells(uint64_t cells)
{
    // A larger request is cut to the bound, so true does not promise room for all of it; beginCell
    // grows the rest.
    if (cells > kMostReservedCells)
        cells = kMostReservedCells;
    return cells <= cellCapacity || resize(uint32_t(cells));
}

bool SurfaceMesh::grow()
{
    const uint64_t want = cellCapacity == 0 ? kFirstCells : uint64_t(cellCapacity) * 2;
    // Capacities run 256, 512, 1024 and so on; the 64-bit product and this limit keep the vertex
    // total within uint32_t.
    if (want > UINT32_MAX / kMostVerticesPerCell || !resize(uint32_t(want))) {
        truncated = true;
        return false;
    }
    return true;
}

// Default-initialised arrays: pages the frames never reach are never touched.
bool SurfaceMesh::resize(uint32_t cells)
{
    // Both new arrays are obtained before an old one is freed, so failure loses nothing. Success
    // invalidates pointers beginCell gave earlier.
    MeshVertex* newVertices = new (std::nothrow) MeshVertex[size_t(cells) * kMostVerticesPerCell];
    uint8_t* newSizes = new (std::nothrow) uint8_t[cells];
    if (newVertices == nullptr || newSizes == nullptr) {
        delete[] newVertices;
        delete[] newSizes;
        return false;
    }
    if (vertexCount > 0)
        std::memcpy(newVertices, vertices, vertexCount * sizeof *vertices);
    if (cellCount > 0)
        std::memcpy(newSizes, cellSizes, cellCount);
    delete[] vertices;
    delete[] cellSizes;
    vertices = newVertices;
    cellSizes = newSizes;
    cellCapacity = cells;
    return true;
}

void SurfaceMesh::submit() const
{
    const MeshVertex* v = vertices;
    for (uint32_t c = 0; c < cellCount; ++c) {
        glBegin(GL_TRIANGLES);
        // v runs on from cell to cell: sizes 3 and 6 take vertices 0 to 2, then 3 to 8.
        for (const MeshVertex* end = v + cellSizes[c]; v != end; ++v) {
            glTexCoord2f(v->s, v->t);
            glVertex3f(v->x, v->y, v->z);
        }
        glEnd();
    }
}

bool SurfaceMesh::sameTriangles(const SurfaceMesh& other) const
{
    return cellCount == other.cellCount && vertexCount == other.vertexCount &&
           std::memcmp(cellSizes, other.cellSizes, cellCount) == 0 &&
           std::memcmp(vertices, other.vertices, vertexCount * sizeof *vertices) == 0;
}
