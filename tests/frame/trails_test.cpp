// The trails on real Mesa: a scene drawn for a while, then every blob moved
// out of view, must fade by 0.9 per frame across real buffer swaps, with
// nothing cleared, under both trail schemes: the copy scheme whatever the
// driver does with the back buffer, the kept scheme where the GL keeps it.
// Both give every frame the same pixels.
//
// Sections:
//   Cases, pixels and the view
//   The scene's window and the fixtures
//   Set-up and the shader pool
//   The fade across swaps, under both schemes
//   The kept image
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "camera/camera.h"
#include "support/fixture_scene.h"
#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "gl/trail_image.h"
#include "metaball/metaball_surface.h"
#include "platform/gl_window.h"
#include "resources/resource_set.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "support/frame_fixture.h"
#include "support/read_back.h"

namespace {

// ---- Cases, pixels and the view -----------------------------------------

constexpr int kWarmUpFrames = 40;
constexpr int kFadeFrames = 3;

struct Viewport {
    int x, y, width, height;
};

// Whether the test overwrites the back buffer after each swap, as a driver
// that hands out a fresh or recycled buffer would. Mesa on Xvfb happens to
// keep the buffer, so only the scrambled runs show that the frame keeps its
// own copy.
enum class AfterSwap { AsTheDriverLeavesIt, Scrambled };

struct TrailCase {
    Viewport viewport;
    AfterSwap afterSwap;
    TrailScheme scheme;
};

void PrintTo(const TrailCase& c, std::ostream* out)
{
    *out << trailSchemeName(c.scheme) << " scheme, viewport " << c.viewport.width << "x" << c.viewport.height << " at (" << c.viewport.x
         << ", " << c.viewport.y << "), "
         << (c.afterSwap == AfterSwap::Scrambled ? "back buffer scrambled" : "back buffer as left")
         << " after each swap";
}


// The view of the saver's resize handler, for a viewport of this size.
void viewAs(const Viewport& v)
{
    glViewport(v.x, v.y, v.width, v.height);
    camera.setPerspective(90.0f, float(v.width) / float(v.height), 1.0f, 15000.0f);
    camera.lookAt(0, 0, -500, 0, 0, 0);
    camera.apply();
}

Pixels readBackBuffer(const Viewport& v) { return ::readBackBuffer(v.x, v.y, v.width, v.height); }

void swapAndMaybeScramble(GlWindow* window, AfterSwap afterSwap)
{
    swapGlWindow(window);
    if (afterSwap == AfterSwap::Scrambled) {
        glClearColor(0.7f, 0.2f, 0.9f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

// ---- The scene's window and the fixtures --------------------------------

// The fixture scene by default; the shipped caustics scene when
// MORVA_TRAILS_SCENE=shipped (the tests about the fixture's own pool are then
// left out by the caller's filter).
constexpr int kFixtureShaderCount = 2;

bool shippedSceneUnderTest()
{
    const char* scene = std::getenv("MORVA_TRAILS_SCENE");
    return scene && std::string(scene) == "shipped";
}

// One window and one set-up of the scene for the whole program, as in the
// saver: the resources are loaded and uploaded once.
class SceneWindow : public testing::Environment {
public:
    void SetUp() override
    {
        if (shippedSceneUnderTest()) {
            unsetenv("MORVA_WINDOWS_DIR");  // the built-in one, where the build put the scene
        } else {
            windowsDir = writeFixtureScene(kFixtureShaderCount);
            ASSERT_FALSE(windowsDir.empty());
            setenv("MORVA_WINDOWS_DIR", windowsDir.c_str(), 1);
        }
        window = openGlWindow(kFrameWidth, kFrameHeight, "morva trails test");
        ASSERT_NE(window, nullptr);
        useNewGlContext();
        viewAs({0, 0, kFrameWidth, kFrameHeight});
        std::srand(kFrameSeed);
        setupScene();
        std::copy(std::begin(blobMotions), std::end(blobMotions), drawnMotions);
        blobsAfterSetUp = std::vector<Blob>(surface.blobs, surface.blobs + surface.blobCount);
    }
    void TearDown() override
    {
        forgetTrailImage();
        if (window)
            closeGlWindow(window);
        window = nullptr;
        if (!windowsDir.empty())
            std::filesystem::remove_all(windowsDir);
    }

    std::string windowsDir;
    static GlWindow* window;
    static BlobMotion drawnMotions[kBlobMotionCount];
    static std::vector<Blob> blobsAfterSetUp;
};

GlWindow* SceneWindow::window = nullptr;
BlobMotion SceneWindow::drawnMotions[kBlobMotionCount];
std::vector<Blob> SceneWindow::blobsAfterSetUp;
testing::Environment* const sceneWindow = testing::AddGlobalTestEnvironment(new SceneWindow);

// Every test starts from the scene's own motion and a fresh clock.
class Trails : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(SceneWindow::window, nullptr);
        window = SceneWindow::window;
        std::copy(std::begin(SceneWindow::drawnMotions), std::end(SceneWindow::drawnMotions),
                  blobMotions);
        animTime = 0;
        frameCount = 0;
    }

    GlWindow* window = nullptr;
};

class TrailFade : public Trails, public testing::WithParamInterface<TrailCase> {};

// ---- Set-up and the shader pool -----------------------------------------

TEST_F(Trails, SetUpLoadsUploadsAndShapesTheSurface)
{
    EXPECT_EQ(surface.depth, 5u);
    EXPECT_EQ(surface.isoLevel, 0.5f);
    EXPECT_EQ(surface.bounds.min->x, -1200.0f);
    EXPECT_EQ(surface.bounds.min->z, -1200.0f);
    EXPECT_EQ(surface.bounds.max->y, 1200.0f);
    EXPECT_EQ(surface.blobCount, uint32_t(kBlobMotionCount));
    ASSERT_EQ(SceneWindow::blobsAfterSetUp.size(), size_t(kBlobMotionCount));
    for (const Blob& blob : SceneWindow::blobsAfterSetUp) {
        EXPECT_EQ(blob.radius, 400.0f);
        EXPECT_EQ(blob.centre.x, 0.0f);
    }
    for (const BlobMotion& m : SceneWindow::drawnMotions) {
        EXPECT_GE(m.radius, 150.0f);
        EXPECT_LT(m.radius, 500.0f);
    }
    EXPECT_TRUE(renderDevice.multitextureAvailable) << "looked up before the upload";
    ASSERT_EQ(resources.textures.count, 1u);
    EXPECT_NE(resources.textures.records[0].glName, 0u);
    EXPECT_EQ(resources.shaders.count, uint32_t(kFixtureShaderCount));
}

// The fixture's pool holds two shaders: the frame cycles through them.
TEST_F(Trails, SmallPoolCyclesThroughItsShaders)
{
    struct {
        uint32_t frame, shader;
    } const cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {62, 1}, {63, 1}, {64, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        frameCount = c.frame;
        drawFrame();
        EXPECT_EQ(surface.shader, &resources.shaders.items[c.shader]);
        EXPECT_EQ(frameCount, c.frame + 1);
    }
    swapGlWindow(window);
}

// ---- The fade across swaps, under both schemes --------------------------

TEST_P(TrailFade, EveryPixelFallsByATenthPerFrameAcrossSwaps)
{
    const Viewport v = GetParam().viewport;
    const AfterSwap afterSwap = GetParam().afterSwap;
    useTrailScheme(GetParam().scheme);
    viewAs(v);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        drawFrame();
        swapAndMaybeScramble(window, afterSwap);
    }
    drawFrame();
    Pixels before = readBackBuffer(v);
    ASSERT_GT(litFraction(before, 64), 0.02) << "the scene should light a good part of the view";
    swapAndMaybeScramble(window, afterSwap);

    moveEveryBlobOutOfView();
    for (int frame = 1; frame <= kFadeFrames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " after the blobs left");
        drawFrame();
        const Pixels after = readBackBuffer(v);
        const FadeMiss worst = worstFadeMiss(before, after);
        EXPECT_LE(worst.error, kFadeTolerance)
            << "pixel " << worst.at / 4 << " channel " << worst.at % 4 << ": "
            << int(before[worst.at]) << " became " << int(after[worst.at]);
        EXPECT_GT(litFraction(after, 40), 0.01) << "the image fades, it is not cleared";
        before = after;
        swapAndMaybeScramble(window, afterSwap);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    useTrailScheme(TrailScheme::Copy);
}

// The full window, and a smaller viewport away from the corner whose size
// is not a power of two: the kept image follows the viewport. A scrambled
// back buffer is what the kept scheme is never chosen for.
INSTANTIATE_TEST_SUITE_P(
    Viewports, TrailFade,
    testing::Values(
        TrailCase{{0, 0, kFrameWidth, kFrameHeight}, AfterSwap::AsTheDriverLeavesIt, TrailScheme::Copy},
        TrailCase{{0, 0, kFrameWidth, kFrameHeight}, AfterSwap::Scrambled, TrailScheme::Copy},
        TrailCase{{20, 10, 200, 150}, AfterSwap::Scrambled, TrailScheme::Copy},
        TrailCase{{0, 0, kFrameWidth, kFrameHeight}, AfterSwap::AsTheDriverLeavesIt, TrailScheme::Kept},
        TrailCase{{20, 10, 200, 150}, AfterSwap::AsTheDriverLeavesIt, TrailScheme::Kept}),
    [](const testing::TestParamInfo<TrailCase>& info) {
        const TrailCase& c = info.param;
        return std::string(trailSchemeName(c.scheme)) + "_" + std::to_string(c.viewport.width) +
               "x" + std::to_string(c.viewport.height) +
               (c.afterSwap == AfterSwap::Scrambled ? "_Scrambled" : "_AsLeft");
    });

// The same frames from the same start under each scheme: the same pixels,
// frame after frame, including the black a new viewport starts from. The
// window's GL keeps its back buffer here (the kept scheme relies on it).
TEST_F(Trails, EveryFrameIsTheSameUnderBothSchemes)
{
    if (!glWindowKeepsBackBuffer(window))
        GTEST_SKIP() << "this GL does not guarantee the back buffer across swaps";
    const Viewport v{20, 10, 200, 150};
    constexpr int kFrames = 30;
    constexpr int kCompared[] = {1, 2, 15, kFrames};
    const auto drawFrames = [&](TrailScheme scheme) {
        std::copy(std::begin(SceneWindow::drawnMotions), std::end(SceneWindow::drawnMotions),
                  blobMotions);
        animTime = 0;
        frameCount = 0;
        // Through the other scheme and back: the viewport starts from black.
        useTrailScheme(scheme == TrailScheme::Copy ? TrailScheme::Kept : TrailScheme::Copy);
        useTrailScheme(scheme);
        viewAs(v);
        swapAndMaybeScramble(window, AfterSwap::Scrambled);  // old pixels everywhere
        swapAndMaybeScramble(window, AfterSwap::Scrambled);
        std::vector<Pixels> shown;
        for (int frame = 1; frame <= kFrames; ++frame) {
            drawFrame();
            if (std::find(std::begin(kCompared), std::end(kCompared), frame) != std::end(kCompared))
                shown.push_back(readBackBuffer(v));
            swapGlWindow(window);
        }
        return shown;
    };
    const std::vector<Pixels> copied = drawFrames(TrailScheme::Copy);
    const std::vector<Pixels> kept = drawFrames(TrailScheme::Kept);
    useTrailScheme(TrailScheme::Copy);
    ASSERT_EQ(copied.size(), kept.size());
    EXPECT_GT(litFraction(copied.back(), 64), 0.02) << "the scene should light a good part of the view";
    for (size_t i = 0; i < copied.size(); ++i) {
        size_t differing = 0;
        for (size_t p = 0; p < copied[i].size(); ++p)
            differing += (p % 4 != 3) && copied[i][p] != kept[i][p];
        EXPECT_EQ(differing, 0u) << "frame " << kCompared[i];
    }
}

// ---- The kept image -----------------------------------------------------

struct TextureState {
    GLint activeUnit = 0;
    GLint binding[2] = {};
    GLboolean enabled[2] = {};
    GLint envMode = 0;
    GLint matrixMode = 0;
    GLfloat modelview[16] = {};
    GLfloat projection[16] = {};
    GLboolean blend = GL_FALSE;
    GLint blendSrc = 0, blendDst = 0;
    GLfloat colour[4] = {};
};

TextureState readState()
{
    TextureState s;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &s.activeUnit);
    for (int unit = 0; unit < 2; ++unit) {
        renderDevice.activeTexture(GLenum(GL_TEXTURE0_ARB + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding[unit]);
        s.enabled[unit] = glIsEnabled(GL_TEXTURE_2D);
    }
    renderDevice.activeTexture(GLenum(GL_TEXTURE0_ARB));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
    renderDevice.activeTexture(GLenum(s.activeUnit));
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    return s;
}

void expectSameState(const TextureState& a, const TextureState& b)
{
    EXPECT_EQ(a.activeUnit, b.activeUnit);
    for (int unit = 0; unit < 2; ++unit) {
        EXPECT_EQ(a.binding[unit], b.binding[unit]) << "unit " << unit;
        EXPECT_EQ(a.enabled[unit], b.enabled[unit]) << "unit " << unit;
    }
    EXPECT_EQ(a.envMode, b.envMode);
    EXPECT_EQ(a.matrixMode, b.matrixMode);
    EXPECT_TRUE(std::equal(a.modelview, a.modelview + 16, b.modelview));
    EXPECT_TRUE(std::equal(a.projection, a.projection + 16, b.projection));
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.blendSrc, b.blendSrc);
    EXPECT_EQ(a.blendDst, b.blendDst);
    EXPECT_TRUE(std::equal(a.colour, a.colour + 4, b.colour));
}

// The shader state cache skips binds and enables it thinks are done; the
// kept image must leave exactly the state it found, on both units.
TEST_F(Trails, KeptImageLeavesTheShaderStateAsItFoundIt)
{
    ASSERT_TRUE(renderDevice.multitextureAvailable);
    drawFrame();  // the scene's shader is now applied and cached
    EXPECT_EQ(readState().binding[0], glStateRecord().boundTexture[0]);
    EXPECT_EQ(bool(readState().enabled[0]), (glStateRecord().enabledUnits & 1) != 0);

    // A second unit with texturing on, as a multitexture layer leaves it.
    GLuint second = 0;
    glGenTextures(1, &second);
    renderDevice.activeTexture(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, second);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    renderDevice.activeTexture(GL_TEXTURE0_ARB);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);

    TrailImage image;
    const TextureState before = readState();
    image.restore();
    EXPECT_TRUE(image.available());
    expectSameState(before, readState());
    image.capture();
    expectSameState(before, readState());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    renderDevice.activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    renderDevice.activeTexture(GL_TEXTURE0_ARB);
    glDeleteTextures(1, &second);
    swapGlWindow(window);
}

// What the kept image puts back is exactly what was captured, even with a
// second unit left enabled with another texture on it.
TEST_F(Trails, KeptImageComesBackPixelForPixel)
{
    const Viewport v{0, 0, kFrameWidth, kFrameHeight};
    viewAs(v);
    for (int i = 0; i < 10; ++i) {
        drawFrame();
        swapGlWindow(window);
    }
    TrailImage image;
    image.restore();  // sizes itself; starts black
    EXPECT_EQ(litFraction(readBackBuffer(v), 1), 0.0) << "a new kept image is black";
    drawFrame();
    const Pixels drawn = readBackBuffer(v);
    image.capture();
    swapGlWindow(window);
    glClearColor(0.3f, 0.6f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);  // whatever the driver hands out next
    renderDevice.activeTexture(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);  // bound to the scene's texture or none
    renderDevice.activeTexture(GL_TEXTURE0_ARB);
    image.restore();
    const Pixels restored = readBackBuffer(v);
    renderDevice.activeTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    renderDevice.activeTexture(GL_TEXTURE0_ARB);
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        differing += drawn[i] != restored[i];
    EXPECT_EQ(differing, 0u);
    swapGlWindow(window);
}

}  // namespace
