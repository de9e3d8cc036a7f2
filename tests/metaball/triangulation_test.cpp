// The marching-cubes tables and the triangulation of one cell into GL calls.
//
// Sections:
//   The tables
//   One cell to GL
//   Edge interpolation and texture coordinates
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "metaball/marching_cubes.h"
#include "metaball/metaball_surface.h"
#include "support/gl_trace.h"

namespace {

// ---- The tables ----------------------------------------------------------

int32_t crossedEdges(int mask)
{
    int32_t bits = 0;
    for (int e = 0; e < kCellEdgeCount; ++e) {
        const bool a = (mask >> kEdgeCorners[e][0]) & 1;
        const bool b = (mask >> kEdgeCorners[e][1]) & 1;
        if (a != b)
            bits |= 1 << e;
    }
    return bits;
}

TEST(MarchingCubesTables, EdgeTableFollowsFromTheCrossingRule)
{
    for (int m = 0; m < 256; ++m)
        EXPECT_EQ(kEdgeTable[m], crossedEdges(m)) << "mask " << m;
}

TEST(MarchingCubesTables, EveryTriangleRowUsesExactlyTheCrossedEdges)
{
    for (int m = 0; m < 256; ++m) {
        const int32_t* row = kTriangleTable[m];
        int length = 0;
        while (length < 16 && row[length] != -1)
            ++length;
        ASSERT_LT(length, 16) << "row " << m << " has no terminator";
        EXPECT_EQ(length % 3, 0) << "row " << m;
        std::set<int> used;
        for (int i = 0; i < length; ++i) {
            ASSERT_GE(row[i], 0);
            ASSERT_LT(row[i], kCellEdgeCount);
            used.insert(row[i]);
        }
        for (int i = length; i < 16; ++i)
            EXPECT_EQ(row[i], -1) << "row " << m << " entry " << i;
        int32_t usedBits = 0;
        for (int e : used)
            usedBits |= 1 << e;
        EXPECT_EQ(usedBits, kEdgeTable[m]) << "row " << m;
    }
}

// The triangles of row m, as triples of edge numbers.
std::vector<std::array<int, 3>> rowTriangles(int m)
{
    std::vector<std::array<int, 3>> triangles;
    const int32_t* row = kTriangleTable[m];
    for (int i = 0; i + 2 < 16 && row[i] != -1; i += 3)
        triangles.push_back({row[i], row[i + 1], row[i + 2]});
    return triangles;
}

// The six faces of a cell: the corners whose offset on axis is side.
struct Face {
    int axis, side;
};
constexpr Face kFaces[6] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};

bool edgeOnFace(int e, const Face& f)
{
    return kCornerOffset[kEdgeCorners[e][0]][f.axis] == f.side &&
           kCornerOffset[kEdgeCorners[e][1]][f.axis] == f.side;
}

// The face that holds both edges, or -1: a triangle side between them then
// lies in that face, on the cell's boundary.
int commonFace(int a, int b)
{
    for (int f = 0; f < 6; ++f)
        if (edgeOnFace(a, kFaces[f]) && edgeOnFace(b, kFaces[f]))
            return f;
    return -1;
}

// Each row must be a piece of surface whose only border lies in the cell's
// faces: a side inside the cell joins two triangles that run opposite ways
// along it, a side in a face belongs to one triangle, and each face's sides
// join up its crossed edges in pairs. A wrong or swapped entry breaks one of
// these (or the crossed-edge rule above).
TEST(MarchingCubesTables, EveryRowIsASurfacePieceBorderedByTheCellFaces)
{
    for (int m = 0; m < 256; ++m) {
        std::map<std::pair<int, int>, int> sides;  // directed: a -> b
        for (const auto& t : rowTriangles(m)) {
            ASSERT_TRUE(t[0] != t[1] && t[1] != t[2] && t[2] != t[0]) << "row " << m;
            for (int k = 0; k < 3; ++k)
                ++sides[{t[k], t[(k + 1) % 3]}];
        }
        int faceSidesAtEdge[6][kCellEdgeCount] = {};
        for (const auto& [side, n] : sides) {
            const auto reverse = sides.find({side.second, side.first});
            const int reverseCount = reverse == sides.end() ? 0 : reverse->second;
            const int face = commonFace(side.first, side.second);
            EXPECT_EQ(n, 1) << "row " << m << " side " << side.first << "-" << side.second;
            if (face < 0) {
                EXPECT_EQ(reverseCount, 1) << "row " << m << " inner side " << side.first << "-"
                                           << side.second;
            } else {
                EXPECT_EQ(reverseCount, 0) << "row " << m << " face side " << side.first << "-"
                                           << side.second;
                ++faceSidesAtEdge[face][side.first];
                ++faceSidesAtEdge[face][side.second];
            }
        }
        for (int f = 0; f < 6; ++f)
            for (int e = 0; e < kCellEdgeCount; ++e) {
                if (edgeOnFace(e, kFaces[f])) {
                    EXPECT_EQ(faceSidesAtEdge[f][e], (kEdgeTable[m] >> e) & 1)
                        << "row " << m << " face " << f << " edge " << e;
                }
            }
    }
}

// Seen from the outside corners the triangles run clockwise: with the
// vertices at the edge middles, the right-hand normal leans from the
// outside corner of each of its edges towards the inside one.
TEST(MarchingCubesTables, TrianglesRunClockwiseSeenFromOutside)
{
    // Twice the middle of edge e, in whole numbers.
    const auto middle = [](int e) {
        const uint8_t* a = kCornerOffset[kEdgeCorners[e][0]];
        const uint8_t* b = kCornerOffset[kEdgeCorners[e][1]];
        return std::array<int, 3>{a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    };
    for (int m = 0; m < 256; ++m)
        for (const auto& t : rowTriangles(m)) {
            const auto p0 = middle(t[0]), p1 = middle(t[1]), p2 = middle(t[2]);
            const int u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const int w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const int normal[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                   u[0] * w[1] - u[1] * w[0]};
            int lean = 0;
            for (int e : t) {
                int outside = kEdgeCorners[e][0], inside = kEdgeCorners[e][1];
                if (!((m >> outside) & 1))
                    std::swap(outside, inside);
                for (int a = 0; a < 3; ++a)
                    lean += normal[a] * (kCornerOffset[inside][a] - kCornerOffset[outside][a]);
            }
            EXPECT_GT(lean, 0) << "row " << m << " triangle " << t[0] << ", " << t[1] << ", " << t[2];
        }
}

// Neighbouring cells triangulate their common face alike: the sides a row
// puts in a face depend only on that face's four corners, so the surface
// has no cracks between cells.
TEST(MarchingCubesTables, NeighbouringCellsAgreeOnTheirCommonFace)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Face sides as pairs of edges, each edge named by the face-local
        // positions of its two corners (the axis coordinate dropped).
        using Local = std::pair<int, int>;
        using Edge = std::set<Local>;
        using Side = std::set<Edge>;
        std::map<int, std::set<std::set<Side>>> byFaceCorners;
        const auto local = [axis](int corner) {
            const uint8_t* o = kCornerOffset[corner];
            return axis == 0 ? Local{o[1], o[2]} : axis == 1 ? Local{o[0], o[2]} : Local{o[0], o[1]};
        };
        for (int side = 0; side < 2; ++side) {
            const int f = 2 * axis + side;
            for (int m = 0; m < 256; ++m) {
                int faceCorners = 0;  // outside bits by face-local position
                for (int c = 0; c < 8; ++c)
                    if (kCornerOffset[c][axis] == side && ((m >> c) & 1))
                        faceCorners |= 1 << (2 * local(c).first + local(c).second);
                std::set<Side> sides;
                for (const auto& t : rowTriangles(m))
                    for (int k = 0; k < 3; ++k) {
                        const int a = t[k], b = t[(k + 1) % 3];
                        if (commonFace(a, b) != f)
                            continue;
                        Side side;
                        for (int e : {a, b})
                            side.insert(Edge{local(kEdgeCorners[e][0]), local(kEdgeCorners[e][1])});
                        sides.insert(side);
                    }
                byFaceCorners[faceCorners].insert(sides);
            }
        }
        for (const auto& [faceCorners, variants] : byFaceCorners)
            EXPECT_EQ(variants.size(), 1u) << "axis " << axis << " face corners " << faceCorners;
    }
}

TEST(MarchingCubesTables, KnownRows)
{
    const int32_t row1[] = {0, 8, 3, -1};
    const int32_t row3[] = {1, 8, 3, 9, 8, 1, -1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kTriangleTable[1][i], row1[i]);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kTriangleTable[3][i], row3[i]);
    EXPECT_EQ(kTriangleTable[0][0], -1);
    EXPECT_EQ(kTriangleTable[255][0], -1);
}

// ---- One cell to GL ------------------------------------------------------

// A cell of side 2 at the origin with values 2 (inside) except where the
// mask marks a corner outside (value 0): at iso level 0.5 every edge point
// lies a quarter of the way from its outside corner, so a point taken from
// the wrong end or with the values of the wrong corners shows. The surface
// has no blobs, so the field at the edge points is 0.

GridCell unitCell(uint8_t mask)
{
    GridCell cell;
    for (int n = 0; n < 8; ++n) {
        cell.corners[n].position = Vector3(2.0f * kCornerOffset[n][0], 2.0f * kCornerOffset[n][1],
                                           2.0f * kCornerOffset[n][2]);
        cell.corners[n].value = (mask >> n) & 1 ? 0.0f : 2.0f;
    }
    return cell;
}

struct Triangulation : ::testing::Test {
    MetaballSurface surface;
    void SetUp() override
    {
        surface.resizeBlobs(0);
        glTrace.clear();
    }
};

TEST_F(Triangulation, AllInsideOrAllOutsideMakesNoCall)
{
    for (uint8_t mask : {uint8_t(0), uint8_t(255)}) {
        EXPECT_FALSE(surface.triangulateCell(unitCell(mask), mask));
        EXPECT_TRUE(glTrace.calls.empty()) << "mask " << int(mask);
    }
}

TEST_F(Triangulation, MaskOneEmitsOneTriangleThroughEdges0_8_3)
{
    EXPECT_TRUE(surface.triangulateCell(unitCell(1), 1));
    const auto& calls = glTrace.calls;
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_TRUE(calls[0].is(GlFunction::Begin, GL_TRIANGLES));
    EXPECT_TRUE(calls[7].is(GlFunction::End));
    const Vector3 expected[3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};  // on edges 0, 8, 3, near corner 0
    for (int v = 0; v < 3; ++v) {
        EXPECT_TRUE(calls[1 + 2 * v].is(GlFunction::TexCoord2f));
        const GlTraceCall& vertex = calls[2 + 2 * v];
        ASSERT_TRUE(vertex.is(GlFunction::Vertex3f));
        EXPECT_FLOAT_EQ(float(vertex.args[0]), expected[v].x) << "vertex " << v;
        EXPECT_FLOAT_EQ(float(vertex.args[1]), expected[v].y) << "vertex " << v;
        EXPECT_FLOAT_EQ(float(vertex.args[2]), expected[v].z) << "vertex " << v;
    }
}

TEST_F(Triangulation, FiveTriangleRowEmitsFifteenVertices)
{
    int mask = -1;
    for (int m = 0; m < 256 && mask < 0; ++m)
        if (kTriangleTable[m][12] != -1)
            mask = m;
    ASSERT_GE(mask, 0);
    EXPECT_TRUE(surface.triangulateCell(unitCell(uint8_t(mask)), uint8_t(mask)));
    EXPECT_EQ(glTrace.count(GlFunction::Vertex3f), 15u);
    EXPECT_EQ(glTrace.count(GlFunction::TexCoord2f), 15u);
    EXPECT_EQ(glTrace.count(GlFunction::Begin), 1u);
    EXPECT_EQ(glTrace.count(GlFunction::End), 1u);
}

// ---- Edge interpolation and texture coordinates -------------------------

TEST_F(Triangulation, EdgeStartingAtTheIsoLevelPutsTheVertexOnItsFirstCorner)
{
    Vector3 p;
    float value = -1;
    surface.interpolateEdge(Vector3(3, 4, 5), Vector3(9, 4, 5), 0.5f, 0.0f, p, value);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(value, 0.0f);  // the field there, with no blobs
}

TEST_F(Triangulation, InterpolatedValueIsTheFieldAtThePoint)
{
    surface.resizeBlobs(1);
    Vector3 p;
    float value = 0;
    surface.interpolateEdge(Vector3(0, 0, 0), Vector3(400, 0, 0), 1.0f, 0.0f, p, value);
    EXPECT_FLOAT_EQ(p.x, 200.0f);  // linear, though the field is not
    EXPECT_FLOAT_EQ(value, surface.fieldAt(Vector3(200, 0, 0)));
    EXPECT_GT(value, 0.5f);
}

TEST_F(Triangulation, TextureCoordinateFollowsTheOutwardNormal)
{
    surface.resizeBlobs(1);
    surface.blobs[0].set(Vector3(30, -20, 10), 400);
    const float r = 400.0f * std::sqrt(1.0f - std::sqrt(0.5f));
    struct Case {
        Vector3 direction;
        float s, t;
    } cases[] = {
        {{0, 1, 0}, 0.5f, 1.0f},   // above: normal +y
        {{0, -1, 0}, 0.5f, 0.0f},
        {{1, 0, 0}, 1.0f, 0.5f},   // along +x
        {{-1, 0, 0}, 0.0f, 0.5f},
        {{0, 0, 1}, 0.5f, 0.5f},   // along +z or -z: the texture's centre
        {{0, 0, -1}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const Vector3 p = surface.blobs[0].centre + c.direction * r;
        const Vector3 st = surface.surfaceTexCoord(p, surface.fieldAt(p));
        EXPECT_NEAR(st.x, c.s, 2e-3f) << c.direction.x << c.direction.y << c.direction.z;
        EXPECT_NEAR(st.y, c.t, 2e-3f) << c.direction.x << c.direction.y << c.direction.z;
        EXPECT_NEAR(std::fabs(st.z), std::fabs(c.direction.z), 2e-3f);
    }
}

TEST_F(Triangulation, FlatFieldGivesTheTextureCentre)
{
    const Vector3 st = surface.surfaceTexCoord(Vector3(5000, 0, 0), 0.0f);
    EXPECT_EQ(st.x, 0.5f);
    EXPECT_EQ(st.y, 0.5f);
    EXPECT_EQ(st.z, 0.0f);
}

}  // namespace
