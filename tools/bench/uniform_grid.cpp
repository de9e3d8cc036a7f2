/*
 * Fills a table with the field at the lattice points, then walks the cells, whose corners read
 * that table, so neighbouring cells share samples instead of taking them again.
 */
#include "uniform_grid.h"

#include "shader/shader.h"

// A row of cells has one more point than cells: 32 cells need 33^3 = 35937 values.
UniformGridPolygoniser::UniformGridPolygoniser(uint32_t cellsPerAxis)
    : cells_(cellsPerAxis), values_(size_t(cellsPerAxis + 1) * (cellsPerAxis + 1) * (cellsPerAxis + 1))
{
}

void UniformGridPolygoniser::polygonise(const MetaballSurface& surface)
{
    const uint32_t n = cells_ + 1;
    const Vector3 lo = *surface.bounds.min;
    const Vector3 step = (*surface.bounds.max - lo) * (1.0f / float(cells_));
    const auto at = [&](uint32_t i, uint32_t j, uint32_t k) {
        return Vector3(lo.x + float(i) * step.x, lo.y + float(j) * step.y, lo.z + float(k) * step.z);
    };
    // With n = 33, point (1, 2, 3) is at (3 * 33 + 2) * 33 + 1 = 3334.
    const auto index = [n](uint32_t i, uint32_t j, uint32_t k) { return (size_t(k) * n + j) * n + i; };

    for (uint32_t k = 0; k < n; ++k)
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t i = 0; i < n; ++i)
                values_[index(i, j, k)] = surface.fieldAt(at(i, j, k));

    if (surface.shader != nullptr)
        surface.shader->apply();

    GridCell cell;
    float corner[8];
    for (uint32_t k = 0; k < cells_; ++k)
        for (uint32_t j = 0; j < cells_; ++j)
            for (uint32_t i = 0; i < cells_; ++i) {
                // The far corners of the last cell on an axis, 31 of 32, read point 32, still
                // inside the n = 33 points.
                for (int c = 0; c < kCellCornerCount; ++c) {
                    const uint32_t ci = i + kCornerOffset[c][0], cj = j + kCornerOffset[c][1],
                                   ck = k + kCornerOffset[c][2];
                    corner[c] = values_[index(ci, cj, ck)];
                    cell.corners[c].position = at(ci, cj, ck);
                    cell.corners[c].value = corner[c];
                }
                const uint8_t mask = surface.cornerMask(corner);
                // With all eight bits set the corners agree and no surface crosses; mask 0 is not
                // skipped here.
                if (mask == 0xff)
                    continue;
                MORVA_PROBE(leafCells);
                surface.triangulateCell(cell, mask);
            }
}
