// Marching-cubes triangulation of one octree leaf cell, straight to GL in
// immediate mode or into the frame's mesh, with texture coordinates from the
// surface normal. A crossed
// edge's point, field value and texture coordinate are computed once and
// serve every triangle of the cell that uses the edge.
#include "metaball/cell_emission.h"
#include "metaball/field_kernel.h"
#include "metaball/metaball_surface.h"

namespace {

// Step of the one-sided differences that estimate the normal.
constexpr float kNormalStep = 0.1f;

// (0.5 n.x + 0.5, 0.5 n.y + 0.5, n.z): the outward normal's x and y mapped
// from [-1, 1] onto the texture.
Vector3 texCoordFromNormal(Vector3 g)
{
    g.normalise();
    return {0.5f * g.x + 0.5f, 0.5f * g.y + 0.5f, g.z};
}

Vector3 edgeCrossing(const Vector3& p1, const Vector3& p2, float v1, float v2, float isoLevel)
{
    const float mu = (isoLevel - v1) / (v2 - v1);
    return p1 + (p2 - p1) * mu;
}

}  // namespace

bool MetaballSurface::triangulateCell(const GridCell& cell, uint8_t mask) const
{
    const int32_t crossed = kEdgeTable[mask];
    if (crossed == 0)
        return false;

    // Each crossed edge once; its point serves every triangle of this cell.
    Vector3 points[kCellEdgeCount];
    float values[kCellEdgeCount];
    for (int e = 0; e < kCellEdgeCount; ++e) {
        if (!(crossed & (1 << e)))
            continue;
        const CellCorner& a = cell.corners[kEdgeCorners[e][0]];
        const CellCorner& b = cell.corners[kEdgeCorners[e][1]];
        interpolateEdge(a.position, b.position, a.value, b.value, points[e], values[e]);
    }

    Vector3 texCoords[kCellEdgeCount];
    for (int e = 0; e < kCellEdgeCount; ++e)
        if (crossed & (1 << e))
            texCoords[e] = surfaceTexCoord(points[e], values[e]);
    emitCellTriangles(mask, points, [&](const Vector3&, int e) { return texCoords[e]; });
    return true;
}

// As above, in one kernel call: the field at every crossed edge's point,
// then the three offset samples of every point's normal. Each offset sum is
// the g component surfaceTexCoord adds up blob by blob.
bool MetaballSurface::triangulateCell(const GridCell& cell, uint8_t mask, const BlobTerm* terms,
                                      uint32_t termCount, SurfaceMesh& out) const
{
    const int32_t crossed = kEdgeTable[mask];
    if (crossed == 0)
        return false;

    Vector3 points[kCellEdgeCount];
    int edgeOf[kCellEdgeCount];
    PointBatch samples;
    for (int e = 0; e < kCellEdgeCount; ++e) {
        if (!(crossed & (1 << e)))
            continue;
        const CellCorner& a = cell.corners[kEdgeCorners[e][0]];
        const CellCorner& b = cell.corners[kEdgeCorners[e][1]];
        points[e] = edgeCrossing(a.position, b.position, a.value, b.value, isoLevel);
        edgeOf[samples.count] = e;
        samples.add(points[e].x, points[e].y, points[e].z);
    }
    const uint32_t n = samples.count;
    const float h = kNormalStep;
    for (uint32_t k = 0; k < n; ++k) {
        const float x = samples.x[k], y = samples.y[k], z = samples.z[k];
        samples.add(x - h, y, z);
        samples.add(x, y - h, z);
        samples.add(x, y, z - h);
    }
    samples.padToVectors();
    float sums[PointBatch::kCapacity];
    MORVA_PROBE_ADD(fieldSamples, n);
    sumFalloffs(terms, termCount, samples.x, samples.y, samples.z, samples.count, sums);

    const float* g = sums + n;
    Vector3 texCoords[kCellEdgeCount];
    for (uint32_t k = 0; k < n; ++k) {
        Vector3 gradient(g[3 * k], g[3 * k + 1], g[3 * k + 2]);
        gradient -= Vector3(sums[k]);
        texCoords[edgeOf[k]] = texCoordFromNormal(gradient);
    }
    appendCellTriangles(mask, points, texCoords, out);
    return true;
}

// Only called on crossed edges, where v1 and v2 lie on either side of the
// iso level, so the division is safe.
void MetaballSurface::interpolateEdge(const Vector3& p1, const Vector3& p2, float v1, float v2,
                                      Vector3& outPoint, float& outValue) const
{
    outPoint = edgeCrossing(p1, p2, v1, v2, isoLevel);
    outValue = fieldAt(outPoint);
}

// The field falls outwards, so f(p - h e_i) - f(p) is about -h df/dx_i, a
// vector pointing out of the surface.
Vector3 MetaballSurface::surfaceTexCoord(const Vector3& p, float value) const
{
    const float h = kNormalStep;
    Vector3 g;
    for (uint32_t i = 0; i < blobCount; ++i) {
        const Blob& blob = blobs[i];
        g.x += blob.falloff(p.x - h, p.y, p.z);
        g.y += blob.falloff(p.x, p.y - h, p.z);
        g.z += blob.falloff(p.x, p.y, p.z - h);
    }
    g -= Vector3(value);
    return texCoordFromNormal(g);
}

// The grid's edge points carry no field value.
Vector3 MetaballSurface::interpolateGridEdge(const Vector3& p1, const Vector3& p2, float v1,
                                             float v2, float iso)
{
    return p1 + ((p2 - p1) * (iso - v1)) / Vector3(v2 - v1);
}

// Same direction as surfaceTexCoord, differenced blob by blob.
Vector3 MetaballSurface::gridTexCoord(const Vector3& p) const
{
    const float h = kNormalStep;
    Vector3 g;
    for (uint32_t i = 0; i < blobCount; ++i) {
        const Blob& blob = blobs[i];
        const float f0 = blob.falloff(p);
        g.x += blob.falloff(p.x - h, p.y, p.z) - f0;
        g.y += blob.falloff(p.x, p.y - h, p.z) - f0;
        g.z += blob.falloff(p.x, p.y, p.z - h) - f0;
    }
    return texCoordFromNormal(g);
}
