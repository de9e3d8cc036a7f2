// The view frustum's planes and its box test.
#include <gtest/gtest.h>

#include "camera/camera.h"
#include "camera/frustum.h"
#include "core/bounds.h"

namespace {

void setBox(BoundingBox& box, Vector3 min, Vector3 max)
{
    *box.min = min;
    *box.max = max;
}

// The scene's camera at 1024 x 768.
Frustum sceneFrustum()
{
    Camera c;
    c.setPerspective(90, 1024.0f / 768.0f, 1, 15000);
    c.lookAt(0, 0, -500, 0, 0, 0);
    Frustum f;
    f.update(c.projection * c.view);
    return f;
}

// With M the identity the frustum is the cube [-1, 1]^3, with the planes in
// their table order: x <= 1, x >= -1, y >= -1, y <= 1, z >= -1, z <= 1.
Frustum unitFrustum()
{
    Frustum f;
    f.update(Matrix4());
    return f;
}

TEST(FrustumTest, PlanesOfTheIdentityAreTheUnitCube)
{
    const Frustum f = unitFrustum();
    const struct {
        Vector3 normal;
    } expected[6] = {{{1, 0, 0}}, {{-1, 0, 0}}, {{0, -1, 0}}, {{0, 1, 0}}, {{0, 0, -1}}, {{0, 0, 1}}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(f.planes[i].normal.x, expected[i].normal.x) << "plane " << i;
        EXPECT_FLOAT_EQ(f.planes[i].normal.y, expected[i].normal.y) << "plane " << i;
        EXPECT_FLOAT_EQ(f.planes[i].normal.z, expected[i].normal.z) << "plane " << i;
        EXPECT_FLOAT_EQ(f.planes[i].d, -1.0f) << "plane " << i;
    }
}

TEST(FrustumTest, CornerIndexFollowsTheNormalsSigns)
{
    Matrix4 m;
    m.at(0, 0) = 0.6f;
    m.at(0, 2) = -0.8f;  // plane 0 = r0 - r3 = (0.6, 0, -0.8, -1)
    Frustum f;
    f.update(m);
    EXPECT_FLOAT_EQ(f.planes[0].normal.x, 0.6f);
    EXPECT_FLOAT_EQ(f.planes[0].normal.z, -0.8f);
    EXPECT_EQ(f.cornerIndex[0][0][0], 0);
    EXPECT_EQ(f.cornerIndex[0][0][1], 1);
    EXPECT_EQ(f.cornerIndex[0][1][0], 1);  // component 0 counts as not positive
    EXPECT_EQ(f.cornerIndex[0][1][1], 0);
    EXPECT_EQ(f.cornerIndex[0][2][0], 1);
    EXPECT_EQ(f.cornerIndex[0][2][1], 0);
}

TEST(FrustumTest, ScenesBoundsLieInsideTheFarPlane)
{
    const Frustum f = sceneFrustum();
    BoundingBox bounds;
    setBox(bounds, Vector3(-1200, -1200, -1200), Vector3(1200, 1200, 1200));
    const uint8_t mask = f.testBox(bounds, 0);
    EXPECT_NE(mask, 0);
    EXPECT_TRUE(mask & 32);
    EXPECT_FALSE(mask & 16);  // straddles the near plane
    EXPECT_EQ(bounds.lastPlane, -1);

    // Cells below inherit the bit; the far plane is not tested again.
    BoundingBox cell;
    setBox(cell, Vector3(0, 0, 0), Vector3(75, 75, 75));
    EXPECT_TRUE(f.testBox(cell, mask) & 32);
}

TEST(FrustumTest, BoxBehindTheEyeIsRejected)
{
    const Frustum f = sceneFrustum();
    BoundingBox box;
    setBox(box, Vector3(-10, -10, -900), Vector3(10, 10, -800));
    EXPECT_EQ(f.testBox(box, 0), 0);
    EXPECT_GE(box.lastPlane, 0);
    EXPECT_LE(box.lastPlane, 4);
    EXPECT_EQ(f.testBox(box, 0), 0);
}

TEST(FrustumTest, SideRejectionIsCachedAndRetriedFirst)
{
    Frustum f = sceneFrustum();
    BoundingBox box;
    // Far to the left (world -x), in front of the eye: plane 1 rejects it,
    // after plane 0 has been tried.
    setBox(box, Vector3(-5100, -10, 0), Vector3(-5000, 10, 100));
    EXPECT_EQ(f.testBox(box, 0), 0);
    const int32_t rejecting = box.lastPlane;
    ASSERT_EQ(rejecting, 1);

    // Make every other plane reject everything: had any been evaluated it
    // would have taken over lastPlane (plane 0 comes first in order). It
    // stays, so the cached plane alone (one distance) decided.
    for (int i = 0; i < 6; ++i)
        if (i != rejecting) {
            f.planes[i].normal = Vector3(0, 0, 0);
            f.planes[i].d = 1;
        }
    EXPECT_EQ(f.testBox(box, 0), 0);
    EXPECT_EQ(box.lastPlane, rejecting);

    // A box that is visible again keeps its old value.
    Frustum fresh = sceneFrustum();
    setBox(box, Vector3(-10, -10, 0), Vector3(10, 10, 10));
    EXPECT_NE(fresh.testBox(box, 0), 0);
    EXPECT_EQ(box.lastPlane, rejecting);
}

TEST(FrustumTest, PointsExactlyOnAPlane)
{
    const Frustum f = unitFrustum();
    BoundingBox box;
    // Far point on x = 1: wholly inside plane 0.
    setBox(box, Vector3(0, -0.5f, -0.5f), Vector3(1, 0.5f, 0.5f));
    EXPECT_TRUE(f.testBox(box, 0) & 1);
    // Near point on x = 1: touching, not rejected.
    setBox(box, Vector3(1, -0.5f, -0.5f), Vector3(2, 0.5f, 0.5f));
    const uint8_t touching = f.testBox(box, 0);
    EXPECT_NE(touching, 0);
    EXPECT_FALSE(touching & 1);
    EXPECT_EQ(box.lastPlane, -1);
}

TEST(FrustumTest, FullMaskTestsNoPlane)
{
    const Frustum f = unitFrustum();
    BoundingBox box;
    setBox(box, Vector3(50, 50, 50), Vector3(60, 60, 60));  // outside every plane
    EXPECT_EQ(f.testBox(box, kAllPlanesInside), kAllPlanesInside);
    EXPECT_EQ(box.lastPlane, -1);
    box.lastPlane = 2;  // nor the cached one
    EXPECT_EQ(f.testBox(box, kAllPlanesInside), kAllPlanesInside);
    EXPECT_EQ(box.lastPlane, 2);
}

TEST(FrustumTest, CachedPlaneThatNowHoldsTheBoxGivesItsBit)
{
    // Plane 1 rejected the box once; now it lies inside all six, and the
    // cached plane, tested first and then skipped, must still count.
    const Frustum f = unitFrustum();
    BoundingBox box;
    setBox(box, Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    box.lastPlane = 1;
    EXPECT_EQ(f.testBox(box, 0), kAllPlanesInside);
    EXPECT_EQ(box.lastPlane, 1);
}

TEST(FrustumTest, CachedPlaneKnownToHoldTheParentIsNotTestedAgain)
{
    // Outside plane 0 (x <= 1), but the mask says the parent lay inside it:
    // the mask wins, even over the cache.
    const Frustum f = unitFrustum();
    BoundingBox box;
    setBox(box, Vector3(2, -0.5f, -0.5f), Vector3(3, 0.5f, 0.5f));
    box.lastPlane = 0;
    EXPECT_EQ(f.testBox(box, 1), kAllPlanesInside);
    EXPECT_EQ(box.lastPlane, 0);
}

TEST(FrustumTest, VisibleUnboundedBitIsNoPlaneBit)
{
    // Handed down from a parent inside no plane, the bit makes no plane
    // count as known: every plane is still tested, and it stays set.
    const Frustum f = unitFrustum();
    struct Case {
        Vector3 min, max;
        uint8_t expected;
        int32_t lastPlane;
    } cases[] = {
        {{-0.5f, -0.5f, 2}, {0.5f, 0.5f, 3}, 0, 5},                          // outside the far plane
        {{-2, -2, -2}, {2, 2, 2}, kVisibleUnbounded, -1},                      // straddles all six
        {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kVisibleUnbounded | kAllPlanesInside, -1},
    };
    for (const Case& c : cases) {
        BoundingBox box;
        setBox(box, c.min, c.max);
        EXPECT_EQ(f.testBox(box, kVisibleUnbounded), c.expected) << "box at z " << c.min.z;
        EXPECT_EQ(box.lastPlane, c.lastPlane) << "box at z " << c.min.z;
    }
}

TEST(FrustumTest, VisibleBoxInsideNoPlaneIsNotTakenForRejected)
{
    const Frustum f = unitFrustum();
    BoundingBox box;
    setBox(box, Vector3(-2, -2, -2), Vector3(2, 2, 2));  // straddles all six planes
    const uint8_t mask = f.testBox(box, 0);
    EXPECT_NE(mask, 0);
    EXPECT_EQ(mask & 63, 0);
    EXPECT_EQ(box.lastPlane, -1);
}

}  // namespace
