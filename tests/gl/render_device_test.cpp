// The render device: its limits before any context, the GL error report's
// lines, and on real Mesa the fade overlay's effect on the frame buffer and
// the multitexture entry point taken from the driver. The fade's exact call
// sequence is render_device_calls_test.cpp's.
//
// Sections:
//   Limits
//   The GL error report
//   The fade overlay and the multitexture entry point
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl/render_device.h"
#include "platform/gl_window.h"
#include "support/gl_window_fixture.h"
#include "support/read_back.h"

namespace {

// ---- Limits --------------------------------------------------------------

TEST(RenderDeviceLimits, StartAt512WithoutMultitexture)
{
    // This reads the global device as static initialisation left it, so the values hold only while
    // nothing earlier in the process has set these fields.
    EXPECT_EQ(renderDevice.maxTextureWidth, 512u);
    EXPECT_EQ(renderDevice.maxTextureHeight, 512u);
    EXPECT_EQ(renderDevice.multitextureAvailable, 0);
    EXPECT_EQ(renderDevice.activeTexture, nullptr);
}

// ---- The GL error report -------------------------------------------------

TEST(GlErrorReport, WritesTheCodeAndItsText)
{
    // The known codes run from 1280 to 1285, and 1286 is the first past them. The largest value
    // must print unsigned, as 4294967295 and not -1.
    const struct {
        GLenum code;
        const char* line;
    } cases[] = {
        {GL_INVALID_ENUM, "OpenGL error code 1280 : GLenum argument out of range.\n"},
        {GL_INVALID_VALUE, "OpenGL error code 1281 : numeric argument out of range.\n"},
        {GL_INVALID_OPERATION, "OpenGL error code 1282 : operation illegal in current state.\n"},
        {GL_STACK_OVERFLOW, "OpenGL error code 1283 : command would cause a stack overflow.\n"},
        {GL_STACK_UNDERFLOW, "OpenGL error code 1284 : command would cause a stack underflow.\n"},
        {GL_OUT_OF_MEMORY, "OpenGL error code 1285 : not enough memory left to execute command.\n"},
        {0x0506, "OpenGL error code 1286 : unknown error.\n"},
        {0xFFFFFFFFu, "OpenGL error code 4294967295 : unknown error.\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        renderDevice.reportGlError(c.code);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// ---- The fade overlay and the multitexture entry point -------------------

// A 64 x 64 window (gl_window_fixture.h).
class RenderDeviceGl : public GlWindowTest {
protected:
    RenderDeviceGl() : GlWindowTest(64, 64, "render device test") {}
};

TEST_F(RenderDeviceGl, FadeScreenDarkensByAlphaAndRestoresState)
{
    // Black at alpha 0.1 leaves nine tenths of this colour: 200 becomes 180 and 100 becomes 90.
    glClearColor(200 / 255.0f, 100 / 255.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Neither matrix is left at identity, so a missing push or pop shows in the comparison below.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 10, 0, 10, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // With a black source this blend gives the destination times (1 - alpha). The fade's call
    // sequence sets no blending itself, so the caller has to.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat projectionBefore[16], modelviewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);

    renderDevice.fadeScreen(0.1f, 0);
    // Opposite corners show that the quad covers the whole window despite the glOrtho projection
    // set above.
    for (const Pixels& pixel : {readBackPixel(0, 0), readBackPixel(63, 63)}) {
        EXPECT_NEAR(pixel[0], 180, 1);
        EXPECT_NEAR(pixel[1], 90, 1);
        EXPECT_EQ(pixel[2], 0);
    }

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat projectionAfter[16], modelviewAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projectionAfter[i], projectionBefore[i]);
        EXPECT_EQ(modelviewAfter[i], modelviewBefore[i]);
    }
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The clear brings back 200 and 100, and alpha 0.5 halves them. Fading the earlier 180 without
    // a clear would give 90, outside the tolerance.
    renderDevice.fadeScreen(0.5f, GL_COLOR_BUFFER_BIT);  // cleared first, then faded
    const Pixels pixel = readBackPixel(10, 10);
    EXPECT_NEAR(pixel[0], 100, 1);
    EXPECT_NEAR(pixel[1], 50, 1);
}

void* noEntryPoints(const char*) { return nullptr; }

TEST_F(RenderDeviceGl, MultitextureEntryPointComesFromTheDriver)
{
    RenderDevice device;
    // The same driver passes the load below, so this failure comes from the null lookup alone: a
    // listed extension is not enough, and both fields stay unset.
    EXPECT_FALSE(device.loadMultitexture(noEntryPoints));
    EXPECT_EQ(device.multitextureAvailable, 0);
    EXPECT_EQ(device.activeTexture, nullptr);

    ASSERT_TRUE(device.loadMultitexture(glProcAddress));
    EXPECT_EQ(device.multitextureAvailable, 1);
    ASSERT_NE(device.activeTexture, nullptr);
    // Calling through the pointer and then asking GL for the active unit shows that the call
    // reaches the current context.
    device.activeTexture(GL_TEXTURE1_ARB);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    // Unit 0 is GL's initial active unit, so the context is left as it was found.
    device.activeTexture(GL_TEXTURE0_ARB);
}

}  // namespace
