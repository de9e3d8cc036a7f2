// The adaptive octree polygoniser: the surface's bounds are split into
// octants down to the surface's depth, skipping octants that are out of
// view, that no blob reaches, or whose corners all lie inside the surface.
// A cell and its eight children share one 3 x 3 x 3 lattice of samples, so
// each subdivided cell costs 19 new field samples.
//
// Every cell carries the blobs that can reach it (their bounding sphere,
// widened by what rounding and the normal's step may add, touches the
// cell's box), handed down from its parent; its samples sum only those, in
// the blobs' order. A blob left out has a falloff of exactly +0 at every
// point the cell samples, and adding +0 to a float sum that started at +0
// changes no bit, so the field is the one the whole blob set gives.
//
// Sections:
//   Node pool
//   The shared sample lattice
//   Blob reach and per-level blob lists
//   Polygonise
//   Subdivide
#include <new>

#include "camera/camera.h"
#include "core/startup_order.h"
#include "metaball/field_kernel.h"
#include "metaball/metaball_surface.h"
#include "metaball/octree.h"
#include "shader/shader.h"

// ---- Node pool -----------------------------------------------------------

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

// ---- The shared sample lattice -------------------------------------------

// Lattice coordinates (i, j, k) in {0, 1, 2}: 0 is the cell's minimum on
// that axis, 1 its centre, 2 its maximum. These are the 19 points that are
// not corners of the cell, in the order they are sampled.
constexpr uint8_t kLatticeSamples[19][3] = {
    {1, 0, 0}, {2, 0, 1}, {1, 0, 2}, {0, 0, 1}, {1, 0, 1},  // y = min: edge middles, face centre
    {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 1, 1}, {2, 1, 2},  // middle layer
    {1, 1, 2}, {0, 1, 2}, {0, 1, 1}, {1, 1, 1},             //   ... and the cell's centre
    {1, 2, 0}, {2, 2, 1}, {1, 2, 2}, {0, 2, 1}, {1, 2, 1}}; // y = max

// Child k's corner n in the parent's lattice, flattened.
struct ChildLatticeTable {
    uint8_t at[8][8];
    constexpr ChildLatticeTable() : at()
    {
        for (int k = 0; k < 8; ++k)
            for (int n = 0; n < 8; ++n)
                at[k][n] = uint8_t(9 * (kCornerOffset[k][0] + kCornerOffset[n][0]) +
                                   3 * (kCornerOffset[k][1] + kCornerOffset[n][1]) +
                                   (kCornerOffset[k][2] + kCornerOffset[n][2]));
    }
    constexpr const uint8_t* operator[](int k) const { return at[k]; }
};
constexpr ChildLatticeTable kChildLattice;

// Shared by every call (polygonisation is not reentrant): the leaf cell
// handed to triangulation, and the octant under test, whose lastPlane
// carries the frustum's plane cache from one octant to the next.
GridCell scratchCell;
BoundingBox scratchChildBox;

// ---- Blob reach and per-level blob lists ---------------------------------

// Widening of a blob's reach for its place in a cell's list: the normal's
// differences sample up to 0.1 outside a leaf, and a falloff factor rounded
// to float lets a blob be non-zero a few parts in 10^7 beyond its radius.
constexpr float kReachMargin = 0.25f;
constexpr float kReachScale = 1.0f + 1.0e-5f;

// A blob's bounds as the cell tests read them: the squared radius is the
// product BoundingBox::touchesSphere forms, so the test below decides as it
// does; the widened one decides a place in a cell's list.
struct BlobReach {
    Vector3 centre;
    float radiusSquared = 0;
    float listedSquared = 0;
};

// BoundingBox::touchesSphere's squared distance without its branches: an
// axis where the centre lies within the box adds +0 here instead of
// nothing, which changes no bit, and (lo - c)^2 is (c - lo)^2 exactly, so
// both tests decide as touchesSphere does.
inline float axisGap(float c, float lo, float hi)
{
    const float below = lo - c, above = c - hi;
    const float gap = below > above ? below : above;
    return gap > 0.0f ? gap : 0.0f;
}

inline float squaredDistance(const BoundingBox& box, const Vector3& centre)
{
    const float gx = axisGap(centre.x, box.min->x, box.max->x);
    const float gy = axisGap(centre.y, box.min->y, box.max->y);
    const float gz = axisGap(centre.z, box.min->z, box.max->z);
    float sum = gx * gx;
    sum += gy * gy;
    sum += gz * gz;
    return sum;
}

// Per level of the tree, the blobs that may reach the cell being visited
// there: their terms for the field kernel and their index in the surface's
// array. Grown when depth or blob count need more, never per frame.
struct LevelLists {
    BlobTerm* terms = nullptr;
    uint32_t* indices = nullptr;
    BlobReach* reach = nullptr;       // per blob
    uint32_t stride = 0;              // entries per level: the blob count
    uint32_t capacity = 0;            // entries in terms and indices

    ~LevelLists() { release(); }
    void release()
    {
        delete[] terms;
        delete[] indices;
        delete[] reach;
        terms = nullptr;
        indices = nullptr;
        reach = nullptr;
        capacity = 0;
        stride = 0;
    }
    bool fit(uint32_t levels, uint32_t blobCount)
    {
        const uint64_t need = uint64_t(levels) * blobCount;
        if (need <= capacity && blobCount <= stride) {
            stride = blobCount;
            return true;
        }
        release();
        terms = new (std::nothrow) BlobTerm[need > 0 ? need : 1];
        indices = new (std::nothrow) uint32_t[need > 0 ? need : 1];
        reach = new (std::nothrow) BlobReach[blobCount > 0 ? blobCount : 1];
        if (terms == nullptr || indices == nullptr || reach == nullptr) {
            release();
            return false;
        }
        capacity = uint32_t(need);
        stride = blobCount;
        return true;
    }
};

LevelLists levelLists;

Vector3 boxCorner(const BoundingBox& box, int n)
{
    return {kCornerOffset[n][0] ? box.max->x : box.min->x,
            kCornerOffset[n][1] ? box.max->y : box.min->y,
            kCornerOffset[n][2] ? box.max->z : box.min->z};
}

}  // namespace

// ---- Polygonise ----------------------------------------------------------

void MetaballSurface::polygonise() { polygonise(camera.frustum); }

void MetaballSurface::polygonise(const Frustum& frustum)
{
    cullingFrustum = &frustum;
    const uint8_t visibility = frustum.testBox(bounds, 0);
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

    // The root's list is the whole blob set; without room for the lists the
    // frame shows no surface, like a frame without a node ring.
    if (!levelLists.fit(depth + 1, blobCount))
        return;
    for (uint32_t i = 0; i < blobCount; ++i) {
        levelLists.terms[i] = BlobTerm::of(blobs[i]);
        levelLists.indices[i] = i;
        const BoundingSphere& b = blobs[i].bounds;
        const float listed = b.radius * kReachScale + kReachMargin;
        levelLists.reach[i] = {b.centre, b.radius * b.radius, listed * listed};
    }
    subdivide(root, values, 0, mask, visibility, blobCount);
}

// ---- Subdivide -----------------------------------------------------------

void MetaballSurface::subdivide(OctreeNode* node, const float values[8], int32_t level,
                                uint8_t mask, uint8_t visibility, uint32_t listed)
{
    const BlobTerm* terms = levelLists.terms + size_t(level) * levelLists.stride;
    const uint32_t* indices = levelLists.indices + size_t(level) * levelLists.stride;
    if (level == octree.maxDepth) {
        if (mask == 0xff)
            return;
        MORVA_PROBE(leafCells);
        for (int n = 0; n < kCellCornerCount; ++n) {
            scratchCell.corners[n].position = boxCorner(node->box, n);
            scratchCell.corners[n].value = values[n];
        }
        triangulateCell(scratchCell, mask, terms, listed);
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
    const float* flat = &lattice[0][0][0];
    PointBatch samples;
    for (const auto& s : kLatticeSamples)
        samples.add(xs[s[0]], ys[s[1]], zs[s[2]]);
    samples.padToVectors();
    float sampled[20];
    MORVA_PROBE_ADD(fieldSamples, 19);
    sumFalloffs(terms, listed, samples.x, samples.y, samples.z, 19, sampled);
    for (int i = 0; i < 19; ++i)
        lattice[kLatticeSamples[i][0]][kLatticeSamples[i][1]][kLatticeSamples[i][2]] = sampled[i];

    BlobTerm* childTerms = levelLists.terms + size_t(level + 1) * levelLists.stride;
    uint32_t* childIndices = levelLists.indices + size_t(level + 1) * levelLists.stride;

    for (int k = 0; k < kCellCornerCount; ++k) {
        const uint8_t dx = kCornerOffset[k][0], dy = kCornerOffset[k][1], dz = kCornerOffset[k][2];
        float childValues[8];
        for (int n = 0; n < kCellCornerCount; ++n)
            childValues[n] = flat[kChildLattice[k][n]];
        const uint8_t childMask = cornerMask(childValues);
        // All corners inside: the octant is taken as solid (a hole smaller
        // than the cell is not looked for).
        if (childMask == 0)
            continue;

        scratchChildBox.min->set(xs[dx], ys[dy], zs[dz]);
        scratchChildBox.max->set(xs[dx + 1], ys[dy + 1], zs[dz + 1]);
        const uint8_t childVisibility = cullingFrustum->testBox(scratchChildBox, visibility);
        if (childVisibility == 0)
            continue;
        // No blob reaches the octant: its field is 0 throughout. A blob that
        // is not on this cell's list cannot touch a part of it.
        // A leaf with every corner outside draws nothing: only whether a
        // blob touches it is needed, for the tree's shape, not its list.
        const bool listNeeded = childMask != 0xff || level + 1 < octree.maxDepth;
        bool touched = false;
        uint32_t childListed = 0;
        if (!listNeeded)
            for (uint32_t j = 0; j < listed && !touched; ++j) {
                const BlobReach& reach = levelLists.reach[indices[j]];
                touched = squaredDistance(scratchChildBox, reach.centre) <= reach.radiusSquared;
            }
        for (uint32_t j = 0; j < listed && listNeeded; ++j) {
            const BlobReach& reach = levelLists.reach[indices[j]];
            const float d2 = squaredDistance(scratchChildBox, reach.centre);
            if (d2 <= reach.listedSquared) {
                touched = touched || d2 <= reach.radiusSquared;
                childTerms[childListed] = terms[j];
                childIndices[childListed] = indices[j];
                ++childListed;
            }
        }
        if (!touched)
            continue;

        OctreeNode* child = nodePool.allocate();
        node->children[k] = child;
        child->box.copyCorners(scratchChildBox);
        for (OctreeNode*& grandChild : child->children)
            grandChild = nullptr;
        subdivide(child, childValues, level + 1, childMask, childVisibility, childListed);
    }
}
