// End to end with real Mesa: one blob seen by the scene's camera, as the
// saver's resize handler sets it for a 1024 x 768 window, draws a disc of the
// size the projection predicts.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "metaball/metaball_surface.h"
#include "platform/gl_window.h"
#include "shader/shader.h"
#include "shell/saver_core.h"
#include "support/read_back.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

TEST(SurfaceRender, LoneBlobDrawsDiscOfProjectedRadius)
{
    GlWindow* window = openGlWindow(kWidth, kHeight, "metaball render test");
    ASSERT_NE(window, nullptr);

    // The saver's own resize handler sets the viewport and the camera.
    resizeView(kWidth, kHeight);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);

    MetaballSurface s;
    Shader plain;
    s.shader = &plain;
    s.depth = 5;
    s.bounds.min->set(-1200, -1200, -1200);
    s.bounds.max->set(1200, 1200, 1200);
    s.isoLevel = 0.5f;
    s.resizeBlobs(1);
    s.blobs[0].set(Vector3(0, 0, 0), 400);
    s.polygonise();
    glFinish();

    const Pixels pixels = readBackBuffer(0, 0, kWidth, kHeight);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    closeGlWindow(window);

    long lit = 0;
    double sumX = 0, sumY = 0;
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixels[(size_t(y) * kWidth + x) * 4] > 128) {
                ++lit;
                sumX += x;
                sumY += y;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GT(lit, 0);

    // The iso sphere (radius 400 * sqrt(1 - sqrt(0.5))) at distance 500
    // is seen under the half angle asin(R / 500); the projection scales
    // tan of it by f = atan(45) into half the viewport's height.
    const double R = 400.0 * std::sqrt(1.0 - std::sqrt(0.5));
    const double f = std::atan(45.0);
    const double expected = 0.5 * kHeight * f * R / std::sqrt(500.0 * 500.0 - R * R);
    const double pi = std::acos(-1.0);
    const double fromArea = std::sqrt(double(lit) / pi);
    // Leaf cells are 75 units wide here and the triangles are chords of the
    // sphere, so the silhouette falls a little inside the true one, never
    // outside it by more than a pixel.
    const double low = 0.95 * expected, high = expected + 1.0;
    EXPECT_GE(fromArea, low);
    EXPECT_LE(fromArea, high);
    for (double extent : {(maxX - minX + 1) / 2.0, (maxY - minY + 1) / 2.0}) {
        EXPECT_GE(extent, low);
        EXPECT_LE(extent, high);
    }
    // Round and centred in the window.
    EXPECT_NEAR(sumX / lit, kWidth / 2.0, 2.0);
    EXPECT_NEAR(sumY / lit, kHeight / 2.0, 2.0);
}

}  // namespace
