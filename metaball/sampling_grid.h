// SamplingGrid: a fixed 16 x 16 x 16 lattice of field samples and the 15^3
// cells between them, the data of the surface's uniform-grid polygoniser
// (its draw() slot, which the saver never calls; the surface makes its grid
// on the first draw()). Neighbouring cells point at their shared lattice
// points, so every point is sampled once per draw.
#pragma once

#include <cstdint>

#include "core/vector3.h"

struct GridVertex {
    Vector3 position;
    float value = 0.0f;  // field at position
};

// One cell: its eight lattice points in the marching-cubes corner numbering.
struct GridCellRef {
    GridVertex* corners[8] = {};
};

constexpr uint32_t kGridPointsPerAxis = 16;
constexpr uint32_t kGridCellsPerAxis = kGridPointsPerAxis - 1;
constexpr uint32_t kGridVertexCount = kGridPointsPerAxis * kGridPointsPerAxis * kGridPointsPerAxis;
constexpr uint32_t kGridCellCount = kGridCellsPerAxis * kGridCellsPerAxis * kGridCellsPerAxis;

constexpr uint32_t gridVertexIndex(uint32_t ix, uint32_t iy, uint32_t iz)
{
    return 256 * ix + 16 * iy + iz;
}
constexpr uint32_t gridCellIndex(uint32_t cx, uint32_t cy, uint32_t cz)
{
    return 225 * cx + 15 * cy + cz;
}

struct SamplingGrid {
    GridVertex vertices[kGridVertexCount];
    GridCellRef cells[kGridCellCount];
    Vector3 origin;   // lattice point (0, 0, 0)
    Vector3 spacing;

    // The spacing is the extent over 16 while there are 16 points per axis,
    // so the last point lies one spacing short of max.
    void build(const Vector3& min, const Vector3& max);
};
