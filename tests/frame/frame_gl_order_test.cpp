// The GL calls of one frame, in order, on real Mesa: the kept image goes back
// first and entirely inside its own attribute push, then the blend set-up,
// the fade and the depth switch exactly as the trails need them, the colour
// once the blobs have moved, the surface, and the copy of the finished frame
// last. The GL trace passes every call on to the real GL and keeps it on the
// way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "camera/camera.h"
#include "support/fixture_scene.h"
#include "gl/render_device.h"
#include "metaball/metaball_surface.h"
#include "platform/gl_window.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "support/gl_trace.h"

namespace {

// The calls this test follows: the state changes the trails depend on, the
// primitives that open a quad or the surface, and the copy of the frame.
constexpr GlFunction kFollowed[] = {
    GlFunction::Enable,    GlFunction::Disable,   GlFunction::BlendFunc, GlFunction::Clear,
    GlFunction::PushAttrib, GlFunction::PopAttrib, GlFunction::Color3f,  GlFunction::Color4f,
    GlFunction::Begin,     GlFunction::CopyTexSubImage2D,
};

struct Call {
    std::string name;
    std::vector<double> args;
    Vector3 firstBlobCentre;  // where blob 0 stood when the call was made
};

// Where blob 0 stood at each call the trace kept, in the trace's order.
std::vector<Vector3> centres;

void noteFirstBlobCentre(const GlTraceCall&)
{
    centres.push_back(surface.blobCount ? surface.blobs[0].centre : Vector3());
}

// The followed calls among those the trace kept.
std::vector<Call> followedCalls()
{
    std::vector<Call> followed;
    for (size_t i = 0; i < glTrace.calls.size(); ++i) {
        const GlTraceCall& c = glTrace.calls[i];
        if (std::find(std::begin(kFollowed), std::end(kFollowed), c.function) != std::end(kFollowed))
            followed.push_back({glFunctionName(c.function), {c.args, c.args + c.argCount}, centres.at(i)});
    }
    return followed;
}

}  // namespace

namespace {

constexpr int kWindowWidth = 160;
constexpr int kWindowHeight = 120;
constexpr double kPi = 3.14159265358979323846;
constexpr GLbitfield kFadeAttributes = GL_TEXTURE_BIT | GL_LIGHTING_BIT;

struct Expected {
    const char* name;
    std::vector<double> args;
};

std::string describe(const Call& c)
{
    std::string text = c.name + "(";
    for (size_t i = 0; i < c.args.size(); ++i)
        text += (i ? ", " : "") + std::to_string(c.args[i]);
    return text + ")";
}

class FrameGlOrder : public testing::Test {
protected:
    void SetUp() override
    {
        glTrace.mode = GlTraceMode::PassThrough;
        glTrace.paused = true;
        glTrace.observer = noteFirstBlobCentre;
        windowsDir = writeFixtureScene(2);
        ASSERT_FALSE(windowsDir.empty());
        setenv("MORVA_WINDOWS_DIR", windowsDir.c_str(), 1);
        window = openGlWindow(kWindowWidth, kWindowHeight, "morva frame order test");
        ASSERT_NE(window, nullptr);
        useNewGlContext();
        glViewport(0, 0, kWindowWidth, kWindowHeight);
        camera.setPerspective(90.0f, float(kWindowWidth) / float(kWindowHeight), 1.0f, 15000.0f);
        camera.lookAt(0, 0, -500, 0, 0, 0);
        camera.apply();
        std::srand(7);
        setupScene();
    }
    void TearDown() override
    {
        forgetTrailImage();
        if (window)
            closeGlWindow(window);
        std::filesystem::remove_all(windowsDir);
    }

    std::string windowsDir;
    GlWindow* window = nullptr;
};

TEST_F(FrameGlOrder, KeptImageFadeColourSurfaceThenCapture)
{
    drawFrame();  // the first frame makes the kept image
    swapGlWindow(window);

    animTime = 2 * kPi;  // red at its peak, 0.2
    const Vector3 expectedCentre = blobCentre(blobMotions[0], animTime);
    glTrace.clear();
    centres.clear();
    glTrace.paused = false;
    drawFrame();
    glTrace.paused = true;
    const std::vector<Call> calls = followedCalls();
    ASSERT_FALSE(calls.empty());

    // The kept image: one attribute push, everything it changes, its pop,
    // all before the frame's own first call.
    ASSERT_EQ(calls[0].name, "glPushAttrib");
    size_t at = 1;
    int depth = 1;
    for (; at < calls.size() && depth > 0; ++at) {
        depth += calls[at].name == "glPushAttrib";
        depth -= calls[at].name == "glPopAttrib";
    }
    ASSERT_EQ(depth, 0) << "the kept image's attribute push is never popped";

    std::vector<Expected> frameStart = {
        {"glEnable", {GL_BLEND}},
        {"glBlendFunc", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
        {"glClear", {0}},
        {"glPushAttrib", {kFadeAttributes}},
        {"glDisable", {GL_DEPTH_TEST}},
        {"glDisable", {GL_LIGHTING}},
        {"glDisable", {GL_TEXTURE_2D}},
    };
    // With multitexture the fade switches texturing off on units 1 and 0
    // (the unit selection goes through the entry point, not recorded here).
    if (renderDevice.multitextureAvailable)
        frameStart.push_back({"glDisable", {GL_TEXTURE_2D}});
    frameStart.insert(frameStart.end(), {
        {"glColor4f", {0, 0, 0, 0.1f}},
        {"glBegin", {GL_QUADS}},
        {"glEnable", {GL_DEPTH_TEST}},
        {"glPopAttrib", {}},
        {"glDisable", {GL_DEPTH_TEST}},
        {"glColor3f", {0.2f, 0.04f, 0.132f}},
    });
    for (const Expected& e : frameStart) {
        ASSERT_LT(at, calls.size()) << "the frame ended before " << e.name;
        SCOPED_TRACE(describe(calls[at]));
        EXPECT_EQ(calls[at].name, e.name);
        ASSERT_EQ(calls[at].args.size(), e.args.size());
        for (size_t i = 0; i < e.args.size(); ++i)
            EXPECT_NEAR(calls[at].args[i], e.args[i], 1e-6) << "argument " << i;
        ++at;
    }
    const Call& colour = calls[at - 1];
    EXPECT_EQ(colour.firstBlobCentre.x, expectedCentre.x) << "the blobs move before the colour";
    EXPECT_EQ(colour.firstBlobCentre.y, expectedCentre.y);

    // The surface's shader comes next: its blend switch opens the surface.
    ASSERT_LT(at, calls.size());
    EXPECT_EQ(describe(calls[at]), describe({"glEnable", {GL_BLEND}, {}}));

    // The finished frame is copied last, inside a texture attribute push.
    ASSERT_GE(calls.size(), at + 3);
    const size_t n = calls.size();
    EXPECT_EQ(describe(calls[n - 3]), describe({"glPushAttrib", {GL_TEXTURE_BIT}, {}}));
    EXPECT_EQ(describe(calls[n - 2]),
              describe({"glCopyTexSubImage2D", {GL_TEXTURE_2D, 0, 0, 0, 0, 0, kWindowWidth, kWindowHeight}, {}}));
    EXPECT_EQ(describe(calls[n - 1]), describe({"glPopAttrib", {}, {}}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    swapGlWindow(window);
}

}  // namespace
