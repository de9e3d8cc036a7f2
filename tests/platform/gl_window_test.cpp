/*
 * Opens a small window, clears it to a known colour and reads one pixel back, which needs the
 * context current and the viewport sized once openGlWindow returns.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "platform/gl_window.h"
#include "support/read_back.h"

TEST(GlWindow, ClearsAndReadsBackThroughRealGl)
{
    GlWindow* window = openGlWindow(64, 48, "gl window test");
    ASSERT_NE(window, nullptr);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const Pixels pixel = readBackPixel(10, 10);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    EXPECT_NE(glProcAddress("glActiveTextureARB"), nullptr);
    closeGlWindow(window);
}
