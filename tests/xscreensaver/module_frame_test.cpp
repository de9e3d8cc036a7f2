// What the module adds to the saver's frame, on real Mesa in a window of the
// module's own kind: the frame-rate overlay (text in the bottom left corner,
// seen in its frame only, never in the trails) and the wireframe surface
// (far fewer lit pixels than the filled one, trails as ever). Also the
// counter behind the overlay's text.
//
// Sections:
//   Pixels, the module's window and the fixture
//   The frame-rate overlay
//   The wireframe surface
//   The frame-rate counter
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "support/fixture_scene.h"
#include "platform/host_window.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "shell/saver_core.h"
#include "gl/render_device.h"
#include "support/frame_fixture.h"
#include "support/read_back.h"
#include "hosts/xscreensaver/frame_rate.h"

namespace {

// ---- Pixels, the module's window and the fixture -------------------------

constexpr int kWarmUpFrames = 20;

// One window of the module's own kind and one scene set-up for the program.
class ModuleWindow : public testing::Environment {
public:
    void SetUp() override
    {
        windowsDir = writeFixtureScene(2);
        ASSERT_FALSE(windowsDir.empty());
        setenv("MORVA_WINDOWS_DIR", windowsDir.c_str(), 1);
        HostWindowRequest request;
        request.width = kFrameWidth;
        request.height = kFrameHeight;
        request.title = "morva module frame test";
        window = openHostWindow(request);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(attachGlContext(window));
        useNewGlContext();
        resizeView(kFrameWidth, kFrameHeight);
        std::srand(kFrameSeed);
        setupScene();
        std::copy(std::begin(blobMotions), std::end(blobMotions), motions);
        ASSERT_TRUE(overlay.open(1.0)) << "no X font for the overlay";
    }
    void TearDown() override
    {
        overlay.close();
        forgetTrailImage();
        if (window != nullptr)
            closeHostWindow(window);
        std::filesystem::remove_all(windowsDir);
    }

    std::string windowsDir;
    static HostWindow* window;
    static FrameRateOverlay overlay;
    static BlobMotion motions[kBlobMotionCount];
};

HostWindow* ModuleWindow::window = nullptr;
FrameRateOverlay ModuleWindow::overlay;
BlobMotion ModuleWindow::motions[kBlobMotionCount];
testing::Environment* const moduleWindow = testing::AddGlobalTestEnvironment(new ModuleWindow);

class ModuleFrame : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(ModuleWindow::window, nullptr);
        std::copy(std::begin(ModuleWindow::motions), std::end(ModuleWindow::motions), blobMotions);
        animTime = 0;
        frameCount = 0;
    }
    void warmUp(const FrameStyle& style = FrameStyle())
    {
        for (int i = 0; i < kWarmUpFrames; ++i) {
            drawFrame(style);
            presentHostFrame(ModuleWindow::window);
        }
    }
    // A frame drawn from black, without the trails of the ones before.
    Pixels frameOnBlack(const FrameStyle& style)
    {
        forgetTrailImage();
        animTime = 3.0;
        frameCount = 6;
        drawFrame(style);
        Pixels pixels = readBackFrame();
        presentHostFrame(ModuleWindow::window);
        return pixels;
    }
};

// ---- The frame-rate overlay ----------------------------------------------

TEST_F(ModuleFrame, OverlayShowsInTheBottomLeftAndNeverInTheTrails)
{
    warmUp();
    moveEveryBlobOutOfView();  // from here on only the fade changes the image
    drawFrame();
    const Pixels scene = readBackFrame();
    ModuleWindow::overlay.draw("88.8 FPS");
    const Pixels shown = readBackFrame();
    presentHostFrame(ModuleWindow::window);
    drawFrame();
    const Pixels next = readBackFrame();
    presentHostFrame(ModuleWindow::window);

    int changed = 0, white = 0, outsideCorner = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const size_t i = (size_t(y) * kFrameWidth + x) * 4;
            if (std::equal(&scene[i], &scene[i + 3], &shown[i]))
                continue;
            ++changed;
            if (shown[i] >= 250 && shown[i + 1] >= 250 && shown[i + 2] >= 250)
                ++white;
            if (x >= kFrameWidth / 2 || y >= kFrameHeight / 3)  // rows count from the bottom
                ++outsideCorner;
        }
    EXPECT_GT(changed, 500) << "the box and its text";
    EXPECT_GT(white, 50) << "white text";
    EXPECT_EQ(outsideCorner, 0) << "all of it in the bottom left corner";
    EXPECT_LE(worstFadeMiss(scene, next).error, kFadeTolerance)
        << "the next frame fades the scene without the overlay";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModuleFrame, OverlayWithoutTextDrawsNothing)
{
    warmUp();
    drawFrame();
    const Pixels scene = readBackFrame();
    ModuleWindow::overlay.draw("");
    EXPECT_EQ(readBackFrame(), scene);
    presentHostFrame(ModuleWindow::window);
}

// The overlay runs between the shader state cache's frames: whatever it
// switches it must switch back.
TEST_F(ModuleFrame, OverlayLeavesTheGlStateAsItFoundIt)
{
    drawFrame();
    GLint before[6], after[6];
    GLfloat matrices[2][32];
    auto read = [](GLint* state, GLfloat* m) {
        glGetIntegerv(GL_MATRIX_MODE, &state[0]);
        state[1] = glIsEnabled(GL_BLEND);
        state[2] = glIsEnabled(GL_TEXTURE_2D);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &state[3]);
        glGetIntegerv(GL_POLYGON_MODE, &state[4]);
        glGetIntegerv(GL_LIST_BASE, &state[5]);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetFloatv(GL_PROJECTION_MATRIX, m + 16);
    };
    read(before, matrices[0]);
    ModuleWindow::overlay.draw("1.0 FPS");
    read(after, matrices[1]);
    EXPECT_TRUE(std::equal(before, before + 6, after));
    EXPECT_TRUE(std::equal(matrices[0], matrices[0] + 32, matrices[1]));
    presentHostFrame(ModuleWindow::window);
}

// The rows, counted from the bottom, that hold white text pixels: their
// span is the text's height on the screen.
int whiteTextHeight(const Pixels& pixels)
{
    int lowest = kFrameHeight, highest = -1;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const size_t i = (size_t(y) * kFrameWidth + x) * 4;
            if (pixels[i] >= 250 && pixels[i + 1] >= 250 && pixels[i + 2] >= 250) {
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
        }
    return highest < lowest ? 0 : highest - lowest + 1;
}

// At 192 dpi the overlay's text is twice as tall as at 96 dpi (the scale of
// a real screen's resolution is overlayScale's, read from the server in
// overlay_dpi_test). The server's scalable outline fonts (fonts-urw-base35,
// which tools/setup.sh installs) keep their shape at any size; a server with
// bitmap fonts alone scales those less evenly.
TEST_F(ModuleFrame, OverlayTextHeightDoublesFrom96To192Dpi)
{
    int heights[2] = {};
    const double dpis[2] = {96, 192};
    for (int i = 0; i < 2; ++i) {
        FrameRateOverlay overlay;
        ASSERT_TRUE(overlay.open(overlayScale(dpis[i]))) << dpis[i] << " dpi";
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        overlay.draw("88.8 FPS");
        heights[i] = whiteTextHeight(readBackFrame());
        overlay.close();
        presentHostFrame(ModuleWindow::window);
    }
    ASSERT_GT(heights[0], 5) << "no text at 96 dpi";
    const double ratio = double(heights[1]) / heights[0];
    EXPECT_NEAR(ratio, 2.0, 0.25) << heights[0] << " rows at 96 dpi, " << heights[1] << " at 192";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(OverlayScale, IsTheDpiOver96BetweenOneAndFour)
{
    const struct {
        double dpi, scale;
    } cases[] = {{96, 1}, {192, 2}, {144, 1.5}, {288, 3}, {72, 1}, {0, 1}, {1000, 4}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(overlayScale(c.dpi), c.scale) << c.dpi << " dpi";
}

// ---- The wireframe surface -----------------------------------------------

TEST_F(ModuleFrame, WireframeLightsFarFewerPixelsAndKeepsTheTrails)
{
    FrameStyle wire;
    wire.wireframe = true;
    const double filled = litFraction(frameOnBlack(FrameStyle()), 24);
    const double lines = litFraction(frameOnBlack(wire), 24);
    EXPECT_GT(filled, 0.05) << "the scene should fill a good part of the view";
    EXPECT_GT(lines, 0.002) << "the outlines are drawn";
    EXPECT_LT(lines, filled * 0.6) << "filled " << filled << ", wireframe " << lines;

    warmUp(wire);
    moveEveryBlobOutOfView();
    drawFrame(wire);
    const Pixels before = readBackFrame();
    presentHostFrame(ModuleWindow::window);
    drawFrame(wire);
    EXPECT_LE(worstFadeMiss(before, readBackFrame()).error, kFadeTolerance);
    presentHostFrame(ModuleWindow::window);
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL) << "only the surface is drawn as lines";
}

// ---- The frame-rate counter ----------------------------------------------

struct CounterCase {
    const char* name;
    double framesPerSecond;
    double seconds;  // how long frames come at that rate
    const char* text;
};

TEST(FrameRateCounter, ShowsTheRateOfTheLastSecondOrSo)
{
    const CounterCase cases[] = {
        {"under a second: nothing yet", 100, 0.9, ""},
        {"a second at 100 fps", 100, 1.0, "100.0 FPS"},
        {"a second at 50 fps", 50, 1.0, "50.0 FPS"},
        {"slow frames: the span is as long as they take", 0.5, 2.0, "0.5 FPS"},
        {"fractional rate", 30, 1.0, "30.0 FPS"},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRateCounter counter;
        const int frames = int(std::lround(c.framesPerSecond * c.seconds));
        for (int i = 0; i <= frames; ++i)
            counter.frameShown(1000.0 + i / c.framesPerSecond);
        EXPECT_EQ(counter.text(), c.text);
    }
}

TEST(FrameRateCounter, KeepsItsTextBetweenUpdates)
{
    FrameRateCounter counter;
    for (int i = 0; i <= 60; ++i)
        counter.frameShown(i / 60.0);
    EXPECT_EQ(counter.text(), "60.0 FPS");
    // Slower for half a second: not measured yet, the old text stays.
    for (int i = 1; i <= 10; ++i)
        counter.frameShown(1.0 + i / 20.0);
    EXPECT_EQ(counter.text(), "60.0 FPS");
    for (int i = 11; i <= 20; ++i)
        counter.frameShown(1.0 + i / 20.0);
    EXPECT_EQ(counter.text(), "20.0 FPS");
}

}  // namespace
