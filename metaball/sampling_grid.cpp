/*
 * Places the lattice points with zeroed field values, then links each cell to its eight corners
 * among them, so a value written later to one point is seen by the neighbouring cells that share
 * it.
 */
#include "metaball/sampling_grid.h"

#include "metaball/marching_cubes.h"

void SamplingGrid::build(const Vector3& min, const Vector3& max)
{
    // The factor is 1/16: an extent of 32 gives a spacing of 2.
    spacing = (max - min) * 0.0625f;
    origin = min;

    for (uint32_t ix = 0; ix < kGridPointsPerAxis; ++ix)
        for (uint32_t iy = 0; iy < kGridPointsPerAxis; ++iy)
            for (uint32_t iz = 0; iz < kGridPointsPerAxis; ++iz) {
                GridVertex& v = vertices[gridVertexIndex(ix, iy, iz)];
                v.position.set(origin.x + float(ix) * spacing.x, origin.y + float(iy) * spacing.y,
                               origin.z + float(iz) * spacing.z);
                v.value = 0.0f;
            }

    for (uint32_t cx = 0; cx < kGridCellsPerAxis; ++cx)
        for (uint32_t cy = 0; cy < kGridCellsPerAxis; ++cy)
            for (uint32_t cz = 0; cz < kGridCellsPerAxis; ++cz) {
                GridCellRef& cell = cells[gridCellIndex(cx, cy, cz)];
                // These pointers lead into this object's own vertices array, so a copied grid
                // would still refer to the original's points.
                for (int n = 0; n < kCellCornerCount; ++n)
                    cell.corners[n] = &vertices[gridVertexIndex(cx + kCornerOffset[n][0],
                                                                cy + kCornerOffset[n][1],
                                                                cz + kCornerOffset[n][2])];
            }
}
