// The adaptive octree polygoniser: culling, pruning, node use and the
// absence of per-frame heap allocation.
//
// Sections:
//   The fixture
//   Culling and pruning
//   Node use and allocation
//   The octree against a full grid
//   The node ring
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "counting_allocator.h"
#include "metaball/metaball_surface.h"
#include "metaball/octree.h"
#include "scene_blobs.h"
#include "shader/shader.h"
#include "support/gl_trace.h"

namespace {

// ---- The fixture ---------------------------------------------------------

struct Octree : ::testing::Test {
    MetaballSurface surface;
    Shader shader;

    void SetUp() override
    {
        SceneBlobs::aimCamera();
        shader.usesBlend = true;  // its apply shows up as glEnable(GL_BLEND)
        surface.shader = &shader;
        glTrace.clear();
    }

    void setBounds(Vector3 min, Vector3 max)
    {
        *surface.bounds.min = min;
        *surface.bounds.max = max;
    }

    bool shaderApplied() const { return shaderCall() < glTrace.calls.size(); }

    // Index of the shader's glEnable(GL_BLEND), or the call count if none.
    size_t shaderCall() const
    {
        const auto& calls = glTrace.calls;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].is(GlFunction::Enable, GL_BLEND))
                return i;
        return calls.size();
    }
};

uint32_t countNodes(const OctreeNode* node)
{
    uint32_t n = 1;
    for (const OctreeNode* child : node->children)
        if (child != nullptr)
            n += countNodes(child);
    return n;
}

// ---- Culling and pruning -------------------------------------------------

TEST_F(Octree, BoundsOutOfViewMakeNoCallAtAll)
{
    setBounds(Vector3(-100, -100, -3000), Vector3(100, 100, -1000));  // behind the eye
    surface.blobs[0].bounds.radius = 1;  // left stale: bounds are not refreshed
    surface.polygonise();
    EXPECT_TRUE(glTrace.calls.empty());
    EXPECT_EQ(surface.blobs[0].bounds.radius, 1.0f);
}

TEST_F(Octree, NoBlobsDrawNothingBelowTheRoot)
{
    surface.resizeBlobs(0);
    for (uint32_t depth : {1u, 3u}) {
        surface.depth = depth;
        glTrace.clear();
        surface.polygonise();
        EXPECT_TRUE(shaderApplied());
        EXPECT_EQ(glTrace.count(GlFunction::Begin), 0u);
        EXPECT_EQ(nodePool.next, 1u) << "depth " << depth;
    }
}

TEST_F(Octree, DepthZeroTriangulatesTheRoot)
{
    surface.resizeBlobs(1);
    setBounds(Vector3(0, 0, 0), Vector3(300, 300, 300));  // corner 0 inside, corner 6 outside
    surface.depth = 0;
    surface.blobs[0].bounds.radius = 1;  // stale: the traversal refreshes it
    surface.polygonise();
    EXPECT_EQ(surface.blobs[0].bounds.radius, 400.0f);
    ASSERT_TRUE(shaderApplied());
    const auto& calls = glTrace.calls;
    const auto begin = std::find_if(calls.begin(), calls.end(),
                                    [](const GlTraceCall& c) { return c.is(GlFunction::Begin); });
    EXPECT_LT(shaderCall(), size_t(begin - calls.begin()));  // the state first, then the triangles
    EXPECT_EQ(glTrace.countKept(GlFunction::Begin, GL_TRIANGLES), 1u);
    EXPECT_GT(glTrace.count(GlFunction::Vertex3f), 0u);
    EXPECT_EQ(nodePool.next, 1u);
}

TEST_F(Octree, RootWithAllCornersInsideIsStillSubdivided)
{
    // Eight small blobs on the root's corners: the corners are inside, the
    // centre is not, so only the children find the surface.
    setBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    surface.resizeBlobs(8);
    for (int n = 0; n < 8; ++n)
        surface.blobs[n].set(Vector3(kCornerOffset[n][0] ? 100.f : -100.f,
                                     kCornerOffset[n][1] ? 100.f : -100.f,
                                     kCornerOffset[n][2] ? 100.f : -100.f),
                             60);
    surface.depth = 1;
    surface.polygonise();
    EXPECT_EQ(glTrace.countKept(GlFunction::Begin, GL_TRIANGLES), 8u);
    EXPECT_EQ(nodePool.next, 9u);
}

TEST_F(Octree, ChildrenWithAllCornersInsideAreSkipped)
{
    setBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    surface.resizeBlobs(1);  // radius 400 at the origin encloses the box
    surface.depth = 2;
    surface.polygonise();
    EXPECT_TRUE(shaderApplied());
    EXPECT_EQ(nodePool.next, 1u);
    EXPECT_EQ(glTrace.count(GlFunction::Begin), 0u);
}

TEST_F(Octree, OnlyChildrenTouchedByABlobAreSubdivided)
{
    setBounds(Vector3(-400, -400, -400), Vector3(400, 400, 400));
    surface.resizeBlobs(2);
    surface.blobs[0].set(Vector3(-200, -200, -200), 50);  // inside child 0
    surface.blobs[1].set(Vector3(200, 200, 200), 50);     // inside child 6
    surface.depth = 1;
    surface.polygonise();
    ASSERT_NE(surface.octree.root, nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(surface.octree.root->children[k] != nullptr, k == 0 || k == 6) << "child " << k;
    EXPECT_EQ(nodePool.next, 3u);
    // The blobs sit between the lattice points: their leaves have mask 255.
    EXPECT_EQ(glTrace.count(GlFunction::Begin), 0u);
}

TEST_F(Octree, ChildOutOfViewIsSkipped)
{
    // A tall box whose upper octants lie above the view at this distance.
    setBounds(Vector3(-50, -50, -450), Vector3(50, 5000, -350));
    surface.resizeBlobs(1);
    surface.blobs[0].set(Vector3(0, 2500, -400), 3000);
    surface.depth = 1;
    surface.polygonise();
    ASSERT_NE(surface.octree.root, nullptr);
    for (int k = 0; k < 8; ++k) {
        if (kCornerOffset[k][1] == 1) {
            EXPECT_EQ(surface.octree.root->children[k], nullptr) << "child " << k;
        }
    }
}

// ---- Node use and allocation ---------------------------------------------

TEST_F(Octree, SceneFrameStaysWithinTheNodeBoundAndDoesNotAllocate)
{
    SceneBlobs scene(12345);
    SceneBlobs::configure(surface);
    scene.place(surface, 0);
    surface.polygonise();  // sizes the ring once
    ASSERT_EQ(nodePool.capacity, 50000u);

    uint32_t most = 0;
    size_t allocations = 0;
    int framesWithTriangles = 0;
    for (int frame = 0; frame < 60; ++frame) {
        scene.place(surface, 0.05f * frame);
        glTrace.calls.reserve(1 << 20);
        glTrace.clear();
        {
            CountAllocations count;
            surface.polygonise();
            allocations += count.count();
        }
        framesWithTriangles += glTrace.count(GlFunction::Begin) > 0;
        most = std::max(most, nodePool.next);
        ASSERT_EQ(countNodes(surface.octree.root), nodePool.next) << "frame " << frame;
    }
    EXPECT_LE(most, 37449u);
    EXPECT_EQ(octreeNodesForDepth(5), 37449u);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(framesWithTriangles, 60);
}

TEST_F(Octree, FailedNodeRingDrawsNothingAndRecovers)
{
    surface.resizeBlobs(1);
    surface.nodePoolCapacity = 4681;
    {
        FailAllocations fail;
        surface.polygonise();
    }
    EXPECT_EQ(nodePool.entries, nullptr);
    EXPECT_EQ(surface.octree.root, nullptr);  // no pointer into the freed ring
    EXPECT_EQ(glTrace.count(GlFunction::Begin), 0u);

    surface.polygonise();  // memory is back: the ring is made on the next frame
    EXPECT_EQ(nodePool.capacity, 4681u);
    EXPECT_GT(glTrace.count(GlFunction::Begin), 0u);
}

// ---- The octree against a full grid --------------------------------------

// Triangles as sorted lists of (texture coordinate, vertex) so two emissions
// can be compared regardless of order.
using Triangle = std::array<float, 15>;
std::vector<Triangle> recordedTriangles()
{
    std::vector<Triangle> triangles;
    Triangle t{};
    int n = 0;
    float s = 0, u = 0;
    for (const GlTraceCall& c : glTrace.calls) {
        if (c.is(GlFunction::TexCoord2f)) {
            s = float(c.args[0]);
            u = float(c.args[1]);
        } else if (c.is(GlFunction::Vertex3f)) {
            const float v[5] = {s, u, float(c.args[0]), float(c.args[1]), float(c.args[2])};
            std::copy(v, v + 5, t.begin() + 5 * n);
            if (++n == 3) {
                triangles.push_back(t);
                n = 0;
            }
        }
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

TEST_F(Octree, WhereEverythingIsInViewItDrawsWhatAFullGridDraws)
{
    // Small blobs near the origin lie wholly in view and inside the bounds,
    // so pruning must lose nothing against triangulating every leaf cell of
    // the same 32^3 lattice (its points are exact multiples of 75).
    SceneBlobs::configure(surface);
    surface.resizeBlobs(3);
    surface.blobs[0].set(Vector3(-60, 10, 0), 200);
    surface.blobs[1].set(Vector3(70, -20, 30), 170);
    surface.blobs[2].set(Vector3(0, 80, -40), 120);
    surface.polygonise();
    const std::vector<Triangle> octree = recordedTriangles();
    ASSERT_GT(octree.size(), 50u);

    glTrace.clear();
    constexpr int kCells = 32;
    const float step = 2400.0f / kCells;
    GridCell cell;
    float values[8];
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j)
            for (int k = 0; k < kCells; ++k) {
                for (int n = 0; n < 8; ++n) {
                    cell.corners[n].position = Vector3(-1200 + (i + kCornerOffset[n][0]) * step,
                                                       -1200 + (j + kCornerOffset[n][1]) * step,
                                                       -1200 + (k + kCornerOffset[n][2]) * step);
                    values[n] = cell.corners[n].value = surface.fieldAt(cell.corners[n].position);
                }
                surface.triangulateCell(cell, surface.cornerMask(values));
            }
    const std::vector<Triangle> grid = recordedTriangles();
    EXPECT_EQ(octree.size(), grid.size());
    EXPECT_TRUE(octree == grid);
}

TEST_F(Octree, RingTooSmallForTheFrameStillDrawsTheSameSurface)
{
    // A wrapping ring hands out nodes still on the traversal's path; the
    // traversal keeps what it needs on its own stack, so only the (unread)
    // tree is garbled, never the output.
    SceneBlobs scene(777);
    SceneBlobs::configure(surface);
    scene.place(surface, 1.5f);
    surface.polygonise();
    const std::vector<Triangle> full = recordedTriangles();
    ASSERT_GT(nodePool.next, 100u);

    surface.nodePoolCapacity = 7;
    glTrace.clear();
    surface.polygonise();
    EXPECT_EQ(nodePool.capacity, 7u);
    EXPECT_TRUE(recordedTriangles() == full);
}

// ---- The node ring -------------------------------------------------------

TEST(NodePoolTest, AllocateWrapsAroundTheRing)
{
    NodePool pool;
    EXPECT_EQ(pool.allocate(), nullptr);
    pool.resize(3);
    OctreeNode* first = pool.allocate();
    pool.allocate();
    pool.allocate();
    EXPECT_EQ(pool.allocate(), first);
    EXPECT_EQ(pool.next, 1u);
    pool.reset();
    EXPECT_EQ(pool.allocate(), first);
}

}  // namespace
