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
// The walk makes no GL call: the leaves' triangles go into a SurfaceMesh,
// which the GL thread submits, so the walk may run on any thread with a
// scratch of its own.
//
// Sections:
//   Node pool
//   The shared sample lattice
//   Blob reach
//   Subdivide: the walk down the tree
//   Polygonise and submit
//   Per-level blob lists
#include <new>

#include "camera/camera.h"
#include "core/startup_order.h"
#include "metaball/field_kernel.h"
#include "metaball/metaball_surface.h"
#include "metaball/octree.h"
#include "metaball/polygoniser_scratch.h"
#include "metaball/surface_mesh.h"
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
// that axis, 1 its centre, 2 its maximum; flattened as 9 i + 3 j + k.
constexpr int kLatticeSize = 27;
constexpr int latticeIndex(int i, int j, int k) { return 9 * i + 3 * j + k; }

// The lattice points that are not corners of the cell, in the order they
// are sampled; the kernel's batch is padded to a whole number of vectors.
constexpr int kLatticeSampleCount = kLatticeSize - kCellCornerCount;
constexpr int kLatticeSampleRoom = (kLatticeSampleCount + 3) / 4 * 4;
constexpr uint8_t kLatticeSamples[kLatticeSampleCount][3] = {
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
                at[k][n] = uint8_t(latticeIndex(kCornerOffset[k][0] + kCornerOffset[n][0],
                                                kCornerOffset[k][1] + kCornerOffset[n][1],
                                                kCornerOffset[k][2] + kCornerOffset[n][2]));
    }
    constexpr const uint8_t* operator[](int k) const { return at[k]; }
};
constexpr ChildLatticeTable kChildLattice;

// A cell's lattice coordinates per axis: minimum, centre, maximum.
struct LatticeAxes {
    float x[3], y[3], z[3];
    explicit LatticeAxes(const BoundingBox& box)
    {
        const Vector3 lo = *box.min;
        const Vector3 hi = *box.max;
        const Vector3 c = lo + (hi - lo) * 0.5f;
        x[0] = lo.x, x[1] = c.x, x[2] = hi.x;
        y[0] = lo.y, y[1] = c.y, y[2] = hi.y;
        z[0] = lo.z, z[1] = c.z, z[2] = hi.z;
    }
};

// ---- Blob reach ----------------------------------------------------------

// Widening of a blob's reach for its place in a cell's list: the normal's
// differences sample up to 0.1 outside a leaf, and a falloff factor rounded
// to float lets a blob be non-zero a few parts in 10^7 beyond its radius.
constexpr float kReachMargin = 0.25f;
constexpr float kReachScale = 1.0f + 1.0e-5f;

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

Vector3 boxCorner(const BoundingBox& box, int n)
{
    return {kCornerOffset[n][0] ? box.max->x : box.min->x,
            kCornerOffset[n][1] ? box.max->y : box.min->y,
            kCornerOffset[n][2] ? box.max->z : box.min->z};
}

// ---- Subdivide: the walk down the tree -----------------------------------

// One cell's blob list, as its parent hands it down.
struct BlobList {
    const BlobTerm* terms;
    const uint32_t* indices;
    uint32_t count;
};

// One polygonisation's walk down the tree: what every level reads.
class OctreeWalk {
public:
    OctreeWalk(const MetaballSurface& surface, const Frustum& frustum, PolygoniserScratch& scratch,
               SurfaceMesh& mesh)
        : surface_(surface), frustum_(frustum), scratch_(scratch), lists_(scratch.lists), mesh_(mesh),
          maxDepth_(scratch.tree->maxDepth)
    {
    }

    // listed: how many blobs the cell's list at this level holds.
    void subdivide(OctreeNode* node, const float values[8], int32_t level, uint8_t mask,
                   uint8_t visibility, uint32_t listed);

private:
    BlobList listAt(int32_t level, uint32_t count) const
    {
        const size_t at = size_t(level) * lists_.stride;
        return {lists_.terms + at, lists_.indices + at, count};
    }
    void triangulateLeaf(const OctreeNode* node, const float values[8], uint8_t mask,
                         const BlobList& list);
    void sampleLattice(const LatticeAxes& axes, const float values[8], const BlobList& list,
                       float lattice[kLatticeSize]) const;
    bool listChildBlobs(const BlobList& list, int32_t childLevel, bool listNeeded,
                        uint32_t& childCount) const;
    void visitOctant(OctreeNode* node, int k, const LatticeAxes& axes, const float lattice[kLatticeSize],
                     int32_t level, uint8_t visibility, const BlobList& list);

    const MetaballSurface& surface_;
    const Frustum& frustum_;
    PolygoniserScratch& scratch_;
    LevelLists& lists_;
    SurfaceMesh& mesh_;
    const int32_t maxDepth_;
};

void OctreeWalk::triangulateLeaf(const OctreeNode* node, const float values[8], uint8_t mask,
                                 const BlobList& list)
{
    MORVA_PROBE(leafCells);
    GridCell& cell = scratch_.cell;
    for (int n = 0; n < kCellCornerCount; ++n) {
        cell.corners[n].position = boxCorner(node->box, n);
        cell.corners[n].value = values[n];
    }
    surface_.triangulateCell(cell, mask, list.terms, list.count, mesh_);
}

// The cell's corners and its 19 other lattice points, flattened as
// kChildLattice reads them.
void OctreeWalk::sampleLattice(const LatticeAxes& axes, const float values[8],
                               const BlobList& list, float lattice[kLatticeSize]) const
{
    for (int n = 0; n < kCellCornerCount; ++n)
        lattice[latticeIndex(2 * kCornerOffset[n][0], 2 * kCornerOffset[n][1], 2 * kCornerOffset[n][2])] =
            values[n];
    PointBatch samples;
    for (const auto& s : kLatticeSamples)
        samples.add(axes.x[s[0]], axes.y[s[1]], axes.z[s[2]]);
    samples.padToVectors();
    float sampled[kLatticeSampleRoom];
    MORVA_PROBE_ADD(fieldSamples, kLatticeSampleCount);
    sumFalloffs(list.terms, list.count, samples.x, samples.y, samples.z, kLatticeSampleCount, sampled);
    for (int i = 0; i < kLatticeSampleCount; ++i)
        lattice[latticeIndex(kLatticeSamples[i][0], kLatticeSamples[i][1], kLatticeSamples[i][2])] =
            sampled[i];
}

// Fills the child's list (at childLevel) with the parent's blobs that reach
// scratch_.childBox; true when any blob touches it at all. A leaf with every
// corner outside draws nothing: it needs no list, only whether a blob
// touches it, for the tree's shape.
bool OctreeWalk::listChildBlobs(const BlobList& list, int32_t childLevel, bool listNeeded,
                                uint32_t& childCount) const
{
    const BoundingBox& box = scratch_.childBox;
    childCount = 0;
    if (!listNeeded) {
        for (uint32_t j = 0; j < list.count; ++j) {
            const BlobReach& reach = lists_.reach[list.indices[j]];
            if (squaredDistance(box, reach.centre) <= reach.radiusSquared)
                return true;
        }
        return false;
    }
    const size_t at = size_t(childLevel) * lists_.stride;
    BlobTerm* childTerms = lists_.terms + at;
    uint32_t* childIndices = lists_.indices + at;
    bool touched = false;
    for (uint32_t j = 0; j < list.count; ++j) {
        const BlobReach& reach = lists_.reach[list.indices[j]];
        const float d2 = squaredDistance(box, reach.centre);
        if (d2 <= reach.listedSquared) {
            touched = touched || d2 <= reach.radiusSquared;
            childTerms[childCount] = list.terms[j];
            childIndices[childCount] = list.indices[j];
            ++childCount;
        }
    }
    return touched;
}

void OctreeWalk::subdivide(OctreeNode* node, const float values[8], int32_t level, uint8_t mask,
                           uint8_t visibility, uint32_t listed)
{
    const BlobList list = listAt(level, listed);
    if (level == maxDepth_) {
        if (mask != 0xff)
            triangulateLeaf(node, values, mask, list);
        return;
    }
    MORVA_PROBE(subdividedCells);

    // Everything below reads the lattice and its axes, not the node: a ring
    // that wraps may hand this node out again to a descendant.
    const LatticeAxes axes(node->box);
    float lattice[kLatticeSize];
    sampleLattice(axes, values, list, lattice);
    for (int k = 0; k < kCellCornerCount; ++k)
        visitOctant(node, k, axes, lattice, level, visibility, list);
}

// Octant k of a subdivided cell, from the cell's lattice: skipped when all
// its corners are inside, when it is out of view or when no blob reaches
// it; otherwise the cell's child k, subdivided in turn.
void OctreeWalk::visitOctant(OctreeNode* node, int k, const LatticeAxes& axes,
                             const float lattice[kLatticeSize], int32_t level, uint8_t visibility,
                             const BlobList& list)
{
    const uint8_t dx = kCornerOffset[k][0], dy = kCornerOffset[k][1], dz = kCornerOffset[k][2];
    float childValues[8];
    for (int n = 0; n < kCellCornerCount; ++n)
        childValues[n] = lattice[kChildLattice[k][n]];
    const uint8_t childMask = surface_.cornerMask(childValues);
    // All corners inside: the octant is taken as solid (a hole smaller than
    // the cell is not looked for).
    if (childMask == 0)
        return;

    BoundingBox& childBox = scratch_.childBox;
    childBox.min->set(axes.x[dx], axes.y[dy], axes.z[dz]);
    childBox.max->set(axes.x[dx + 1], axes.y[dy + 1], axes.z[dz + 1]);
    const uint8_t childVisibility = frustum_.testBox(childBox, visibility);
    if (childVisibility == 0)
        return;
    // No blob reaches the octant: its field is 0 throughout. A blob that is
    // not on this cell's list cannot touch a part of it.
    const bool listNeeded = childMask != 0xff || level + 1 < maxDepth_;
    uint32_t childListed = 0;
    if (!listChildBlobs(list, level + 1, listNeeded, childListed))
        return;

    OctreeNode* child = scratch_.nodes->allocate();
    node->children[k] = child;
    child->box.copyCorners(childBox);
    for (OctreeNode*& grandChild : child->children)
        grandChild = nullptr;
    subdivide(child, childValues, level + 1, childMask, childVisibility, childListed);
}

}  // namespace

// ---- Polygonise ----------------------------------------------------------

void MetaballSurface::polygonise() { polygonise(camera.frustum); }

void MetaballSurface::polygonise(const Frustum& frustum)
{
    polygoniseHere(frustum, mesh);
    // The walk reads the blobs' centres and radii themselves; their bounds
    // are kept up to date for other readers whenever a frame is in view.
    if (mesh.shaded)
        refreshBlobBounds();
    submit(mesh);
}

void MetaballSurface::submit(const SurfaceMesh& frame) const
{
    if (!frame.shaded)
        return;
    if (shader != nullptr)
        shader->apply();
    frame.submit();
}

// A blob's reach is taken from its centre and radius, which is what its
// bounds hold once refreshed.
void MetaballSurface::polygoniseInto(const Frustum& frustum, PolygoniserScratch& scratch,
                                     SurfaceMesh& out) const
{
    out.clear();
    scratch.rootBox.copyCorners(bounds);
    const uint8_t visibility = frustum.testBox(scratch.rootBox, 0);
    if (visibility == 0)
        return;

    NodePool& ring = *scratch.nodes;
    if (ring.capacity != nodePoolCapacity)
        ring.resize(nodePoolCapacity);
    ring.reset();

    // Without a node ring (its allocation failed) there is no tree to build:
    // the frame shows no surface and the next frame tries the ring again.
    OctreeNode* root = ring.allocate();
    scratch.tree->root = root;
    if (root == nullptr)
        return;
    root->box.copyCorners(bounds);
    scratch.tree->maxDepth = int32_t(depth);
    for (OctreeNode*& child : root->children)
        child = nullptr;

    float values[8];
    for (int n = 0; n < kCellCornerCount; ++n)
        values[n] = fieldAt(boxCorner(root->box, n));
    const uint8_t mask = cornerMask(values);
    out.shaded = true;

    // The root's list is the whole blob set; without room for the lists or
    // the mesh the frame shows no surface, like a frame without a node ring.
    LevelLists& lists = scratch.lists;
    if (!lists.fit(depth + 1, blobCount) || !out.reserveCells(leafCellsForDepth(depth)))
        return;
    for (uint32_t i = 0; i < blobCount; ++i) {
        lists.terms[i] = BlobTerm::of(blobs[i]);
        lists.indices[i] = i;
        const Blob& b = blobs[i];
        const float listed = b.radius * kReachScale + kReachMargin;
        lists.reach[i] = {b.centre, b.radius * b.radius, listed * listed};
    }
    OctreeWalk(*this, frustum, scratch, out).subdivide(root, values, 0, mask, visibility, blobCount);
}

// ---- Per-level blob lists -------------------------------------------------

bool LevelLists::fit(uint32_t levels, uint32_t blobCount)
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

void LevelLists::release()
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
