// The sphere primitive: mesh layout, and the wireframe it sends to GL.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "counting_allocator.h"
#include "metaball/sphere.h"
#include "support/gl_trace.h"

namespace {

// The trace is one global record, so it is emptied before each test; otherwise calls left by an
// earlier test would be counted here.
struct SphereDraw : ::testing::Test {
    void SetUp() override { glTrace.clear(); }
};

// Index of a recorded glVertex3fv argument in the sphere's world vertices.
uint32_t indexOf(const Sphere& s, const GlTraceCall& c)
{
    // Works because draw() hands GL addresses inside worldVertices, so the subtraction gives the
    // index. It holds only while the sphere keeps that same array.
    return uint32_t(reinterpret_cast<const Vector3*>(c.pointer) - s.worldVertices);
}

TEST_F(SphereDraw, SmallestResolutionPattern)
{
    Sphere s;
    // Zero is raised to the minimum of 3 slices and 1 stack, which makes 3 * 1 ring vertices plus
    // two poles, 5 in all.
    s.setResolution(0, 0);
    EXPECT_EQ(s.slices, 3u);
    EXPECT_EQ(s.stacks, 1u);
    s.build();
    EXPECT_EQ(s.vertexCount, 5u);
    s.flags = 8;
    s.draw();

    // One GL_LINES pair list for the top cap, then three bottom-cap strips.
    const auto& calls = glTrace.calls;
    // The cap takes Begin, six vertices and End, 8 calls; each strip takes Begin, three vertices
    // and End, 5 calls; 23 together.
    ASSERT_EQ(calls.size(), 8u + 3 * 5u);
    EXPECT_TRUE(calls[0].is(GlFunction::Begin, GL_LINES));
    const uint32_t cap[6] = {0, 1, 0, 2, 0, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(calls[1 + i].is(GlFunction::Vertex3fv));
        EXPECT_EQ(indexOf(s, calls[1 + i]), cap[i]);
    }
    EXPECT_TRUE(calls[7].is(GlFunction::End));
    // Each strip runs from the bottom pole 4 up to the ring and along one ring edge; the last
    // wraps from 3 back to 1.
    const uint32_t strips[3][3] = {{4, 1, 2}, {4, 2, 3}, {4, 3, 1}};
    for (int k = 0; k < 3; ++k) {
        const size_t at = 8 + 5 * k;
        EXPECT_TRUE(calls[at].is(GlFunction::Begin, GL_LINE_STRIP));
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(indexOf(s, calls[at + 1 + v]), strips[k][v]) << "strip " << k;
        EXPECT_TRUE(calls[at + 4].is(GlFunction::End));
    }
}

TEST_F(SphereDraw, StartupResolutionLayout)
{
    Sphere s(32, 16);
    // The constructor with a resolution builds at once: 32 * 16 ring vertices plus two poles.
    ASSERT_EQ(s.vertexCount, 514u);
    EXPECT_EQ(startupSphere.vertexCount, 514u);
    EXPECT_EQ(startupSphere.slices, 32u);
    EXPECT_EQ(startupSphere.stacks, 16u);

    const Vector3 top = s.localVertices[0], bottom = s.localVertices[513];
    EXPECT_EQ(top.y, 1.0f);
    EXPECT_EQ(bottom.y, -1.0f);
    const Vector3 v1 = s.localVertices[1];
    // Sixteen rings split the half circle from pole to pole into 17 steps, so the first ring lies
    // one step below the top.
    const double phi0 = 1.570796 - M_PI / 17;
    EXPECT_NEAR(std::asin(v1.y), phi0, 1e-6);
    EXPECT_NEAR(v1.x, std::cos(phi0), 1e-6);
    EXPECT_NEAR(v1.z, 0.0, 1e-7);
    // Along a ring theta grows from +x towards +z.
    EXPECT_GT(s.localVertices[2].z, 0.0f);
    for (uint32_t k = 0; k < s.vertexCount; ++k)
        EXPECT_NEAR(s.localVertices[k].length(), 1.0f, 1e-5f) << "vertex " << k;
}

TEST_F(SphereDraw, HiddenWithoutFlagBit8)
{
    Sphere s(8, 4);
    // Every bit except 8 is set, so no other flag can make the sphere draw.
    s.flags = 0xffffffffu & ~8u;
    s.draw();
    EXPECT_TRUE(glTrace.calls.empty());
}

TEST_F(SphereDraw, EveryRingAndMeridianEdgeOnce)
{
    struct Case {
        uint32_t slices, stacks;
    } cases[] = {{3, 1}, {5, 2}, {32, 16}, {7, 9}};
    for (const Case& c : cases) {
        Sphere s(c.slices, c.stacks);
        s.flags = 8;
        glTrace.clear();
        s.draw();

        std::map<std::pair<uint32_t, uint32_t>, int> drawn;
        // The smaller index goes first, so an edge drawn as 2-1 counts as the same edge as 1-2.
        const auto add = [&](uint32_t a, uint32_t b) { ++drawn[{std::min(a, b), std::max(a, b)}]; };
        GLenum mode = 0;
        std::vector<uint32_t> run;
        for (const GlTraceCall& call : glTrace.calls) {
            if (call.is(GlFunction::Begin)) {
                mode = GLenum(call.args[0]);
                run.clear();
            } else if (call.is(GlFunction::Vertex3fv)) {
                run.push_back(indexOf(s, call));
            } else if (call.is(GlFunction::End)) {
                // GL_LINES takes separate pairs, so 0, 1, 0, 2 gives 0-1 and 0-2; a strip joins
                // neighbours, so 4, 1, 2 gives 4-1 and 1-2.
                if (mode == GL_LINES)
                    for (size_t i = 0; i + 1 < run.size(); i += 2)
                        add(run[i], run[i + 1]);
                else
                    for (size_t i = 0; i + 1 < run.size(); ++i)
                        add(run[i], run[i + 1]);
            }
        }

        // The top pole is 0, ring i starts at 1 + i * S and the bottom pole comes last: for 5 x 2
        // the rings are 1-5 and 6-10, the bottom 11.
        const uint32_t S = c.slices, T = c.stacks, bottom = S * T + 1;
        std::set<std::pair<uint32_t, uint32_t>> expected;
        const auto want = [&](uint32_t a, uint32_t b) { expected.insert({std::min(a, b), std::max(a, b)}); };
        for (uint32_t j = 0; j < S; ++j) {
            want(0, 1 + j);
            want(bottom, 1 + (T - 1) * S + j);
        }
        for (uint32_t i = 0; i < T; ++i)
            for (uint32_t j = 0; j < S; ++j) {
                const uint32_t v = 1 + i * S + j;
                want(v, 1 + i * S + (j + 1) % S);     // ring edge
                if (i + 1 < T)
                    want(v, v + S);                   // meridian edge
            }
        // Equal sizes, together with the membership check below, make the two sets identical. The
        // size is 2 * S * T + S, so 9 for 3 x 1.
        EXPECT_EQ(drawn.size(), expected.size()) << S << " x " << T;
        for (const auto& [edge, n] : drawn) {
            EXPECT_EQ(n, 1) << S << " x " << T << ": " << edge.first << "-" << edge.second;
            EXPECT_TRUE(expected.count(edge)) << S << " x " << T << ": " << edge.first << "-" << edge.second;
        }
    }
}

TEST_F(SphereDraw, TransformAppliesToEveryVertex)
{
    Sphere s(4, 2);
    s.flags = 8;
    // Set after the constructor has built the mesh, so draw() itself has to bring worldVertices up
    // to date.
    s.transform.setTranslation(10, 20, 30);
    s.draw();
    for (uint32_t k = 0; k < s.vertexCount; ++k) {
        const Vector3 expected = s.localVertices[k] + Vector3(10, 20, 30);
        EXPECT_EQ(s.worldVertices[k].x, expected.x);
        EXPECT_EQ(s.worldVertices[k].z, expected.z);
    }
    EXPECT_EQ(glTrace.callsOf(GlFunction::Vertex3fv).at(0).args[1], 21.0);  // the top pole, moved
}

TEST_F(SphereDraw, FailedBuildLeavesASphereThatDrawsNothing)
{
    Sphere s(6, 3);
    {
        // Allocation fails only inside this block; the build() further down needs it working
        // again.
        FailAllocations fail;
        s.build();
    }
    // The failed rebuild also gives up the earlier 20-vertex mesh, leaving a zero count and a null
    // array.
    EXPECT_EQ(s.vertexCount, 0u);
    EXPECT_EQ(s.localVertices, nullptr);
    s.flags = 8;
    s.draw();
    EXPECT_TRUE(glTrace.calls.empty());
    s.build();
    // The resolution survives the failure: 6 * 3 + 2.
    EXPECT_EQ(s.vertexCount, 20u);
}

TEST(SphereSlots, TypeCodeAndAccepts)
{
    Sphere s;
    // Called through the base reference, as code that knows only a SceneObject would.
    SceneObject& object = s;
    EXPECT_EQ(object.typeCode(), 3);
    EXPECT_TRUE(object.accepts(12345));
    EXPECT_EQ(s.slices, 24u);
    EXPECT_EQ(s.stacks, 12u);
    EXPECT_EQ(s.radius, 1.0f);
    // The default constructor sets a resolution but builds no mesh.
    EXPECT_EQ(s.vertexCount, 0u);
}

}  // namespace
