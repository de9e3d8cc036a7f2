// The GL state cache changes no pixel: the same frames, drawn on real Mesa
// with the cache skipping what it knows is sent, with every apply forced to
// send everything, and with the cache in a new context whose scene was only
// uploaded again, read back the same, frame after frame. The last run is
// what the reset after a new context is for: without it the layers would
// take their texture set-ups for sent, and the scene's texture names and the
// trail image would be the old context's.
//
// The scenes are pools whose layers agree on the state they share (a texture
// object's filters, a unit's environment): where two layers disagree, the
// cache leaves the state of the layer that was set up last, by design, and
// the forced full apply shows the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "camera/camera.h"
#include "support/fixture_scene.h"
#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "platform/gl_window.h"
#include "resources/resource_set.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "support/read_back.h"

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr unsigned kSeed = 99;


// Every kind of layer, each texture with one set of parameters and unit 0
// always modulating: texturing on one unit, on two, on none; a colour layer
// before a shader without one; blending by alpha and additive.
constexpr char kMixedTextures[] = "2\n###morva!_data###/glow.bmp\n###morva!_data###/glow.bmp mipmap\n";
constexpr char kMixedShaders[] =
    "one_unit\n{\ntexture: 0, linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n"
    "blend: one, one\ncolor: <0.6, 0.5, 0.4, 1>\n}\n"
    "two_units\n{\nmultitexture: 2, 0, linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>, "
    "1, linear_mipmap_linear, linear, repeat, repeat, blend, <0.2, 0.6, 1, 1>\nblend: one, one\n}\n"
    "untextured\n{\ncolor: <0.3, 0.1, 0.05, 1>\nblend: one, one\n}\n"
    "bare\n{\nblend: src_alpha, one\n}\n"
    "mipmapped\n{\ntexture: 1, linear_mipmap_linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n"
    "blend: one, one\n}\n";
// Two passes through the mixed pool, each shader shown for two frames: the
// second pass meets every layer configured.
constexpr int kMixedFrames = 24;
// Past the 64-frame cycle of the 32 caustics shaders.
constexpr int kShippedFrames = 72;

struct SceneCase {
    const char* name;
    bool shipped;  // the shipped caustics scene; else the mixed pool
    int frames;
};

struct DrawRun {
    const char* what;
    bool caching;
    bool setUpAgain;  // the whole scene set up; else only uploaded again
};

constexpr DrawRun kRuns[] = {
    {"cached", true, true},
    {"every apply sending everything", false, true},
    {"cached, in a new context with the scene only uploaded again", true, false},
};

bool writeFile(const std::string& path, const char* text)
{
    std::ofstream out(path);
    out << text;
    return bool(out);
}

Pixels readBack() { return readBackBuffer(0, 0, kWidth, kHeight); }

size_t litPixels(const Pixels& pixels) { return litPixelCount(pixels, 32); }

// Every window of the program stays open to its end: the X server resets
// when its last client leaves, and a window opened during the reset fails.
class OpenWindows : public testing::Environment {
public:
    void TearDown() override
    {
        for (GlWindow* window : windows)
            closeGlWindow(window);
        windows.clear();
    }
    static std::vector<GlWindow*> windows;
};
std::vector<GlWindow*> OpenWindows::windows;
testing::Environment* const openWindows = testing::AddGlobalTestEnvironment(new OpenWindows);

class StateCaching : public testing::TestWithParam<SceneCase> {
protected:
    void SetUp() override
    {
        cachingAsSet = glStateCaching();
        if (GetParam().shipped) {
            unsetenv("MORVA_WINDOWS_DIR");  // the built-in one, where the build put the scene
            return;
        }
        windowsDir = writeFixtureScene(1);
        ASSERT_FALSE(windowsDir.empty());
        const std::string data = windowsDir + "/###morva!_data###/";
        ASSERT_TRUE(writeFile(data + "textures.txt", kMixedTextures));
        ASSERT_TRUE(writeFile(data + "shaders.txt", kMixedShaders));
        setenv("MORVA_WINDOWS_DIR", windowsDir.c_str(), 1);
    }
    void TearDown() override
    {
        forgetTrailImage();
        setGlStateCaching(cachingAsSet);
        if (!windowsDir.empty())
            std::filesystem::remove_all(windowsDir);
    }

    // Every frame of one run, each from the same start, in a window of its own.
    std::vector<Pixels> draw(const DrawRun& run)
    {
        std::vector<Pixels> frames;
        GlWindow* window = openGlWindow(kWidth, kHeight, "morva state caching test");
        if (window == nullptr)
            return frames;
        OpenWindows::windows.push_back(window);
        useNewGlContext();
        setGlStateCaching(run.caching);
        glViewport(0, 0, kWidth, kHeight);
        camera.setPerspective(90.0f, float(kWidth) / float(kHeight), 1.0f, 15000.0f);
        camera.lookAt(0, 0, -500, 0, 0, 0);
        camera.apply();
        if (run.setUpAgain) {
            // A pool file's shaders are added to those already in the pool:
            // start from none, as the saver's one set-up does, or the frames
            // would pick an earlier scene's shaders, whose layers share this
            // scene's textures with other filters.
            resources.shaders.resize(0);
            std::srand(kSeed);
            setupScene();
        } else {
            resources.upload();
        }
        animTime = 0;
        frameCount = 0;
        for (int i = 0; i < GetParam().frames; ++i) {
            drawFrame();
            frames.push_back(readBack());
            swapGlWindow(window);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << run.what;
        return frames;
    }

    std::string windowsDir;
    bool cachingAsSet = true;
};

TEST_P(StateCaching, EveryRunGivesTheSamePixelsFrameByFrame)
{
    std::vector<Pixels> first;
    for (const DrawRun& run : kRuns) {
        SCOPED_TRACE(run.what);
        const std::vector<Pixels> frames = draw(run);
        ASSERT_EQ(frames.size(), size_t(GetParam().frames)) << "no GL window";
        if (first.empty()) {
            first = frames;
            ASSERT_GT(litPixels(first.back()), first.back().size() / 4 / 20)
                << "the surface hardly shows: the comparison would prove little";
            continue;
        }
        for (size_t f = 0; f < frames.size(); ++f)
            ASSERT_TRUE(frames[f] == first[f]) << "frame " << f << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, StateCaching,
                         testing::Values(SceneCase{"mixed_layers", false, kMixedFrames},
                                         SceneCase{"shipped_caustics", true, kShippedFrames}),
                         [](const testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

// Read once, on first use: "0" turns the skipping off, anything else leaves
// it on. The suite runs this once as it is and once with the setting at 0.
TEST(StateCachingSetting, FollowsTheEnvironment)
{
    const char* value = std::getenv(kGlStateCacheSetting);
    EXPECT_EQ(glStateCaching(), !(value != nullptr && std::string(value) == "0"));
}

}  // namespace
