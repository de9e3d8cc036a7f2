// The built saver under a window manager: openbox on an X server of the
// test's own (1024x768), beside an ordinary window of another client
// (xmessage). The saver's window must be managed, full-screen, undecorated
// and above that window however it is raised or activated, and end on
// Escape; message boxes must be managed dialogs titled with their caption
// that Return closes. What the manager did is read back with xprop, xwininfo
// and screenshots; every wait is for a condition, with a deadline far beyond
// what a busy machine needs.
//
// Sections:
//   Reading back what the manager did
//   The session with openbox
//   The saver's window
//   Message boxes
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/environment.h"
#include "support/processes.h"

namespace {

using namespace std::chrono_literals;

// ---- Reading back what the manager did ----------------------------------

constexpr char kTitle[] = "morva! screen saver v1e-32 beta";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The other client's window, and a part of it that is all background.
constexpr char kOtherGeometry[] = "300x200+100+100";
struct Area {
    int x, y, width, height;
};
constexpr Area kOtherInside = {180, 180, 200, 80};

// Whether the condition holds at every check over the whole period.
template <typename Condition>
bool holdsThroughout(Condition condition, std::chrono::milliseconds period = 1500ms)
{
    const auto end = std::chrono::steady_clock::now() + period;
    while (std::chrono::steady_clock::now() < end) {
        if (!condition())
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

using WindowId = unsigned long;

std::string hex(WindowId id)
{
    std::ostringstream text;
    text << "0x" << std::hex << id;
    return text.str();
}

// Every window id in xprop's answer, in its order.
std::vector<WindowId> windowIds(const std::string& xpropLine)
{
    std::vector<WindowId> ids;
    for (size_t at = xpropLine.find("0x"); at != std::string::npos;
         at = xpropLine.find("0x", at + 2))
        ids.push_back(std::strtoul(xpropLine.c_str() + at, nullptr, 16));
    return ids;
}

std::string rootProperty(const char* name)
{
    return commandOutput(std::string("xprop -root ") + name + " 2>/dev/null");
}

std::string windowProperty(WindowId id, const char* name)
{
    return firstLine(commandOutput("xprop -id " + hex(id) + " " + name + " 2>/dev/null"));
}

// The managed windows, bottom to top as the window manager stacks them.
std::vector<WindowId> stacking()
{
    return windowIds(rootProperty("_NET_CLIENT_LIST_STACKING"));
}

WindowId activeWindow()
{
    const std::vector<WindowId> ids = windowIds(rootProperty("_NET_ACTIVE_WINDOW"));
    return ids.empty() ? 0 : ids.front();
}

// How often the active window changes over the next second: xprop prints
// the value once at the start and again on every change.
int activeWindowChangesInASecond()
{
    const std::string lines = commandOutput("timeout 1 xprop -root -spy _NET_ACTIVE_WINDOW 2>/dev/null");
    return std::max(0, static_cast<int>(std::count(lines.begin(), lines.end(), '\n')) - 1);
}

bool isManaged(WindowId id)
{
    const std::vector<WindowId> ids = stacking();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool stackedAbove(WindowId upper, WindowId lower)
{
    const std::vector<WindowId> ids = stacking();
    const auto u = std::find(ids.begin(), ids.end(), upper);
    const auto l = std::find(ids.begin(), ids.end(), lower);
    return u != ids.end() && l != ids.end() && u > l;
}

// The first viewable window whose title is the pattern (0: none).
WindowId findWindow(const std::string& titlePattern)
{
    return std::strtoul(
        firstLine(commandOutput("xdotool search --onlyvisible --name '" + titlePattern +
                                "' 2>/dev/null"))
            .c_str(),
        nullptr, 10);
}

WindowId waitForWindow(const std::string& titlePattern)
{
    WindowId id = 0;
    waitUntil([&] { return (id = findWindow(titlePattern)) != 0 && isManaged(id); }, 60s);
    return id;
}

// The window's WM_NAME in quotes (xprop leaves an empty one unquoted), or
// what xprop says when there is none.
std::string windowTitle(WindowId id)
{
    const std::string line = windowProperty(id, "WM_NAME");
    const std::string label = "WM_NAME(STRING) = ";
    if (line.rfind(label, 0) != 0)
        return line;
    const std::string value = line.substr(label.size());
    return value.empty() ? "\"\"" : value;
}

// The first managed window the manager types as a dialog (0: none).
WindowId managedDialog()
{
    for (WindowId id : stacking())
        if (windowProperty(id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG") !=
            std::string::npos)
            return id;
    return 0;
}

// The share (0 to 1) of the area's pixels on screen that have the colour
// ("#RRGGBB"), from ImageMagick's histogram of the area.
double shareOfColour(const Area& a, const std::string& colour)
{
    const std::string crop = std::to_string(a.width) + "x" + std::to_string(a.height) + "+" +
                             std::to_string(a.x) + "+" + std::to_string(a.y);
    std::istringstream histogram(commandOutput(
        "import -window root png:- 2>/dev/null | convert png:- -crop " + crop +
        " +repage -depth 8 -format %c histogram:info: 2>/dev/null"));
    std::string line;
    while (std::getline(histogram, line))
        if (line.find(" " + colour + " ") != std::string::npos)
            return std::atof(line.c_str()) / (a.width * a.height);
    return 0.0;
}

// ---- The session with openbox -------------------------------------------

bool windowManagerAnnounced()
{
    return rootProperty("_NET_SUPPORTING_WM_CHECK").find("window id #") != std::string::npos;
}

// Openbox announces itself before it handles map requests, and a window
// mapped in between is never managed. So a probe window is mapped until one
// is managed (each try given a few seconds); once it is gone again, openbox
// manages every window that comes after.
bool windowManagerManages()
{
    if (!waitUntil(windowManagerAnnounced))
        return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        WindowId probe = 0;
        {
            ChildProcess window("xmessage", {"-title", "morva-wm-probe", "probe"});
            waitUntil([&] { return (probe = findWindow("^morva-wm-probe$")) != 0 && isManaged(probe); },
                      5s);
            if (probe != 0 && !isManaged(probe))
                probe = 0;
        }
        if (probe != 0)
            return waitUntil([&] { return !isManaged(probe); });
    }
    return false;
}

// An X server with openbox managing it. While the session lasts, $DISPLAY
// names that server, so the X tools the test runs and every child it starts
// talk to it and never to the display the other tests share.
class WindowManagerSession {
public:
    // monitors: `xrandr --setmonitor` arguments, laid out before the
    // manager starts (the first should take the server's output, "screen").
    explicit WindowManagerSession(const std::vector<std::string>& serverOptions = {},
                                  const std::string& screen = std::to_string(kScreenWidth) + "x" +
                                                              std::to_string(kScreenHeight) + "x24",
                                  const std::vector<std::string>& monitors = {})
        : server_(screen, serverOptions),
          display_("DISPLAY", server_.display().c_str())
    {
        if (server_.display().empty())
            return;
        for (const std::string& monitor : monitors)
            if (std::system(("xrandr --setmonitor " + monitor + " >/dev/null 2>&1").c_str()) != 0)
                return;
        windowManager_ = std::make_unique<ChildProcess>(
            "openbox", std::vector<std::string>{"--sm-disable"});
        ready_ = windowManagerManages();
    }

    // Whether openbox runs and has taken the screen over.
    bool ready() const { return ready_; }
    // What went wrong when it is not ready.
    std::string log()
    {
        if (!windowManager_)
            return "no Xvfb";
        return "on " + server_.display() + ", openbox " +
               (windowManager_->running() ? "runs" : "ended") + ", said: " +
               windowManager_->errors() + "; the root's properties: " +
               commandOutput("xprop -root 2>&1 | grep -E '^_NET_(SUPPORTING|CLIENT)'");
    }

private:
    PrivateXServer server_;
    ScopedEnvironment display_;
    std::unique_ptr<ChildProcess> windowManager_;
    bool ready_ = false;
};

std::unique_ptr<ChildProcess> startSaver(const std::vector<std::string>& arguments,
                                         const std::vector<Setting>& environment)
{
    return std::make_unique<ChildProcess>(MORVA_TEST_SAVER, arguments, environment);
}

// ---- The saver's window -------------------------------------------------

TEST(SaverUnderWindowManager, CoversTheScreenUndecoratedAboveAnotherClientUntilEscape)
{
    WindowManagerSession session;
    ASSERT_TRUE(session.ready()) << session.log();

    ChildProcess other("xmessage", {"-geometry", kOtherGeometry, "another client's window"});
    const WindowId otherId = waitForWindow("^xmessage$");
    ASSERT_NE(otherId, 0u) << other.errors();
    const std::string otherColour = screenColour(kOtherInside.x, kOtherInside.y);
    ASSERT_TRUE(waitUntil([&] { return shareOfColour(kOtherInside, otherColour) > 0.99; }))
        << "the other window is not shown";

    xdotool("mousemove 600 600");
    auto saver = startSaver({"s"}, {{"MORVA_MESSAGEBOX", "stderr"}});
    const WindowId saverId = waitForWindow(std::string("^") + kTitle + "$");
    ASSERT_NE(saverId, 0u) << "no saver window; stderr: " << saver->errors();

    // Full-screen is what puts a managed window above every other, panels
    // included, and the manager makes it exactly as large as the screen,
    // rather than the pixel shorter the saver asks for when it places itself.
    WindowGeometry g;
    EXPECT_TRUE(waitUntil([&] {
        g = windowGeometry(hex(saverId));
        return g.width == kScreenWidth && g.height == kScreenHeight;
    })) << g.width << "x" << g.height;
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_FALSE(g.overrideRedirect) << "a window manager runs, so it places the window";
    const std::string state = windowProperty(saverId, "_NET_WM_STATE");
    EXPECT_NE(state.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos) << state;
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    EXPECT_EQ(windowProperty(saverId, "_NET_FRAME_EXTENTS"),
              "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0")
        << "no title bar or border";
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == saverId; })) << hex(activeWindow());

    // Above the other window, in the manager's order and on the screen.
    EXPECT_TRUE(stackedAbove(saverId, otherId)) << rootProperty("_NET_CLIENT_LIST_STACKING");
    EXPECT_TRUE(waitUntil([&] { return shareOfColour(kOtherInside, otherColour) < 0.05; }))
        << "the other window still shows through";

    // However the other window is brought forward, it stays covered, and the
    // saver gets the keyboard back so that Escape still reaches it.
    for (const char* command : {"windowraise", "windowactivate"}) {
        xdotool(std::string(command) + " " + std::to_string(otherId));
        EXPECT_TRUE(holdsThroughout([&] { return stackedAbove(saverId, otherId); }))
            << command << ": " << rootProperty("_NET_CLIENT_LIST_STACKING");
        EXPECT_LT(shareOfColour(kOtherInside, otherColour), 0.05) << command;
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == saverId; }))
            << command << ": the focus stays on " << hex(activeWindow());
        ASSERT_TRUE(saver->running()) << command << "; stderr: " << saver->errors();
    }

    xdotool("key Escape");
    EXPECT_EQ(saver->waitForExit(), 0) << "stderr: " << saver->errors();
    EXPECT_EQ(saver->errors().find("ERROR"), std::string::npos) << saver->errors();
    EXPECT_EQ(findWindow(std::string("^") + kTitle + "$"), 0u);
    EXPECT_TRUE(waitUntil([&] { return !isManaged(saverId); }));
    EXPECT_TRUE(waitUntil([&] { return shareOfColour(kOtherInside, otherColour) > 0.99; }))
        << "the other window is not uncovered";
}

// Openbox keeps a full-screen window to one monitor and cannot be asked
// for more (it lists no _NET_WM_FULLSCREEN_MONITORS): the saver's window
// must still cover both, the portrait monitor beside the landscape one.
TEST(SaverUnderWindowManager, CoversBothMonitorsOfATwoMonitorLayout)
{
    WindowManagerSession session({}, "1624x1024x24",
                                 {"L 1024/270x768/200+0+0 screen", "P 600/160x1024/270+1024+0 none"});
    ASSERT_TRUE(session.ready()) << session.log();
    xdotool("mousemove 300 300");
    auto saver = startSaver({"s"}, {{"MORVA_MESSAGEBOX", "stderr"}});
    const WindowId saverId = waitForWindow(std::string("^") + kTitle + "$");
    ASSERT_NE(saverId, 0u) << "no saver window; stderr: " << saver->errors();

    WindowGeometry g;
    EXPECT_TRUE(waitUntil([&] {
        g = windowGeometry(hex(saverId));
        return g.x <= 0 && g.y <= 0 && g.x + g.width >= 1624 && g.y + g.height >= 1023;
    })) << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
    EXPECT_NE(windowProperty(saverId, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == saverId; })) << hex(activeWindow());
    // Both monitors show the scene.
    EXPECT_TRUE(waitUntil([&] {
        return shareOfColour({0, 0, 1024, 768}, "#000000") < 0.9 &&
               shareOfColour({1024, 0, 600, 1023}, "#000000") < 0.9;
    }));
    xdotool("key Escape");
    EXPECT_EQ(saver->waitForExit(), 0) << "stderr: " << saver->errors();
}

TEST(SaverUnderWindowManager, TwoSaversSettleOnOneFocusAndEachEndsOnEscape)
{
    WindowManagerSession session;
    ASSERT_TRUE(session.ready()) << session.log();
    xdotool("mousemove 600 600");
    const std::string title = std::string("^") + kTitle + "$";

    auto first = startSaver({"s"}, {{"MORVA_MESSAGEBOX", "stderr"}});
    const WindowId firstId = waitForWindow(title);
    ASSERT_NE(firstId, 0u) << first->errors();
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == firstId; }));
    auto second = startSaver({"s"}, {{"MORVA_MESSAGEBOX", "stderr"}});
    WindowId secondId = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (WindowId id : stacking())
            if (id != firstId && windowTitle(id) == std::string("\"") + kTitle + "\"" &&
                windowGeometry(hex(id)).height == kScreenHeight)
                secondId = id;
        return secondId != 0;
    }, 60s)) << second->errors();

    // Each takes the focus back from the windows it covers, but not from the
    // other: once the second is up, the focus stays where it is.
    int changes = 0;
    EXPECT_TRUE(waitUntil([&] { return (changes = activeWindowChangesInASecond()) == 0; }))
        << "the focus moved " << changes << " times in the last second";
    const WindowId focused = activeWindow();
    EXPECT_TRUE(focused == firstId || focused == secondId) << hex(focused);

    // Escape ends the one with the focus; the focus passes to the other,
    // which the next Escape ends.
    xdotool("key Escape");
    ChildProcess& focusedSaver = focused == firstId ? *first : *second;
    ChildProcess& otherSaver = focused == firstId ? *second : *first;
    const WindowId otherId = focused == firstId ? secondId : firstId;
    EXPECT_EQ(focusedSaver.waitForExit(), 0) << focusedSaver.errors();
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == otherId; })) << hex(activeWindow());
    ASSERT_TRUE(otherSaver.running()) << otherSaver.errors();
    xdotool("key Escape");
    EXPECT_EQ(otherSaver.waitForExit(), 0) << otherSaver.errors();
}

// ---- Message boxes ------------------------------------------------------

TEST(MessageBoxUnderWindowManager, IsAFocusedDialogTitledWithItsCaptionThatReturnCloses)
{
    struct Case {
        const char* what;
        std::vector<std::string> serverOptions;
        std::vector<std::string> arguments;
        std::vector<Setting> environment;
        const char* caption;
        bool overSaver;  // shown while the saver's window covers the screen
        int exitCode;
    };
    const Case cases[] = {
        {"the about box", {}, {"c"}, {}, "", false, 0},
        {"a server without GLX", {"-extension", "GLX"}, {"s"}, {}, "ERROR", false, 1},
        {"a missing scene", {}, {"s"}, {{"MORVA_WINDOWS_DIR", "/nonexistent/morva-wm-test"}}, "",
         true, 1},
    };
    for (const Case& c : cases) {
        WindowManagerSession session(c.serverOptions);
        ASSERT_TRUE(session.ready()) << c.what << ": " << session.log();
        std::vector<Setting> environment = c.environment;
        environment.push_back({"MORVA_MESSAGEBOX", nullptr});  // a real dialog
        auto saver = startSaver(c.arguments, environment);

        WindowId dialog = 0;
        ASSERT_TRUE(waitUntil([&] { return (dialog = managedDialog()) != 0; }, 60s))
            << c.what << ": no dialog; stderr: " << saver->errors();
        EXPECT_EQ(windowTitle(dialog), std::string("\"") + c.caption + "\"") << c.what;
        // The manager framed it with a title bar, where the caption shows.
        const std::vector<int> frame = [&] {
            std::vector<int> sides;
            std::istringstream text(windowProperty(dialog, "_NET_FRAME_EXTENTS"));
            std::string word;
            while (std::getline(text, word, ','))
                sides.push_back(std::atoi(word.substr(word.find_last_of(" =") + 1).c_str()));
            return sides;
        }();
        ASSERT_EQ(frame.size(), 4u) << c.what;
        EXPECT_GT(frame[2], 0) << c.what << ": no title bar";
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == dialog; })) << c.what;
        if (c.overSaver) {
            const WindowId saverId = findWindow(std::string("^") + kTitle + "$");
            EXPECT_NE(saverId, 0u) << c.what;
            EXPECT_TRUE(stackedAbove(dialog, saverId))
                << c.what << ": " << rootProperty("_NET_CLIENT_LIST_STACKING");
        }
        ASSERT_TRUE(holdsThroughout([&] { return saver->running(); }, 500ms))
            << c.what << ": it did not wait for the user";

        xdotool("key Return");
        EXPECT_EQ(saver->waitForExit(), c.exitCode) << c.what << "; stderr: " << saver->errors();
        EXPECT_TRUE(waitUntil([&] { return !isManaged(dialog); })) << c.what;
    }
}

}  // namespace
