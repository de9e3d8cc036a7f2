// The monitors: which of them are dropped as lying inside another, and what
// a real X server (an Xvfb of the test's own, never reset) gives for RandR
// monitors laid out with `xrandr --setmonitor`, for a server without RandR
// and Xinerama, the notice a window gets when the monitors change, and how
// a window over the whole screen of several monitors is placed under a
// window manager (a small stand-in manager that records the requests and
// answers as one that spans the monitors, one that says it can and does
// not, or one that cannot).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/monitors.h"
#include "platform/window.h"
#include "support/environment.h"
#include "support/processes.h"
#include "support/window_class.h"

namespace {

using namespace std::chrono_literals;

std::vector<MonitorArea> kept(std::vector<MonitorArea> monitors)
{
    dropEnclosedMonitors(monitors);
    return monitors;
}

TEST(Monitors, OnesInsideOrEqualToAnotherAreDropped)
{
    // right starts at x 1024, just where left ends, so the two share an edge and neither encloses
    // the other. whole is their bounding box: 1024 + 600 = 1624 wide, and as tall as the taller
    // one.
    const MonitorArea left = {0, 0, 1024, 768}, right = {1024, 0, 600, 1024};
    const MonitorArea whole = {0, 0, 1624, 1024}, corner = {0, 0, 512, 384};
    // Covers x 900 to 1200, so it crosses left's right edge at 1024 and lies only partly in it.
    const MonitorArea overlapping = {900, 100, 300, 300};
    const struct {
        const char* what;
        std::vector<MonitorArea> given, kept;
    } cases[] = {
        {"side by side", {left, right}, {left, right}},
        {"a clone", {left, left, right}, {left, right}},
        {"inside another", {corner, left}, {left}},
        {"all inside the screen's own monitor", {left, right, whole}, {whole}},
        {"overlapping, neither inside", {left, overlapping}, {left, overlapping}},
        {"one", {right}, {right}},
        {"none", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kept(c.given), c.kept) << c.what;
}

// Takes a name, then width/mm x height/mm + x + y, then an output or "none". xrandr finds its
// server through DISPLAY, so that must be set first. A failed ASSERT here returns from this helper
// only; the calling test goes on.
void setMonitor(const std::string& arguments)
{
    ASSERT_EQ(std::system(("xrandr --setmonitor " + arguments + " >/dev/null 2>&1").c_str()), 0)
        << arguments;
}

TEST(Monitors, RandrMonitorsAsLaidOutClippedToTheScreen)
{
    PrivateXServer server("1624x1024x24");
    ASSERT_FALSE(server.display().empty());
    ScopedEnvironment display("DISPLAY", server.display().c_str());
    setMonitor("L 1024/270x768/200+0+0 screen");
    setMonitor("P 600/160x1024/270+1024+0 none");
    setMonitor("Beyond 400/100x500/100+800+700 none");  // partly off the screen

    const MonitorLayout layout = readMonitorLayout();
    EXPECT_STREQ(layout.source, "RandR");
    ASSERT_EQ(layout.monitors.size(), 3u);
    EXPECT_EQ(layout.monitors[0], (MonitorArea{0, 0, 1024, 768}));
    EXPECT_EQ(layout.monitors[1], (MonitorArea{1024, 0, 600, 1024}));
    EXPECT_EQ(layout.monitors[2], (MonitorArea{800, 700, 400, 324}));
    EXPECT_EQ(layout.refreshHz, 0.0) << "Xvfb's modes have no timings";
}

TEST(Monitors, WithoutRandrOrXineramaTheScreenIsTheMonitor)
{
    PrivateXServer server("800x600x24", {"-extension", "RANDR", "-extension", "XINERAMA"});
    ASSERT_FALSE(server.display().empty());
    ScopedEnvironment display("DISPLAY", server.display().c_str());
    const MonitorLayout layout = readMonitorLayout();
    EXPECT_STREQ(layout.source, "screen");
    ASSERT_EQ(layout.monitors.size(), 1u);
    EXPECT_EQ(layout.monitors[0], (MonitorArea{0, 0, 800, 600}));
}

// Globals, because the window procedure is a plain function and cannot capture the test's locals.
int displayChanges = 0;
LParam lastScreenSize = 0;

LResult countDisplayChanges(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (message == WM_DISPLAYCHANGE) {
        ++displayChanges;
        lastScreenSize = lParam;
    }
    return defaultWindowProcedure(window, message, wParam, lParam);
}

TEST(Monitors, AChangedMonitorReachesEveryWindowAsOneDisplayChange)
{
    PrivateXServer server("1024x768x24");
    ASSERT_FALSE(server.display().empty());
    ScopedEnvironment display("DISPLAY", server.display().c_str());
    ASSERT_TRUE(registerWindowClass(testWindowClass("MonitorsTest", countDisplayChanges)));
    WindowHandle window = createWindow(0, "MonitorsTest", "monitors", WS_POPUP, 0, 0, 64, 64,
                                       nullptr, moduleHandle());
    ASSERT_NE(window, nullptr);
    // Called before the first setMonitor, since the notice of that very change is what the test
    // waits for.
    followMonitorChanges();

    Message message;
    const auto pump = [&] {
        while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
            dispatchMessage(message);
    };
    // Returns at the first pump that raises the count, or at the deadline. The pump empties the
    // whole queue, so a duplicate already waiting is counted too and would give 2. A count left
    // over from before ends the wait at once, hence the reset between uses.
    const auto noticeWithin = [&](std::chrono::milliseconds time) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (displayChanges == 0 && std::chrono::steady_clock::now() < deadline) {
            waitForMessage(100);
            pump();
        }
        return displayChanges;
    };
    setMonitor("Half 512/100x768/100+0+0 screen");
    EXPECT_EQ(noticeWithin(10s), 1) << "one notice for the change";
    // The message carries the size of the screen, not of the monitor: still 1024 although the
    // monitor is now 512 wide.
    EXPECT_EQ(lowWord(uintptr_t(lastScreenSize)), 1024u);
    // Half was given the output "screen", so it replaces the monitor the server makes for that
    // output by itself; deleting Half brings that one back at 1024.
    EXPECT_EQ(readMonitorLayout().monitors[0].width, 512u);

    displayChanges = 0;
    ASSERT_EQ(std::system("xrandr --delmonitor Half >/dev/null 2>&1"), 0);
    EXPECT_GE(noticeWithin(10s), 1) << "the monitor removed";
    EXPECT_EQ(readMonitorLayout().monitors[0].width, 1024u);
    destroyWindow(window);
}

// ---- A window over several monitors, under a window manager ----------------

// The monitors the tests lay out: a landscape one beside a portrait one.
constexpr int kSpanWidth = 1120, kSpanHeight = 640;
constexpr int kLeftWidth = 640, kLeftHeight = 480;

// How a stand-in manager answers a full-screen window over several monitors.
enum class SpanAnswer {
    Spans,         // lists _NET_WM_FULLSCREEN_MONITORS and stretches the window over them
    IgnoresSpan,   // lists it, but keeps a full-screen window to the first monitor
    CannotSpan,    // lists nothing of it, and keeps a full-screen window to the first monitor
};

// Maps and configures what it is asked to, answers the EWMH requests of the
// clients as the answer says (the full-screen state on the window, the
// monitors it spans, and its place), and records them.
class StandInManager {
public:
    StandInManager(const std::string& displayName, SpanAnswer answer)
        : display_(XOpenDisplay(displayName.c_str())), answer_(answer)
    {
        if (display_ == nullptr)
            return;
        const Window root = DefaultRootWindow(display_);
        fullscreenMonitors_ = XInternAtom(display_, "_NET_WM_FULLSCREEN_MONITORS", False);
        wmState_ = XInternAtom(display_, "_NET_WM_STATE", False);
        fullscreen_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
        const Window check = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
        const Atom checkAtom = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        for (Window w : {root, check})
            XChangeProperty(display_, w, checkAtom, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&check), 1);
        std::vector<Atom> supported = {wmState_, fullscreen_};
        if (answer != SpanAnswer::CannotSpan)
            supported.push_back(fullscreenMonitors_);
        XChangeProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(supported.data()),
                        int(supported.size()));
        XSelectInput(display_, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { serve(); });
    }
    ~StandInManager()
    {
        stop();
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    // Stops serving. A client must not destroy a window while the manager may
    // still act on a request about it: the manager's request would then fail
    // with BadWindow, which ends this process.
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool ready() const { return display_ != nullptr; }
    std::vector<long> spannedMonitors()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return spanned_;
    }
    bool fullscreenAsked()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fullscreenAsked_;
    }
    bool fullscreenTakenOff()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fullscreenTakenOff_;
    }

private:
    void serve()
    {
        pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            if (XPending(display_) == 0) {
                poll(&connection, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapRequest) {
                XMapWindow(display_, event.xmaprequest.window);
            } else if (event.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = event.xconfigurerequest;
                XWindowChanges changes = {};
                changes.x = r.x;
                changes.y = r.y;
                changes.width = r.width;
                changes.height = r.height;
                XConfigureWindow(display_, r.window, unsigned(r.value_mask) & (CWX | CWY | CWWidth | CWHeight),
                                 &changes);
            } else if (event.type == ClientMessage) {
                answer(event.xclient);
            }
            XFlush(display_);
        }
    }

    void answer(const XClientMessageEvent& m)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (m.message_type == fullscreenMonitors_) {
            spanned_.assign(m.data.l, m.data.l + 4);
            if (answer_ == SpanAnswer::Spans)
                XChangeProperty(display_, m.window, fullscreenMonitors_, XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(m.data.l), 4);
        }
        if (m.message_type != wmState_ || Atom(m.data.l[1]) != fullscreen_)
            return;
        const bool on = m.data.l[0] == 1;
        if (on) {
            fullscreenAsked_ = true;
            XWindowAttributes a = {};
            XGetWindowAttributes(display_, m.window, &a);
            restored_ = {a.x, a.y, a.width, a.height};
            if (answer_ == SpanAnswer::Spans && !spanned_.empty())
                XMoveResizeWindow(display_, m.window, 0, 0, kSpanWidth, kSpanHeight);
            else
                XMoveResizeWindow(display_, m.window, 0, 0, kLeftWidth, kLeftHeight);
        } else if (fullscreenAsked_) {
            fullscreenTakenOff_ = true;
            XMoveResizeWindow(display_, m.window, restored_.x, restored_.y, restored_.width,
                              restored_.height);
        }
        XChangeProperty(display_, m.window, wmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullscreen_), on ? 1 : 0);
    }

    Display* display_;
    const SpanAnswer answer_;
    Atom fullscreenMonitors_ = 0, wmState_ = 0, fullscreen_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<long> spanned_;
    bool fullscreenAsked_ = false;
    bool fullscreenTakenOff_ = false;
    struct {
        int x, y, width, height;
    } restored_ = {};
};

struct SpanCase {
    SpanAnswer answer;
    std::vector<long> spanned;  // top, bottom, left, right
    bool fullscreen;            // full-screen in the end
};

void PrintTo(const SpanCase& c, std::ostream* out)
{
    const char* names[] = {"a manager that spans monitors", "a manager that ignores the request",
                           "a manager that cannot span them"};
    *out << names[int(c.answer)];
}

// The window's size as the platform layer has it, once the manager's
// configure events have been read.
std::pair<int, int> windowSize(WindowHandle window)
{
    Message message;
    while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
        dispatchMessage(message);
    DeviceContext* context = acquireDeviceContext(window);
    const std::pair<int, int> size = {deviceCapability(context, HORZRES),
                                      deviceCapability(context, VERTRES)};
    releaseDeviceContext(window, context);
    return size;
}

// One case a process: the layer keeps its one connection to the first
// server it opens.
class WindowOverTwoMonitors : public testing::TestWithParam<SpanCase> {};

// The saver's rectangle falls a row short of the screen; the window must
// cover all of it anyway, full-screen where the manager stretches that over
// both monitors, else as a plain window exactly as large as the screen.
TEST_P(WindowOverTwoMonitors, CoversTheWholeScreenUnderAWindowManager)
{
    const SpanCase& c = GetParam();
    PrivateXServer server(std::to_string(kSpanWidth) + "x" + std::to_string(kSpanHeight) + "x24");
    ASSERT_FALSE(server.display().empty());
    ScopedEnvironment display("DISPLAY", server.display().c_str());
    setMonitor("L 640/100x480/100+0+0 screen");
    setMonitor("P 480/100x640/100+640+0 none");
    StandInManager manager(server.display(), c.answer);
    ASSERT_TRUE(manager.ready());

    ASSERT_TRUE(registerWindowClass(testWindowClass("SpanTest")));
    WindowHandle window =
        createWindow(0, "SpanTest", "span", WS_POPUP, 0, 0, 64, 64, nullptr, moduleHandle());
    ASSERT_NE(window, nullptr);
    showWindow(window, SW_SHOW);
    ASSERT_TRUE(setWindowPosition(window, WINDOW_TOPMOST, 0, 0, kSpanWidth, kSpanHeight - 1, 0));
    // The call has waited for the manager's answer to what it asked.
    EXPECT_EQ(manager.spannedMonitors(), c.spanned);
    EXPECT_EQ(manager.fullscreenAsked() && !manager.fullscreenTakenOff(), c.fullscreen);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (windowSize(window) != std::make_pair(kSpanWidth, kSpanHeight) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(windowSize(window), std::make_pair(kSpanWidth, kSpanHeight));
    manager.stop();
    destroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(
    Managers, WindowOverTwoMonitors,
    testing::Values(
        // The portrait monitor reaches lowest and furthest right.
        SpanCase{SpanAnswer::Spans, {0, 1, 0, 1}, true},
        // Asked, seen to keep it to one monitor: no longer full-screen.
        SpanCase{SpanAnswer::IgnoresSpan, {0, 1, 0, 1}, false},
        // Never asked: a plain window over both.
        SpanCase{SpanAnswer::CannotSpan, {}, false}));

}  // namespace
