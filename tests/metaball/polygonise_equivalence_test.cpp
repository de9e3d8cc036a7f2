// The fast octree polygoniser against the plain one kept here as the oracle:
// the same GL stream, call for call and bit for bit, over 300 animated scene
// frames, with every field kernel the processor runs; and the kernels
// against Blob::falloff on points chosen to catch lane and rounding faults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "metaball/field_kernel.h"
#include "metaball/metaball_surface.h"
#include "plain_polygoniser.h"
#include "scene_blobs.h"
#include "shader/shader.h"
#include "support/gl_trace.h"

namespace {

constexpr unsigned kSeed = 1;
constexpr int kFrames = 300;
constexpr float kFrameStep = 0.01f;

const char* kernelName(FieldKernel k)
{
    switch (k) {
    case FieldKernel::Scalar: return "scalar";
    case FieldKernel::Sse2: return "SSE2";
    case FieldKernel::Avx2: return "AVX2";
    }
    return "?";
}

uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The same function with the same arguments, bit for bit (so -0 is not 0).
bool sameCall(const GlTraceCall& a, const GlTraceCall& b)
{
    return a.function == b.function && a.argCount == b.argCount &&
           std::memcmp(a.args, b.args, a.argCount * sizeof a.args[0]) == 0;
}

// Index of the first call where the streams part, or -1.
long firstDifference(const std::vector<GlTraceCall>& a, const std::vector<GlTraceCall>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (!sameCall(a[i], b[i]))
            return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

// What a frame of the animation shows, so the test can tell it covered the
// cases where a shortcut would go wrong.
struct FrameCases {
    bool overlap = false;         // two blobs' spheres intersect
    bool touchesBounds = false;   // a blob's sphere reaches past the bounds
    bool blobOutOfView = false;   // a blob's box is wholly out of the view
};

FrameCases casesOf(const MetaballSurface& s)
{
    FrameCases c;
    for (uint32_t i = 0; i < s.blobCount; ++i) {
        const Blob& b = s.blobs[i];
        for (uint32_t j = i + 1; j < s.blobCount; ++j) {
            const Vector3 d = b.centre - s.blobs[j].centre;
            c.overlap |= std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < b.radius + s.blobs[j].radius;
        }
        const float far[3] = {std::fabs(b.centre.x), std::fabs(b.centre.y), std::fabs(b.centre.z)};
        for (float f : far)
            c.touchesBounds |= f + b.radius > s.bounds.max->x;
        BoundingBox box;
        box.min->set(b.centre.x - b.radius, b.centre.y - b.radius, b.centre.z - b.radius);
        box.max->set(b.centre.x + b.radius, b.centre.y + b.radius, b.centre.z + b.radius);
        c.blobOutOfView |= camera.frustum.testBox(box, 0) == 0;
    }
    return c;
}

class FastPolygoniser : public testing::TestWithParam<FieldKernel> {
protected:
    MetaballSurface surface;
    Shader shader;

    void SetUp() override
    {
        SceneBlobs::aimCamera();
        shader.usesBlend = true;
        surface.shader = &shader;
        SceneBlobs::configure(surface);
        if (!useFieldKernel(GetParam()))
            GTEST_SKIP() << kernelName(GetParam()) << " is not available on this processor";
    }
    void TearDown() override { useFieldKernel(bestFieldKernel()); }

    // Draws the frame both ways, the plain stream left in `plain` and the
    // fast one in the trace; the index of their first difference, or -1.
    long differenceFromPlain()
    {
        glTrace.clear();
        plainPolygonise(surface);
        plain.swap(glTrace.calls);
        glTrace.clear();
        surface.polygonise();
        return firstDifference(plain, glTrace.calls);
    }
    std::vector<GlTraceCall> plain;
};

TEST_P(FastPolygoniser, EmitsThePlainVertexStreamBitForBit)
{
    const SceneBlobs scene(kSeed);
    int overlapping = 0, touchingBounds = 0, leavingView = 0;
    size_t vertices = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        scene.place(surface, kFrameStep * float(frame));
        const FrameCases cases = casesOf(surface);
        overlapping += cases.overlap;
        touchingBounds += cases.touchesBounds;
        leavingView += cases.blobOutOfView;

        ASSERT_EQ(differenceFromPlain(), -1) << "frame " << frame << ": " << plain.size()
                                             << " plain calls, " << glTrace.calls.size()
                                             << " fast ones";
        vertices += size_t(glTrace.count(GlFunction::Vertex3f));
    }
    EXPECT_GT(vertices, size_t(kFrames) * 1000) << "the frames draw a real surface";
    EXPECT_GT(overlapping, 0);
    EXPECT_GT(touchingBounds, 0);
    EXPECT_GT(leavingView, 0);
}

// Blobs shrunk onto a small surface: tiny cells, where a blob's reach
// against a cell's box is decided at the scale of the rounding.
TEST_P(FastPolygoniser, SmallBoundsAndManyBlobsMatchThePlainStream)
{
    const SceneBlobs scene(kSeed + 1);
    surface.depth = 4;
    surface.bounds.min->set(-30, -30, -30);
    surface.bounds.max->set(30, 30, 30);
    camera.lookAt(0, 0, -40, 0, 0, 0);
    camera.apply();
    int vertices = 0;
    for (int frame = 0; frame < 40; ++frame) {
        scene.place(surface, 0.07f * float(frame), 0.03f);
        ASSERT_EQ(differenceFromPlain(), -1) << "frame " << frame;
        vertices += int(glTrace.count(GlFunction::Vertex3f));
    }
    EXPECT_GT(vertices, 40 * 100);
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastPolygoniser,
                         testing::Values(FieldKernel::Scalar, FieldKernel::Sse2, FieldKernel::Avx2),
                         [](const testing::TestParamInfo<FieldKernel>& info) {
                             return std::string(kernelName(info.param));
                         });

// Every kernel, every batch length up to two full vectors and a tail, on
// points inside, on and just beyond a blob's radius and on a NaN: the sums
// Blob::falloff gives, bit for bit.
TEST(FieldKernels, SumLikeBlobFalloffInEveryLane)
{
    Blob blobs[3];
    blobs[0].set(Vector3(0, 0, 0), 400);
    blobs[1].set(Vector3(300.5f, -20, 7), 150.25f);
    blobs[2].set(Vector3(-1000, 1000, 0), 333.3f);
    BlobTerm terms[3];
    for (int i = 0; i < 3; ++i)
        terms[i] = BlobTerm::of(blobs[i]);

    std::vector<Vector3> points = {
        {0, 0, 0},         {400, 0, 0},          {std::nextafter(400.0f, 0.0f), 0, 0},
        {0, 399.99997f, 0}, {450.75f, -20, 7},    {-1000, 1333.3f, 0},
        {123.4f, 56.7f, -89.1f}, {0, 0, -400.00003f}, {1e6f, 1e6f, 1e6f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {200, 200, 200}};
    for (FieldKernel kernel : {FieldKernel::Scalar, FieldKernel::Sse2, FieldKernel::Avx2}) {
        if (!useFieldKernel(kernel))
            continue;
        for (uint32_t count = 1; count <= points.size(); ++count) {
            PointBatch batch;
            for (uint32_t i = 0; i < count; ++i)
                batch.add(points[i].x, points[i].y, points[i].z);
            batch.padToVectors();
            float out[PointBatch::kCapacity];
            sumFalloffs(terms, 3, batch.x, batch.y, batch.z, count, out);
            for (uint32_t i = 0; i < count; ++i) {
                float expected = 0.0f;
                for (const Blob& b : blobs)
                    expected += b.falloff(points[i]);
                EXPECT_EQ(bits(out[i]), bits(expected))
                    << kernelName(kernel) << ", batch of " << count << ", point " << i;
            }
        }
    }
    useFieldKernel(bestFieldKernel());
}

}  // namespace
