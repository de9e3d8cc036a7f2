// The view every host's resize gives: a landscape or square window gets the
// scene's one projection, a portrait window the horizontal extent of a
// square one instead of a crop of it. Checked with the blobs' own paths,
// projected by the camera the resize sets (real GL under Xvfb, since the
// resize loads the matrices).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "camera/camera.h"
#include "platform/gl_window.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "shell/saver_core.h"

namespace {

constexpr int kSeeds = 20;
constexpr double kPathSpan = 60.0;  // animation time sampled per seed
constexpr double kPathStep = 0.25;

class ViewForSize : public testing::Test {
protected:
    void SetUp() override
    {
        window = openGlWindow(64, 64, "morva view test");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (window != nullptr)
            closeGlWindow(window);
    }

    Frustum frustumFor(uint32_t width, int32_t height)
    {
        resizeView(width, height);
        return camera.frustum;
    }

    GlWindow* window = nullptr;
};

bool fullyVisible(const Frustum& f, const Vector3& centre, float radius)
{
    for (const Plane& plane : f.planes)
        if (plane.distance(centre) > -radius)
            return false;
    return true;
}

bool partlyVisible(const Frustum& f, const Vector3& centre, float radius)
{
    for (const Plane& plane : f.planes)
        if (plane.distance(centre) > radius)
            return false;
    return true;
}

TEST_F(ViewForSize, PortraitShowsEveryBlobASquareWindowShowsWhole)
{
    const Frustum square = frustumFor(700, 700);
    const Frustum portrait = frustumFor(250, 700);
    int wholeInSquare = 0, lostInPortrait = 0, croppedBefore = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        std::srand(static_cast<unsigned>(seed));
        drawBlobMotions();
        for (double t = 0; t < kPathSpan; t += kPathStep) {
            for (const BlobMotion& m : blobMotions) {
                const Vector3 c = blobCentre(m, t);
                if (!fullyVisible(square, c, m.radius))
                    continue;
                ++wholeInSquare;
                if (!fullyVisible(portrait, c, m.radius))
                    ++lostInPortrait;
            }
        }
    }
    EXPECT_GT(wholeInSquare, 1000) << "the paths should often lie wholly in view";
    EXPECT_EQ(lostInPortrait, 0) << "of " << wholeInSquare << " blob places";

    // The portrait view's sides are the square view's: it shows no more
    // across, only more above and below.
    for (int plane : {kPlaneLeft, kPlaneRight}) {
        EXPECT_NEAR(portrait.planes[plane].normal.x, square.planes[plane].normal.x, 1e-5f);
        EXPECT_NEAR(portrait.planes[plane].normal.y, square.planes[plane].normal.y, 1e-5f);
        EXPECT_NEAR(portrait.planes[plane].normal.z, square.planes[plane].normal.z, 1e-5f);
        EXPECT_NEAR(portrait.planes[plane].d, square.planes[plane].d, 1e-2f);
    }
    EXPECT_NEAR(camera.projection.at(0, 0), std::atan(45.0f), 1e-5f);
    EXPECT_NEAR(camera.projection.at(1, 1), std::atan(45.0f) * 250.0f / 700.0f, 1e-5f);

    // Blobs that reach beyond the top and bottom of the square view come
    // into the portrait one.
    std::srand(1);
    drawBlobMotions();
    for (double t = 0; t < kPathSpan; t += kPathStep)
        for (const BlobMotion& m : blobMotions) {
            const Vector3 c = blobCentre(m, t);
            if (!partlyVisible(square, c, m.radius) && partlyVisible(portrait, c, m.radius))
                ++croppedBefore;
        }
    EXPECT_GT(croppedBefore, 0);
}

TEST_F(ViewForSize, LandscapeAndSquareKeepTheOneProjection)
{
    const struct {
        uint32_t width;
        int32_t height;
    } sizes[] = {{1024, 768}, {800, 600}, {1920, 1080}, {701, 700}, {700, 700}, {320, 240}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        resizeView(size.width, size.height);
        Camera expected;
        expected.setPerspective(90.0f, float(size.width) / float(size.height), 1.0f, 15000.0f);
        EXPECT_EQ(camera.fieldOfView, 90.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(camera.projection.m[i], expected.projection.m[i]) << "element " << i;
    }
}

}  // namespace
