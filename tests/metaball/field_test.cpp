// The blob field, the box-sphere test and the blob set of the surface.
#include <gtest/gtest.h>

#include <cmath>

#include "counting_allocator.h"
#include "metaball/metaball_surface.h"

namespace {

TEST(BlobField, LoneBlobAtCentreRadiusAndBetween)
{
    MetaballSurface s;
    s.resizeBlobs(1);
    // The expected values fit (1 - d*d / (r*r)) squared. At d = 400 / sqrt(2) the ratio is 0.5,
    // which gives 0.25; from the radius outwards the field is cut to 0 and does not rise again.
    s.blobs[0].set(Vector3(10, 20, 30), 400);
    struct Case {
        float distance;
        float expected;
    } cases[] = {
        {0.0f, 1.0f},                          // centre
        {400.0f, 0.0f},                        // v = 0.5 exactly: no contribution
        {400.0f / std::sqrt(2.0f), 0.25f},     // v = 0.25
        {1000.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const Vector3 p(10 + c.distance, 20, 30);
        EXPECT_NEAR(s.fieldAt(p), c.expected, 1e-6f) << "distance " << c.distance;
        EXPECT_FLOAT_EQ(s.blobs[0].falloff(p), s.blobs[0].falloff(p.x, p.y, p.z));
    }
}

TEST(BlobField, CoincidentBlobsAddUp)
{
    MetaballSurface s;
    s.resizeBlobs(2);
    s.blobs[0].set(Vector3(5, 5, 5), 100);
    s.blobs[1].set(Vector3(5, 5, 5), 300);
    // A blob gives 1 at its own centre whatever its radius, so the two add up to 2.
    EXPECT_FLOAT_EQ(s.fieldAt(Vector3(5, 5, 5)), 2.0f);
}

TEST(BlobField, HalfIsoRadiusOfRadius400)
{
    MetaballSurface s;
    s.resizeBlobs(1);
    // Solving (1 - d*d / (r*r)) squared = 0.5 for d gives this distance. The blob needs no set()
    // call, since resizeBlobs leaves it at the origin with radius 400.
    const float r = 400.0f * std::sqrt(1.0f - std::sqrt(0.5f));
    EXPECT_NEAR(r, 216.48f, 0.01f);
    for (const Vector3& dir : {Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, 1)})
        EXPECT_NEAR(s.fieldAt(dir * r), 0.5f, 1e-5f);
    EXPECT_GT(s.fieldAt(Vector3(r - 0.5f, 0, 0)), 0.5f);
    EXPECT_LT(s.fieldAt(Vector3(r + 0.5f, 0, 0)), 0.5f);
}

TEST(BlobSet, SetKeepsBoundsAndFactor)
{
    Blob b;
    EXPECT_EQ(b.radius, 100.0f);
    EXPECT_EQ(b.bounds.radius, 100.0f);
    b.set(Vector3(1, 2, 3), 200);
    // The factor scales a squared distance so that it reaches 0.5 at the radius: 200 * 200 * 0.5 /
    // 40000 = 0.5.
    EXPECT_FLOAT_EQ(b.falloffFactor, 0.5f / 40000.0f);
    EXPECT_EQ(b.bounds.radius, 200.0f);
    EXPECT_EQ(b.bounds.centre.z, 3.0f);
}

TEST(BlobSet, ConstructionAndResize)
{
    MetaballSurface s;
    EXPECT_EQ(s.blobCount, 25u);
    EXPECT_EQ(s.depth, 4u);
    EXPECT_EQ(s.nodePoolCapacity, 50000u);
    EXPECT_EQ(s.isoLevel, 0.5f);
    EXPECT_EQ(s.bounds.min->x, -300.0f);
    EXPECT_EQ(s.bounds.max->z, 300.0f);
    EXPECT_EQ(s.octree.maxDepth, 3);
    EXPECT_EQ(s.octree.root, nullptr);
    EXPECT_EQ(s.shader, nullptr);
    EXPECT_EQ(s.grid, nullptr);  // only the draw() slot makes it
    for (uint32_t i = 0; i < s.blobCount; ++i)
        EXPECT_EQ(s.blobs[i].radius, 400.0f);

    // Moves and shrinks one blob first, so the loop below shows that a resize resets every blob
    // and does not carry old ones over.
    s.blobs[0].set(Vector3(500, 0, 0), 10);
    s.resizeBlobs(12);
    ASSERT_EQ(s.blobCount, 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(s.blobs[i].centre.x, 0.0f);
        EXPECT_EQ(s.blobs[i].radius, 400.0f);
        EXPECT_EQ(s.blobs[i].bounds.radius, 400.0f);
    }

    s.resizeBlobs(0);
    EXPECT_EQ(s.blobCount, 0u);
    EXPECT_EQ(s.fieldAt(Vector3(0, 0, 0)), 0.0f);
}

TEST(BlobSet, FailedBlobAllocationLeavesAnEmptyUsableSet)
{
    MetaballSurface s;
    {
        // The inner scope gives memory back before the checks, which may allocate themselves.
        FailAllocations fail;
        s.resizeBlobs(12);
    }
    // The surface was constructed with 25 blobs, so the failed resize must drop the old count
    // along with the array; a count left above 0 would send the loops through a null pointer.
    EXPECT_EQ(s.blobCount, 0u);
    EXPECT_EQ(s.blobs, nullptr);
    EXPECT_EQ(s.fieldAt(Vector3(0, 0, 0)), 0.0f);
    s.refreshBlobBounds();
    s.resizeBlobs(3);  // and it recovers once memory is there again
    EXPECT_EQ(s.blobCount, 3u);
    // Three default blobs share the origin, and each adds 1.
    EXPECT_FLOAT_EQ(s.fieldAt(Vector3(0, 0, 0)), 3.0f);
}

TEST(BlobSet, RefreshBlobBoundsRestoresCentreAndRadius)
{
    MetaballSurface s;
    s.resizeBlobs(2);
    // Writing the fields directly bypasses set() and leaves the bounding sphere stale until the
    // refresh.
    s.blobs[1].centre = Vector3(7, 8, 9);
    s.blobs[1].radius = 55;
    s.refreshBlobBounds();
    EXPECT_EQ(s.blobs[1].bounds.centre.y, 8.0f);
    EXPECT_EQ(s.blobs[1].bounds.radius, 55.0f);
}

TEST(BoundingBoxTest, TouchesSphere)
{
    BoundingBox box;
    box.min->set(0, 0, 0);
    box.max->set(10, 10, 10);
    // For (13, 14, 5) the nearest box point is (10, 10, 5), so the offsets 3 and 4 give distance
    // 5, and equality counts as touching. The last sphere is 10 away on each axis, about 17.32 in
    // all: a test of each axis by itself would wrongly accept radius 17.
    struct Case {
        Vector3 centre;
        float radius;
        bool touches;
    } cases[] = {
        {{5, 5, 5}, 1, true},     // centre inside
        {{10, 5, 5}, 0, true},    // centre on a face
        {{13, 14, 5}, 5, true},   // distance 5 to the edge equals the radius
        {{13, 14, 5}, 4.99f, false},
        {{-3, -4, 5}, 5, true},   // the same from the minimum side
        {{20, 20, 20}, 17, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.touchesSphere(BoundingSphere{c.radius, c.centre}), c.touches)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z << " r " << c.radius;
}

TEST(BoundingBoxTest, CopyCornersKeepsOwnReferencesAndPlane)
{
    BoundingBox a, b;
    a.min->set(1, 2, 3);
    a.max->set(4, 5, 6);
    a.lastPlane = 2;
    b.lastPlane = 5;
    b.copyCorners(a);
    // min and max point into the box's own corners, so copying the pointers would tie b to a's
    // storage.
    EXPECT_EQ(b.min, &b.corners[0]);
    EXPECT_EQ(b.max, &b.corners[1]);
    EXPECT_EQ(b.corners[0].y, 2.0f);
    EXPECT_EQ(b.corners[1].z, 6.0f);
    EXPECT_EQ(b.lastPlane, 5);
}

TEST(SurfaceSlots, TypeCodeAndAccepts)
{
    MetaballSurface s;
    SceneObject& object = s;
    EXPECT_EQ(object.typeCode(), 6);
    EXPECT_TRUE(object.accepts(0));
    EXPECT_TRUE(object.accepts(0xffffffffu));
}

TEST(SurfaceMask, ValueAtIsoCountsInsideAndNanOutside)
{
    MetaballSurface s;
    // Bit n is set when corner n is outside, here 2 + 8 + 16 = 26. NaN fails every ordered
    // comparison, so it counts as outside only if the test asks for "not at least the iso level"
    // and not for "below it".
    const float values[8] = {0.5f, 0.49999f, 1, 0, NAN, 0.5f, 2, 0.5f};
    EXPECT_EQ(s.cornerMask(values), (1 << 1) | (1 << 3) | (1 << 4));
}

}  // namespace
