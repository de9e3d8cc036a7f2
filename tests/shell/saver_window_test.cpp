// The saver's window on a real X server ($DISPLAY, 1024x768), in process:
// what openWindow, coverScreen and closeWindow leave behind in the platform
// layer and in GL.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "platform/gl_context.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/saver_core.h"
#include "hosts/x11/window.h"
#include "support/environment.h"
#include "support/window_class.h"

namespace {

// The cursor's display count, unchanged.
int cursorCount()
{
    showCursor(true);
    return showCursor(false);
}

struct GlView {
    GLint viewport[4] = {};
    GLfloat projection[16] = {};
    GLfloat modelview[16] = {};
};

GlView currentView()
{
    GlView view;
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, view.projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, view.modelview);
    return view;
}

void expectViewFor(const GlView& view, int width, int height)
{
    EXPECT_EQ(view.viewport[0], 0);
    EXPECT_EQ(view.viewport[1], 0);
    EXPECT_EQ(view.viewport[2], width);
    EXPECT_EQ(view.viewport[3], height);
    // GL's column-major arrays: x and y scale of the projection, whose ratio
    // is the aspect, and the view's translation of the origin.
    EXPECT_NEAR(view.projection[5] / view.projection[0], float(width) / float(height), 1e-5f);
    EXPECT_NEAR(view.projection[5], std::atan(45.0f), 1e-5f);
    EXPECT_FLOAT_EQ(view.modelview[12], 0.0f);
    EXPECT_FLOAT_EQ(view.modelview[13], 0.0f);
    EXPECT_FLOAT_EQ(view.modelview[14], -500.0f) << "the origin 500 units ahead of the eye";
}

// Messages are only recorded, so a failing case cannot wait for a click.
class SaverWindow : public testing::Test {
protected:
    ScopedEnvironment dialogsOff_{"MORVA_MESSAGEBOX", "stderr"};
};

TEST_F(SaverWindow, OpensSizedCoversTheScreenAndIsReleasedWhole)
{
    const int cursorAtStart = cursorCount();
    ASSERT_TRUE(openWindow("saver window test", 320, 240, 32));
    ASSERT_TRUE(isWindow(saverWindowState.window));
    EXPECT_EQ(windowLong(saverWindowState.window, GWL_STYLE),
              static_cast<int32_t>(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_EQ(windowLong(saverWindowState.window, GWL_EXSTYLE),
              static_cast<int32_t>(WS_EX_APPWINDOW));
    EXPECT_TRUE(screenSaverRunning());
    EXPECT_EQ(cursorCount(), cursorAtStart - 1);
    EXPECT_EQ(saverView.windowWidth, 320u);
    EXPECT_EQ(saverView.windowHeight, 240u);
    ASSERT_NE(saverWindowState.renderingContext, nullptr);
    expectViewFor(currentView(), 320, 240);

    // The resize it causes reaches the view before coverScreen returns.
    coverScreen(saverWindowState.window);
    EXPECT_EQ(saverView.windowWidth, 1024u) << "1024 + border 1 - 1";
    EXPECT_EQ(saverView.windowHeight, 767u) << "768 + border 1 - 2";
    expectViewFor(currentView(), 1024, 767);
    EXPECT_TRUE(windowLong(saverWindowState.window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(windowLong(saverWindowState.window, GWL_STYLE) & WS_DLGFRAME, 0);
    EXPECT_EQ(cursorCount(), cursorAtStart - 2) << "hidden once more";
    EXPECT_TRUE(swapBuffers(saverWindowState.deviceContext));

    const WindowHandle closed = saverWindowState.window;
    testing::internal::CaptureStderr();
    closeWindow();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no shutdown error";
    EXPECT_FALSE(isWindow(closed));
    EXPECT_EQ(saverWindowState.window, nullptr);
    EXPECT_EQ(saverWindowState.deviceContext, nullptr);
    EXPECT_EQ(saverWindowState.renderingContext, nullptr);
    EXPECT_FALSE(screenSaverRunning());
    EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "no context is current any more";
    // The class is free for the next run.
    ASSERT_TRUE(registerWindowClass(testWindowClass("OpenGL")));
    EXPECT_TRUE(unregisterWindowClass("OpenGL", moduleHandle()));
}

TEST_F(SaverWindow, ClosingTwiceReportsOnlyTheClassThatIsNoLongerThere)
{
    ASSERT_TRUE(openWindow("saver window test", 320, 240, 32));
    closeWindow();
    // Nothing is left but the class step, which now fails and says so; the
    // shutdown goes on to clear the flag.
    testing::internal::CaptureStderr();
    closeWindow();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SHUTDOWN ERROR: Could Not Unregister Class.\n");
    EXPECT_FALSE(screenSaverRunning());
}

}  // namespace
