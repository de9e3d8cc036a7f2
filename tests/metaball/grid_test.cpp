// The uniform-grid polygoniser behind the surface's draw() slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "camera/camera.h"
#include "counting_allocator.h"
#include "metaball/metaball_surface.h"
#include "metaball/sampling_grid.h"
#include "scene_blobs.h"
#include "shader/shader.h"
#include "support/gl_trace.h"

namespace {

TEST(SamplingGridTest, LatticeOfTheSurfacesGrid)
{
    MetaballSurface s;
    ASSERT_TRUE(s.attachGrid());
    const SamplingGrid* const first = s.grid;
    ASSERT_TRUE(s.attachGrid());
    EXPECT_EQ(s.grid, first);  // built once, then kept
    const SamplingGrid& g = *s.grid;
    EXPECT_EQ(g.spacing.x, 31.9375f);
    EXPECT_EQ(g.origin.y, -256.0f);
    const Vector3 last = g.vertices[gridVertexIndex(15, 15, 15)].position;
    EXPECT_EQ(last.x, 223.0625f);
    EXPECT_EQ(last.y, 223.0625f);
    EXPECT_EQ(last.z, 223.0625f);
    EXPECT_EQ(g.vertices[gridVertexIndex(1, 2, 3)].position.z, -256.0f + 3 * 31.9375f);
    EXPECT_EQ(g.cells[0].corners[6], &g.vertices[273]);
    EXPECT_EQ(gridCellIndex(14, 14, 14), 3374u);
    EXPECT_EQ(g.cells[3374].corners[6], &g.vertices[4095]);
    // Corner n of cell (cx, cy, cz) is lattice point (cx, cy, cz) + offset n.
    const GridCellRef& c = g.cells[gridCellIndex(3, 7, 11)];
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(c.corners[n], &g.vertices[gridVertexIndex(3 + kCornerOffset[n][0], 7 + kCornerOffset[n][1],
                                                           11 + kCornerOffset[n][2])])
            << "corner " << n;
}

struct GridDraw : ::testing::Test {
    MetaballSurface surface;
    Shader shader;
    void SetUp() override
    {
        surface.shader = &shader;
        glTrace.clear();
    }
};

TEST_F(GridDraw, NoBlobsSendOnlyTheShadersState)
{
    surface.resizeBlobs(0);
    surface.draw();
    ASSERT_FALSE(glTrace.calls.empty());
    EXPECT_EQ(glTrace.count(GlFunction::Begin), 0u);
    EXPECT_EQ(glTrace.count(GlFunction::Vertex3f), 0u);
}

TEST_F(GridDraw, AGridThatCannotBeHadDrawsNothingUntilMemoryIsBack)
{
    {
        FailAllocations fail;
        surface.draw();
    }
    EXPECT_EQ(surface.grid, nullptr);
    EXPECT_TRUE(glTrace.calls.empty());

    surface.draw();  // the grid is asked for again, and made
    ASSERT_NE(surface.grid, nullptr);
    EXPECT_GT(glTrace.count(GlFunction::Vertex3f), 0u);
}

struct Point {
    float x, y, z;
};

std::vector<Point> emittedVertices()
{
    std::vector<Point> points;
    for (const GlTraceCall& c : glTrace.callsOf(GlFunction::Vertex3f))
        points.push_back({float(c.args[0]), float(c.args[1]), float(c.args[2])});
    return points;
}

// Twelve blobs of the scene's kind of size spread, scaled to lie inside the
// grid's +-256 box with their whole surface.
void placeBlobs(MetaballSurface& s)
{
    s.resizeBlobs(12);
    std::srand(2024);
    for (uint32_t i = 0; i < 12; ++i) {
        const auto r = [] { return float(std::rand() % 32768) / 32768.0f; };
        const Vector3 centre((r() - 0.5f) * 160, (r() - 0.5f) * 160, (r() - 0.5f) * 160);
        s.blobs[i].set(centre, 100 + 150 * r());
    }
}

TEST_F(GridDraw, DrawsAClosedSurfaceNearTheOctreeSurface)
{
    placeBlobs(surface);
    surface.draw();
    const std::vector<Point> grid = emittedVertices();
    ASSERT_GT(grid.size(), 300u);
    ASSERT_EQ(grid.size() % 3, 0u);

    // Closed-looking: every triangle side is shared with another triangle
    // (positions matched to a hundredth, since neighbouring cells
    // interpolate a shared edge from opposite ends).
    using Key = std::tuple<long, long, long>;
    const auto key = [](const Point& p) {
        return Key{std::lround(p.x * 100), std::lround(p.y * 100), std::lround(p.z * 100)};
    };
    std::map<std::pair<Key, Key>, int> sides;
    for (size_t i = 0; i < grid.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            Key a = key(grid[i + k]), b = key(grid[i + (k + 1) % 3]);
            if (b < a)
                std::swap(a, b);
            ++sides[{a, b}];
        }
    size_t open = 0;
    for (const auto& [side, n] : sides)
        open += n == 1;
    EXPECT_LT(double(open), 0.005 * double(sides.size())) << open << " open of " << sides.size();

    // The same blobs through the octree, at a finer leaf (16 units).
    SceneBlobs::aimCamera();
    *surface.bounds.min = Vector3(-256, -256, -256);
    *surface.bounds.max = Vector3(256, 256, 256);
    surface.depth = 5;
    glTrace.clear();
    surface.polygonise();
    const std::vector<Point> octree = emittedVertices();
    ASSERT_GT(octree.size(), grid.size());

    // Every grid vertex lies within one lattice spacing of the octree's
    // surface (bucketed by the spacing so the search stays small).
    const float spacing = surface.grid->spacing.x;
    const auto cellOf = [spacing](float v) { return long(std::floor(v / spacing)); };
    std::map<Key, std::vector<Point>> buckets;
    for (const Point& p : octree)
        buckets[{cellOf(p.x), cellOf(p.y), cellOf(p.z)}].push_back(p);
    float worst = 0;
    for (const Point& g : grid) {
        float nearest = 1e30f;
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                for (long dz = -1; dz <= 1; ++dz) {
                    const auto it = buckets.find({cellOf(g.x) + dx, cellOf(g.y) + dy, cellOf(g.z) + dz});
                    if (it == buckets.end())
                        continue;
                    for (const Point& o : it->second)
                        nearest = std::min(nearest, std::hypot(g.x - o.x, g.y - o.y, g.z - o.z));
                }
        worst = std::max(worst, nearest);
    }
    EXPECT_LT(worst, spacing);
}

TEST_F(GridDraw, LoneBlobVerticesLieOnItsIsoSphere)
{
    // Radius 400 shows as a sphere of radius 400 sqrt(1 - sqrt(0.5)); the
    // lattice edges are interpolated linearly, which a smooth field allows
    // to within a small fraction of the 31.9 spacing.
    surface.resizeBlobs(1);
    surface.blobs[0].set(Vector3(10, -20, 5), 400);
    surface.draw();
    const std::vector<Point> vertices = emittedVertices();
    ASSERT_GT(vertices.size(), 300u);
    const double isoRadius = 400.0 * std::sqrt(1.0 - std::sqrt(0.5));
    double worst = 0;
    for (const Point& p : vertices)
        worst = std::max(worst, std::fabs(std::hypot(p.x - 10.0, p.y + 20.0, p.z - 5.0) - isoRadius));
    EXPECT_LT(worst, 2.0);
}

TEST_F(GridDraw, GridTextureCoordinateMatchesTheOctreeOne)
{
    surface.resizeBlobs(2);
    surface.blobs[0].set(Vector3(0, 0, 0), 400);
    surface.blobs[1].set(Vector3(150, 60, 0), 250);
    for (const Vector3& p : {Vector3(230, 10, 5), Vector3(-200, 40, 60), Vector3(10, 250, -80)}) {
        const Vector3 a = surface.gridTexCoord(p);
        const Vector3 b = surface.surfaceTexCoord(p, surface.fieldAt(p));
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
}

}  // namespace
