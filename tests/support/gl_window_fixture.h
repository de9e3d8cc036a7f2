// The fixture of tests that draw on real Mesa in a GL window of their own
// (platform/gl_window.h): the window is opened, its context current and no
// GL error pending before each test, and closed after it. Header-only; the
// program links morva_platform.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "platform/gl_window.h"

class GlWindowTest : public ::testing::Test {
protected:
    GlWindowTest(int width, int height, const char* title) : width_(width), height_(height), title_(title) {}

    void SetUp() override
    {
        window = openGlWindow(width_, height_, title_);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    void TearDown() override
    {
        if (window != nullptr)
            closeGlWindow(window);
    }

    GlWindow* window = nullptr;

private:
    int width_;
    int height_;
    const char* title_;
};
