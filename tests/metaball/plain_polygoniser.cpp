/*
 * Walks an octree over the surface's bounds by recursion on the stack and draws the leaf cells the
 * surface crosses as immediate-mode triangles. The entry function culls the root, samples its
 * eight corners, applies the shader and refreshes the blob bounds before descending. Each level
 * then passes its corner values, corner mask and visibility down to the children it keeps.
 */
#include "plain_polygoniser.h"

#include <GL/gl.h>

#include "camera/camera.h"
#include "shader/shader.h"

namespace {

// The 27 points of a 3x3x3 lattice less its 8 corners, whose coordinates are all 0 or 2 and whose
// values the parent already has.
constexpr uint8_t kLatticeSamples[19][3] = {
    {1, 0, 0}, {2, 0, 1}, {1, 0, 2}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0},
    {2, 1, 0}, {2, 1, 1}, {2, 1, 2}, {1, 1, 2}, {0, 1, 2}, {0, 1, 1}, {1, 1, 1},
    {1, 2, 0}, {2, 2, 1}, {1, 2, 2}, {0, 2, 1}, {1, 2, 1}};

struct Plain {
    const MetaballSurface& s;
    int32_t maxDepth;
    BoundingBox childBox;  // its own frustum plane cache, apart from the fast one's

    Vector3 corner(const Vector3& lo, const Vector3& hi, int n) const
    {
        return {kCornerOffset[n][0] ? hi.x : lo.x, kCornerOffset[n][1] ? hi.y : lo.y,
                kCornerOffset[n][2] ? hi.z : lo.z};
    }

    void triangulate(const Vector3& lo, const Vector3& hi, const float values[8], uint8_t mask)
    {
        const int32_t crossed = kEdgeTable[mask];
        if (crossed == 0)
            return;
        Vector3 points[kCellEdgeCount];
        float pointValues[kCellEdgeCount];
        // Only crossed edges get a point; the rest stay unset, and the triangle row names crossed
        // edges only.
        for (int e = 0; e < kCellEdgeCount; ++e)
            if (crossed & (1 << e)) {
                const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
                s.interpolateEdge(corner(lo, hi, a), corner(lo, hi, b), values[a], values[b],
                                  points[e], pointValues[e]);
            }
        glBegin(GL_TRIANGLES);
        const int32_t* row = kTriangleTable[mask];
        for (int i = 0; row[i] != -1; ++i) {
            const int e = row[i];
            const Vector3 st = s.surfaceTexCoord(points[e], pointValues[e]);
            glTexCoord2f(st.x, st.y);
            glVertex3f(points[e].x, points[e].y, points[e].z);
        }
        glEnd();
    }

    bool touchedByAnyBlob(const BoundingBox& box) const
    {
        for (uint32_t i = 0; i < s.blobCount; ++i)
            if (box.touchesSphere(s.blobs[i].bounds))
                return true;
        return false;
    }

    // The corners are taken by value because callers pass childBox's own, which deeper levels
    // overwrite while this one still loops.
    void subdivide(Vector3 lo, Vector3 hi, const float values[8], int32_t level, uint8_t mask,
                   uint8_t visibility)
    {
        if (level == maxDepth) {
            // A set bit marks a corner outside the surface, so 0xff has nothing to draw. Above the
            // leaves such a cell is still split, since a small blob can sit between its corners.
            if (mask != 0xff)
                triangulate(lo, hi, values, mask);
            return;
        }
        // Bounds of -1200 to 1200 halved five times give leaf cells 75 wide.
        const Vector3 c = lo + (hi - lo) * 0.5f;
        const float xs[3] = {lo.x, c.x, hi.x};
        const float ys[3] = {lo.y, c.y, hi.y};
        const float zs[3] = {lo.z, c.z, hi.z};
        float lattice[3][3][3];
        for (int n = 0; n < 8; ++n)
            lattice[2 * kCornerOffset[n][0]][2 * kCornerOffset[n][1]][2 * kCornerOffset[n][2]] =
                values[n];
        for (const auto& p : kLatticeSamples)
            lattice[p[0]][p[1]][p[2]] = s.fieldAt(Vector3(xs[p[0]], ys[p[1]], zs[p[2]]));
        for (int k = 0; k < 8; ++k) {
            const uint8_t dx = kCornerOffset[k][0], dy = kCornerOffset[k][1], dz = kCornerOffset[k][2];
            float childValues[8];
            // Child k starts at its own offset in the lattice: offset (1, 1, 1) reads indices 1 to
            // 2 on each axis, so neighbours share identical samples.
            for (int n = 0; n < 8; ++n)
                childValues[n] = lattice[dx + kCornerOffset[n][0]][dy + kCornerOffset[n][1]]
                                        [dz + kCornerOffset[n][2]];
            const uint8_t childMask = s.cornerMask(childValues);
            // All eight corners are inside, so the child is dropped with its whole subtree.
            if (childMask == 0)
                continue;
            childBox.min->set(xs[dx], ys[dy], zs[dz]);
            childBox.max->set(xs[dx + 1], ys[dy + 1], zs[dz + 1]);
            const uint8_t childVisibility = camera.frustum.testBox(childBox, visibility);
            if (childVisibility == 0 || !touchedByAnyBlob(childBox))
                continue;
            subdivide(*childBox.min, *childBox.max, childValues, level + 1, childMask,
                      childVisibility);
        }
    }
};

}  // namespace

void plainPolygonise(MetaballSurface& surface)
{
    static BoundingBox rootBox;  // the root's plane cache, kept across frames
    rootBox.copyCorners(surface.bounds);
    const uint8_t visibility = camera.frustum.testBox(rootBox, 0);
    if (visibility == 0)
        return;
    Plain plain{surface, int32_t(surface.depth), {}};
    float values[8];
    for (int n = 0; n < 8; ++n)
        values[n] = surface.fieldAt(plain.corner(*rootBox.min, *rootBox.max, n));
    if (surface.shader != nullptr)
        surface.shader->apply();
    // Must precede the descent, which prunes children against these spheres.
    surface.refreshBlobBounds();
    plain.subdivide(*rootBox.min, *rootBox.max, values, 0, surface.cornerMask(values), visibility);
}
