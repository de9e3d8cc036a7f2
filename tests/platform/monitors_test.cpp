// The monitors: which of them are dropped as lying inside another, and what
// a real X server (an Xvfb of the test's own, never reset) gives for RandR
// monitors laid out with `xrandr --setmonitor`, for a server without RandR
// and Xinerama, and the notice a window gets when the monitors change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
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
    monitors.resize(dropEnclosedMonitors(monitors.data(), uint32_t(monitors.size())));
    return monitors;
}

TEST(Monitors, OnesInsideOrEqualToAnotherAreDropped)
{
    const MonitorArea left = {0, 0, 1024, 768}, right = {1024, 0, 600, 1024};
    const MonitorArea whole = {0, 0, 1624, 1024}, corner = {0, 0, 512, 384};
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
    ASSERT_EQ(layout.count, 3u);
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
    ASSERT_EQ(layout.count, 1u);
    EXPECT_EQ(layout.monitors[0], (MonitorArea{0, 0, 800, 600}));
}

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
    followMonitorChanges();

    Message message;
    const auto pump = [&] {
        while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
            dispatchMessage(message);
    };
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
    EXPECT_EQ(lowWord(uintptr_t(lastScreenSize)), 1024u);
    EXPECT_EQ(readMonitorLayout().monitors[0].width, 512u);

    displayChanges = 0;
    ASSERT_EQ(std::system("xrandr --delmonitor Half >/dev/null 2>&1"), 0);
    EXPECT_GE(noticeWithin(10s), 1) << "the monitor removed";
    EXPECT_EQ(readMonitorLayout().monitors[0].width, 1024u);
    destroyWindow(window);
}

}  // namespace
