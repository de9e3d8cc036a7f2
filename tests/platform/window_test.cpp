// The platform layer on a real X server ($DISPLAY, 1024x768): windows and
// the messages they send, GL through a chosen pixel format, X input turned
// into Win32-packed messages, screen metrics, the screen-saver flag and the
// message-box dialog.
//
// Sections:
//   The recording procedure and the window fixture
//   Windows and the messages they send
//   Pixel formats and GL
//   X input
//   Screen metrics and the screen-saver flag
//   The message-box dialog
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gl_context.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/commands.h"
#include "support/environment.h"
#include "support/read_back.h"
#include "support/processes.h"
#include "support/server_saver_settings.h"
#include "support/window_class.h"

namespace {

using namespace std::chrono_literals;

// ---- The recording procedure and the window fixture ---------------------

// What the saver asks of a pixel format: a double-buffered 32-bit RGBA
// window that GL draws in.
PixelFormatDescriptor doubleBufferedRgbaRequest()
{
    PixelFormatDescriptor request;
    request.size = sizeof request;
    request.version = 1;
    request.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.pixelType = PFD_TYPE_RGBA;
    request.colorBits = 32;
    return request;
}

struct Received {
    uint32_t message;
    WParam wParam;
    LParam lParam;
};
std::vector<Received> received;

LResult recordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    received.push_back({message, wParam, lParam});
    return defaultWindowProcedure(window, message, wParam, lParam);
}

const Received* find(uint32_t message)
{
    for (const Received& r : received)
        if (r.message == message)
            return &r;
    return nullptr;
}

class PlatformWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        received.clear();
        WindowClass windowClass = testWindowClass("platform test", recordingProcedure);
        windowClass.style = CS_OWNDC;
        ASSERT_TRUE(registerWindowClass(windowClass));
    }
    void TearDown() override
    {
        if (isWindow(window))
            destroyWindow(window);
        unregisterWindowClass("platform test", moduleHandle());
        Message message;
        while (peekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    WindowHandle open(int32_t width, int32_t height)
    {
        window = createWindow(WS_EX_APPWINDOW, "platform test", "platform test window",
                              WS_POPUP, 0, 0, width, height, nullptr, moduleHandle());
        return window;
    }

    // Polls (dispatching) until the procedure has seen the message.
    const Received* waitFor(uint32_t wanted, std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            Message message;
            while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
                dispatchMessage(message);
            if (const Received* r = find(wanted))
                return r;
            std::this_thread::sleep_for(10ms);
        }
        return nullptr;
    }

    WindowHandle window = nullptr;
};

// ---- Windows and the messages they send ---------------------------------

TEST_F(PlatformWindowTest, ShowingAndPlacingSendSizesToTheProcedureBeforeReturning)
{
    ASSERT_NE(open(320, 240), nullptr);
    EXPECT_TRUE(received.empty()) << "nothing is sent before the window is shown";

    EXPECT_FALSE(showWindow(window, SW_SHOW)) << "it was hidden";
    const Received* size = find(WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->lParam, packLParam(320, 240));
    const Received* activate = find(WM_ACTIVATE);
    ASSERT_NE(activate, nullptr);
    EXPECT_EQ(lowWord(activate->wParam), WA_ACTIVE);
    EXPECT_EQ(highWord(activate->wParam), 0u);

    received.clear();
    ASSERT_TRUE(setWindowPosition(window, WINDOW_TOPMOST, 0, 0, 1024, 767, 0));
    size = find(WM_SIZE);
    ASSERT_NE(size, nullptr) << "sent from inside setWindowPosition";
    EXPECT_EQ(size->lParam, packLParam(1024, 767));
    EXPECT_TRUE(windowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The server's own geometry agrees.
    const std::string info = commandOutput("xwininfo -name 'platform test window'");
    EXPECT_NE(info.find("Width: 1024"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 767"), std::string::npos) << info;

    // The same size again sends nothing.
    received.clear();
    setWindowPosition(window, WINDOW_TOPMOST, 0, 0, 1024, 767, 0);
    waitFor(WM_NULL, 300ms);
    EXPECT_EQ(find(WM_SIZE), nullptr);
}

TEST_F(PlatformWindowTest, AClassOutlivesItsWindowsAndADestroyedWindowLeavesNothingQueued)
{
    ASSERT_NE(open(100, 100), nullptr);
    EXPECT_FALSE(unregisterWindowClass("platform test", moduleHandle())) << "a window uses it";
    ASSERT_TRUE(postMessage(window, WM_NULL, 7, 0));
    ASSERT_TRUE(destroyWindow(window));
    EXPECT_NE(find(WM_DESTROY), nullptr);
    EXPECT_FALSE(isWindow(window));
    EXPECT_FALSE(destroyWindow(window)) << "already gone";
    Message message;
    EXPECT_FALSE(peekMessage(message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(unregisterWindowClass("platform test", moduleHandle()));
    ASSERT_TRUE(registerWindowClass(testWindowClass("platform test", recordingProcedure)));
}

// ---- Pixel formats and GL -----------------------------------------------

TEST_F(PlatformWindowTest, TheChosenFormatIsDoubleBufferedRgbaAndItsContextDrawsIntoTheWindow)
{
    ASSERT_NE(open(64, 48), nullptr);
    DeviceContext* context = acquireDeviceContext(window);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(acquireDeviceContext(window), context) << "a window has one device context";
    EXPECT_EQ(createGlContext(context), nullptr) << "no pixel format yet";

    const PixelFormatDescriptor request = doubleBufferedRgbaRequest();
    const int format = choosePixelFormat(context, request);
    ASSERT_GT(format, 0);
    PixelFormatDescriptor chosen;
    ASSERT_GE(describePixelFormat(context, format, &chosen), format);
    const uint32_t wanted = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    EXPECT_EQ(chosen.flags & wanted, wanted);
    EXPECT_EQ(chosen.pixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(chosen.colorBits, 24) << "the display's depth is the nearest to 32";
    EXPECT_EQ(chosen.layerType, PFD_MAIN_PLANE);

    ASSERT_TRUE(setPixelFormat(context, format, request));
    EXPECT_TRUE(setPixelFormat(context, format, request)) << "the same format again";
    const int count = describePixelFormat(context, 1, nullptr);
    const int other = format == 1 ? 2 : 1;
    if (count > 1) {
        EXPECT_FALSE(setPixelFormat(context, other, request)) << "a format is set only once";
    }

    RenderContext* gl = createGlContext(context);
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(makeGlContextCurrent(context, gl));
    showWindow(window, SW_SHOW);

    glViewport(0, 0, 64, 48);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const Pixels pixel = readBackPixel(32, 24);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    ASSERT_TRUE(swapBuffers(context));
    glFinish();
    // What the server shows in the window (at the screen's origin) after
    // the swap.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (shown != "#00FF00" && std::chrono::steady_clock::now() < deadline)
        shown = screenColour(32, 24);
    EXPECT_EQ(shown, "#00FF00");
    EXPECT_NE(glProcAddress("glActiveTextureARB"), nullptr);

    // Deleting the current context releases it first.
    EXPECT_TRUE(deleteGlContext(gl));
    EXPECT_FALSE(deleteGlContext(gl));
    EXPECT_TRUE(makeGlContextCurrent(nullptr, nullptr));
    EXPECT_TRUE(releaseDeviceContext(window, context));
}

// Mesa lists GLX_OML_swap_method and offers, beside the visual the request
// picks, a twin alike in every attribute that swaps by copy: the choice takes
// the twin, and the back buffer then keeps each frame across the swap.
TEST_F(PlatformWindowTest, TheChosenFormatSwapsByCopyAndKeepsTheBackBuffer)
{
    ASSERT_NE(open(64, 48), nullptr);
    DeviceContext* context = acquireDeviceContext(window);
    ASSERT_NE(context, nullptr);
    const PixelFormatDescriptor request = doubleBufferedRgbaRequest();
    const int format = choosePixelFormat(context, request);
    ASSERT_GT(format, 0);
    ASSERT_TRUE(setPixelFormat(context, format, request));
    RenderContext* gl = createGlContext(context);
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(makeGlContextCurrent(context, gl));
    showWindow(window, SW_SHOW);

    EXPECT_TRUE(probeBackBufferKept(context));
    glViewport(0, 0, 64, 48);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int swap = 0; swap < 3; ++swap) {
        ASSERT_TRUE(swapBuffers(context));
        const Pixels pixel = readBackPixel(10, 10);
        EXPECT_EQ(pixel[0], 255) << "after swap " << swap;
        EXPECT_EQ(pixel[1], 0) << "after swap " << swap;
    }
    EXPECT_TRUE(deleteGlContext(gl));
    EXPECT_TRUE(releaseDeviceContext(window, context));
}

// ---- X input ------------------------------------------------------------

// Polls until a message of the number arrives; copies it out.
bool nextQueued(uint32_t wanted, Message& found, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        Message message;
        while (peekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == wanted) {
                found = message;
                return true;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST_F(PlatformWindowTest, XInputArrivesAsQueuedMessagesPackedTheWin32Way)
{
    ASSERT_NE(open(1024, 768), nullptr);
    showWindow(window, SW_SHOW);
    setFocus(window);
    Message message;

    xdotool("key Escape");
    ASSERT_TRUE(nextQueued(WM_KEYDOWN, message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.wParam, VK_ESCAPE);
    EXPECT_EQ(message.lParam & 0xFFFF, 1) << "repeat count";
    EXPECT_EQ((message.lParam >> 30) & 3, 0) << "was up, is down";
    ASSERT_TRUE(nextQueued(WM_KEYUP, message));
    EXPECT_EQ(message.wParam, VK_ESCAPE);
    EXPECT_EQ((message.lParam >> 30) & 3, 3) << "was down, is up";

    xdotool("key alt+a");
    ASSERT_TRUE(nextQueued(WM_SYSKEYDOWN, message));
    EXPECT_EQ(message.wParam, VK_MENU);
    ASSERT_TRUE(nextQueued(WM_SYSKEYDOWN, message));
    EXPECT_EQ(message.wParam, 'A') << "a key pressed with Alt is a system key";

    xdotool("mousemove 10 20");
    ASSERT_TRUE(nextQueued(WM_MOUSEMOVE, message));
    EXPECT_EQ(message.lParam, packLParam(10, 20));
    Point cursor;
    ASSERT_TRUE(cursorPosition(cursor));
    EXPECT_EQ(cursor.x, 10);
    EXPECT_EQ(cursor.y, 20);

    struct Click {
        const char* button;
        uint32_t down, up;
        WParam held;
    };
    const Click clicks[] = {{"1", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                            {"2", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                            {"3", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
    for (const Click& c : clicks) {
        xdotool(std::string("click ") + c.button);
        ASSERT_TRUE(nextQueued(c.down, message)) << c.button;
        EXPECT_EQ(message.wParam, c.held);
        EXPECT_EQ(message.lParam, packLParam(10, 20));
        ASSERT_TRUE(nextQueued(c.up, message)) << c.button;
        EXPECT_EQ(message.wParam, 0u);
    }
    xdotool("click 4");
    ASSERT_TRUE(nextQueued(WM_MOUSEWHEEL, message));
    EXPECT_EQ(signedHighWord(message.wParam), WHEEL_DELTA);

    // Moving the cursor moves the server's pointer.
    ASSERT_TRUE(setCursorPosition(700, 500));
    ASSERT_TRUE(cursorPosition(cursor));
    EXPECT_EQ(cursor.x, 700);
    EXPECT_EQ(cursor.y, 500);
}

// ---- Screen metrics and the screen-saver flag ---------------------------

TEST(PlatformScreen, MetricsAndTheScreenDeviceContextDescribeTheDisplay)
{
    EXPECT_EQ(systemMetric(SM_CXSCREEN), 1024);
    EXPECT_EQ(systemMetric(SM_CYSCREEN), 768);
    EXPECT_EQ(systemMetric(SM_CXBORDER), 1);
    EXPECT_EQ(systemMetric(SM_CYBORDER), 1);
    // The X screen holds every monitor: it is the virtual screen.
    EXPECT_EQ(systemMetric(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(systemMetric(SM_YVIRTUALSCREEN), 0);
    EXPECT_EQ(systemMetric(SM_CXVIRTUALSCREEN), 1024);
    EXPECT_EQ(systemMetric(SM_CYVIRTUALSCREEN), 768);
    DeviceContext* screen = acquireDeviceContext(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(deviceCapability(screen, HORZRES), 1024);
    EXPECT_EQ(deviceCapability(screen, VERTRES), 768);
    EXPECT_EQ(deviceCapability(screen, BITSPIXEL), 32) << "24-bit pixels are stored in 32";
    EXPECT_TRUE(releaseDeviceContext(nullptr, screen));
}

// The server starts each case blanking after one idle second (xset s 1 1)
// and ends it with the server's saver off, as Xvfb starts.
class ScreenSaverFlag : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.usable());
        server.set(1, 1);
        server.reset();
    }
    void TearDown() override
    {
        server.set(0, 0);
        server.reset();
    }

    bool blanksWithin(std::chrono::milliseconds period)
    {
        return waitUntil([&] { return server.blanking(); }, period);
    }

    // Runs the flag probe; true when it set the flag and ended with 0.
    static bool runProbe(const char* mode)
    {
        int exitCode = -1;
        const std::string output =
            commandOutput(std::string(MORVA_TEST_FLAG_PROBE) + " " + mode, &exitCode);
        EXPECT_EQ(output, "flag set\n") << mode;
        EXPECT_EQ(exitCode, 0) << mode;
        return output == "flag set\n" && exitCode == 0;
    }

    ServerSaverSettings server;
};

TEST_F(ScreenSaverFlag, SuspendsTheServersBlankingWhileSetWithoutChangingItsSettings)
{
    ASSERT_TRUE(setScreenSaverRunning(true));
    EXPECT_TRUE(screenSaverRunning());
    EXPECT_FALSE(blanksWithin(3s)) << "the server blanked with the flag set";
    EXPECT_EQ(server.timeout(), 1);
    EXPECT_EQ(server.interval(), 1);
    ASSERT_TRUE(setScreenSaverRunning(false));
    EXPECT_FALSE(screenSaverRunning());
    EXPECT_TRUE(blanksWithin(10s)) << "the server's blanking did not come back";
}

TEST_F(ScreenSaverFlag, TheServerEndsTheSuspensionOfAProcessThatEndsWithTheFlagSet)
{
    // As on a scene that fails to load: exit() with the flag still set.
    EXPECT_TRUE(runProbe("exit"));
    server.reset();
    EXPECT_TRUE(blanksWithin(10s));
    EXPECT_EQ(server.timeout(), 1);
}

TEST_F(ScreenSaverFlag, ATerminationSignalWhileSetBecomesACloseRequest)
{
    // The probe survives its own SIGTERM only as a close request: ended by
    // the signal itself, the shell would report 143.
    EXPECT_TRUE(runProbe("terminate"));
}

// ---- The message-box dialog ---------------------------------------------

class MessageBoxDialog : public testing::Test {
protected:
    ScopedEnvironment dialogs_{"MORVA_MESSAGEBOX", nullptr};

    // Shows a box on a thread of its own; returns the dialog's window id.
    std::string show()
    {
        closed = false;
        shower = std::thread([this] {
            result = messageBox(nullptr, "first line\nsecond line", "dialog test caption",
                                MB_OK | MB_ICONEXCLAMATION);
            closed = true;
        });
        return waitForViewableWindow("^dialog test caption$", [this] { return closed.load(); });
    }
    bool waitClosed(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!closed && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return closed;
    }
    void finish()
    {
        if (!waitClosed(20s))
            std::system("xdotool key Escape");  // do not leave it hanging
        shower.join();
    }

    std::thread shower;
    std::atomic<bool> closed{false};
    int result = 0;
};

int shellValue(const std::string& text, const char* name)
{
    const std::string key = std::string(name) + "=";
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

TEST_F(MessageBoxDialog, ClosesOnEnterEscapeOrAClickOnOkButNotOnAClickElsewhere)
{
    const char* closers[] = {"key Return", "key Escape", "click on OK"};
    for (const char* closer : closers) {
        testing::internal::CaptureStderr();
        const std::string id = show();
        if (id.empty() && closed)
            shower.join();  // a failed assertion must not leave it joinable
        ASSERT_FALSE(id.empty()) << closer << ": no dialog appeared"
                                 << (closed ? "; the call returned without showing one" : "");
        if (std::string(closer) == "click on OK") {
            const std::string geometry = commandOutput("xdotool getwindowgeometry --shell " + id);
            const int x = shellValue(geometry, "X"), y = shellValue(geometry, "Y");
            const int width = shellValue(geometry, "WIDTH"), height = shellValue(geometry, "HEIGHT");
            // On the text, away from the button: stays open.
            xdotool("mousemove " + std::to_string(x + width - 8) + " " + std::to_string(y + 8) +
                    " click 1");
            EXPECT_FALSE(waitClosed(500ms));
            // The OK button sits at the bottom centre.
            xdotool("mousemove " + std::to_string(x + width / 2) + " " +
                    std::to_string(y + height - 28) + " click 1");
        } else {
            xdotool(closer);
        }
        EXPECT_TRUE(waitClosed(20s)) << closer;
        finish();
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "dialog test caption: first line / second line\n");
    }
}

}  // namespace
