// The uniform-grid polygoniser behind the surface's draw() slot: every cell
// of the fixed 16^3 lattice is triangulated, with no culling or pruning.
// The saver never takes this path (its frames go through the octree); it
// stays so that the surface is a complete scene object.
#include <new>

#include "metaball/cell_emission.h"
#include "metaball/metaball_surface.h"
#include "metaball/sampling_grid.h"
#include "shader/shader.h"

namespace {

const Vector3 kGridMin(-256.0f, -256.0f, -256.0f);
const Vector3 kGridMax(255.0f, 255.0f, 255.0f);

}  // namespace

bool MetaballSurface::attachGrid()
{
    if (grid != nullptr)
        return true;
    grid = new (std::nothrow) SamplingGrid;
    if (grid == nullptr)
        return false;
    grid->build(kGridMin, kGridMax);
    return true;
}

void MetaballSurface::draw()
{
    if (!attachGrid())
        return;

    // The lattice holds the field of the moment: each shared point is
    // sampled once, before any cell reads it.
    for (GridVertex& v : grid->vertices)
        v.value = fieldAt(v.position);

    if (shader != nullptr)
        shader->apply();
    for (uint32_t cz = 0; cz < kGridCellsPerAxis; ++cz)
        for (uint32_t cy = 0; cy < kGridCellsPerAxis; ++cy)
            for (uint32_t cx = 0; cx < kGridCellsPerAxis; ++cx)
                triangulateGridCell(grid->cells[gridCellIndex(cx, cy, cz)]);
}

bool MetaballSurface::triangulateGridCell(const GridCellRef& cell) const
{
    float values[8];
    for (int n = 0; n < kCellCornerCount; ++n)
        values[n] = cell.corners[n]->value;
    const uint8_t mask = cornerMask(values);
    const int32_t crossed = kEdgeTable[mask];
    if (crossed == 0)
        return false;

    Vector3 points[kCellEdgeCount];
    for (int e = 0; e < kCellEdgeCount; ++e) {
        if (!(crossed & (1 << e)))
            continue;
        const GridVertex& a = *cell.corners[kEdgeCorners[e][0]];
        const GridVertex& b = *cell.corners[kEdgeCorners[e][1]];
        points[e] = interpolateGridEdge(a.position, b.position, a.value, b.value, isoLevel);
    }

    emitCellTriangles(mask, points, [&](const Vector3& p, int) { return gridTexCoord(p); });
    return true;
}
