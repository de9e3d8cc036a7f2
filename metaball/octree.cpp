// The adaptive octree polygoniser: the surface's bounds are split into
// octants down to the surface's depth, skipping octants that are out of
// view, that no blob reaches, or whose corners all lie inside the surface.
// A cell and its eight children share one 3 x 3 x 3 lattice of samples, so
// each subdivided cell costs 19 new field samples.
#include <new>

#include "camera/camera.h"
#include "core/startup_order.h"
#include "metaball/metaball_surface.h"
#include "metaball/octree.h"
#include "shader/shader.h"

MORVA_STARTUP(MORVA_ORDER_NODE_POOL) NodePool nodePool;

NodePool::~NodePool() { delete[] entries; }

void NodePool::resize(uint32_t n)
{
    delete[] entries;
    next = 0;
    entries = n > 0 ? new (std::nothrow) OctreeNode[n] : nullptr;
    capacity = entries != nullptr ? n : 0;
}

namespace {

// Lattice coordinates (i, j, k) in {0, 1, 2}: 0 is the cell's minimum on
// that axis, 1 its centre, 2 its maximum. These are the 19 points that are
// not corners of the cell, in the order they are sampled.
constexpr uint8_t kLatticeSamples[19][3] = {
    {1, 0, 0}, {2, 0, 1}, {1, 0, 2}, {0, 0, 1}, {1, 0, 1},  // y = min: edge middles, face centre
    {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 1}, {2, 1, 2},  // middle layer
    {1, 1, 2}, {0, 1, 2}, {0, 1, 1}, {1, 1, 1},             //   ... and the cell's centre
    {1, 2, 0}, {2, 2, 1}, {1, 2, 2}, {0, 2, 1}, {1, 2, 1}}; // y = max

// Shared by every call (polygonisation is not reentrant): the leaf cell
// handed to triangulation, and the octant under test, whose lastPlane
// carries the frustum's plane cache from one octant to the next.
GridCell scratchCell;
BoundingBox scratchChildBox;

bool touchedByAnyBlob(const BoundingBox& box, const Blob* blobs, uint32_t blobCount)
{
    for (uint32_t i = 0; i < blobCount; ++i)
        if (box.touchesSphere(blobs[i].bounds))
            return true;
    return false;
}

Vector3 boxCorner(const BoundingBox& box, int n)
{
    return {kCornerOffset[n][0] ? box.max->x : box.min->x,
            kCornerOffset[n][1] ? box.max->y : box.min->y,
            kCornerOffset[n][2] ? box.max->z : box.min->z};
}

}  // namespace

void MetaballSurface::polygonise()
{
    const uint8_t visibility = camera.frustum.testBox(bounds, 0);
    if (visibility == 0)
        return;

    if (nodePool.capacity != nodePoolCapacity)
        nodePool.resize(nodePoolCapacity);
    nodePool.reset();

    // Without a node ring (its allocation failed) there is no tree to build:
    // the frame shows no surface and the next frame tries the ring again.
    OctreeNode* root = nodePool.allocate();
    octree.root = root;
    if (root == nullptr)
        return;
    root->box.copyCorners(bounds);
    octree.maxDepth = int32_t(depth);
    for (OctreeNode*& child : root->children)
        child = nullptr;

    float values[8];
    for (int n = 0; n < kCellCornerCount; ++n)
        values[n] = fieldAt(boxCorner(root->box, n));
    const uint8_t mask = cornerMask(values);

    if (shader != nullptr)
        shader->apply();
    refreshBlobBounds();
    subdivide(root, values, 0, mask, visibility);
}

void MetaballSurface::subdivide(OctreeNode* node, const float values[8], int32_t level,
                                uint8_t mask, uint8_t visibility)
{
    if (level == octree.maxDepth) {
        if (mask == 0xff)
            return;
        MORVA_PROBE(leafCells);
        for (int n = 0; n < kCellCornerCount; ++n) {
            scratchCell.corners[n].position = boxCorner(node->box, n);
            scratchCell.corners[n].value = values[n];
        }
        triangulateCell(scratchCell, mask);
        return;
    }
    MORVA_PROBE(subdividedCells);

    // Lattice coordinates per axis. Everything below reads these, not the
    // node: a ring that wraps may hand this node out again to a descendant.
    const Vector3 lo = *node->box.min;
    const Vector3 hi = *node->box.max;
    const Vector3 c = lo + (hi - lo) * 0.5f;
    const float xs[3] = {lo.x, c.x, hi.x};
    const float ys[3] = {lo.y, c.y, hi.y};
    const float zs[3] = {lo.z, c.z, hi.z};

    float lattice[3][3][3];
    for (int n = 0; n < kCellCornerCount; ++n)
        lattice[2 * kCornerOffset[n][0]][2 * kCornerOffset[n][1]][2 * kCornerOffset[n][2]] = values[n];
    for (const auto& s : kLatticeSamples)
        lattice[s[0]][s[1]][s[2]] = fieldAt(Vector3(xs[s[0]], ys[s[1]], zs[s[2]]));

    for (int k = 0; k < kCellCornerCount; ++k) {
        const uint8_t dx = kCornerOffset[k][0], dy = kCornerOffset[k][1], dz = kCornerOffset[k][2];
        float childValues[8];
        for (int n = 0; n < kCellCornerCount; ++n)
            childValues[n] = lattice[dx + kCornerOffset[n][0]][dy + kCornerOffset[n][1]]
                                    [dz + kCornerOffset[n][2]];
        const uint8_t childMask = cornerMask(childValues);
        // All corners inside: the octant is taken as solid (a hole smaller
        // than the cell is not looked for).
        if (childMask == 0)
            continue;

        scratchChildBox.min->set(xs[dx], ys[dy], zs[dz]);
        scratchChildBox.max->set(xs[dx + 1], ys[dy + 1], zs[dz + 1]);
        const uint8_t childVisibility = camera.frustum.testBox(scratchChildBox, visibility);
        if (childVisibility == 0)
            continue;
        // No blob reaches the octant: its field is 0 throughout.
        if (!touchedByAnyBlob(scratchChildBox, blobs, blobCount))
            continue;

        OctreeNode* child = nodePool.allocate();
        node->children[k] = child;
        child->box.copyCorners(scratchChildBox);
        for (OctreeNode*& grandChild : child->children)
            grandChild = nullptr;
        subdivide(child, childValues, level + 1, childMask, childVisibility);
    }
}
