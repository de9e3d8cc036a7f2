// The built saver under a window manager: openbox on an X server of the
// test's own (1024x768), beside an ordinary window of another client
// (xmessage). The saver's window must be managed, full-screen, undecorated
// and above that window however it is raised or activated, and end on
// Escape; message boxes must be managed dialogs titled with their caption
// that Return closes. With two monitors and a panel (tint2) on them, under
// openbox and under xfwm4 (started there by xautolock, as in an Xfce
// session), the saver must cover both monitors and every pixel of the
// panel; with no manager at all xautolock starts it each time. What the
// manager did is read back with xprop, xwininfo and screenshots; every wait
// is for a condition, with a deadline far beyond what a busy machine needs.
//
// Sections:
//   Reading back what the manager did
//   The session with a window manager
//   The saver's window
//   Message boxes
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/environment.h"
#include "support/processes.h"
#include "support/temporary_directory.h"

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

// ---- The session with a window manager ---------------------------------

struct WindowManager {
    const char* name;
    std::vector<std::string> arguments;
    bool needsSessionBus;  // xfwm4 will not run without its settings daemon
};
const WindowManager kOpenbox = {"openbox", {"--sm-disable"}, false};
const WindowManager kXfwm4 = {"xfwm4", {"--compositor=off", "--sm-client-disable"}, true};

// The panel's own colour, which nothing the saver draws has: its every
// pixel must be hidden while the saver runs.
constexpr char kPanelColour[] = "#FF00FF";
constexpr int kPanelHeight = 30;

bool windowManagerAnnounced()
{
    return rootProperty("_NET_SUPPORTING_WM_CHECK").find("window id #") != std::string::npos;
}

// A manager may announce itself before it handles map requests, and a window
// mapped in between is never managed. So a probe window is mapped until one
// is managed (each try given a few seconds); once it is gone again, the
// manager manages every window that comes after.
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

struct SessionLayout {
    std::vector<std::string> serverOptions;
    std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    // `xrandr --setmonitor` arguments, laid out before the manager starts
    // (the first should take the server's output, "screen").
    std::vector<std::string> monitors;
    const WindowManager* manager = &kOpenbox;  // null: none at all
    bool panel = false;  // a tint2 panel along the screen's bottom, on top of windows
};

// An X server with a window manager managing it (or with none). While the session lasts,
// $DISPLAY names that server, so the X tools the test runs and every child
// it starts talk to it and never to the display the other tests share. The
// manager's and the panel's settings, caches and session bus live in a
// folder of the session's own.
class WindowManagerSession {
public:
    explicit WindowManagerSession(const SessionLayout& layout = SessionLayout())
        : layout_(layout),
          server_(layout.screen, layout.serverOptions),
          display_("DISPLAY", server_.display().c_str()),
          home_(makeTemporaryDirectory("morva-wm-session"))
    {
        if (server_.display().empty() || home_.empty())
            return;
        for (const std::string& monitor : layout.monitors)
            if (std::system(("xrandr --setmonitor " + monitor + " >/dev/null 2>&1").c_str()) != 0)
                return;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            settings_.push_back({name, home_ + "/" + name});
        settings_.push_back({"NO_AT_BRIDGE", "1"});  // no accessibility bus for GTK programs
        // Without a bus of the session's own, GTK programs would start one
        // that outlives the session, or fail.
        const bool needsBus = layout.manager != nullptr && layout.manager->needsSessionBus;
        settings_.push_back(
            {"DBUS_SESSION_BUS_ADDRESS", needsBus ? "unix:path=" + home_ + "/bus" : "disabled:"});
        if (needsBus && !startSessionBus())
            return;
        if (layout.panel && !startPanel())
            return;
        if (layout.manager == nullptr) {
            ready_ = true;
            return;
        }
        windowManager_ = std::make_unique<ChildProcess>(layout.manager->name,
                                                        layout.manager->arguments, environment());
        ready_ = windowManagerManages();
    }

    // The settings the session's own programs start with.
    std::vector<Setting> environment() const
    {
        std::vector<Setting> settings;
        for (const auto& s : settings_)
            settings.push_back({s.first.c_str(), s.second.c_str()});
        return settings;
    }

    // Whether the manager runs and has taken the screen over.
    bool ready() const { return ready_; }
    // What went wrong when it is not ready.
    std::string log()
    {
        if (server_.display().empty())
            return "no Xvfb";
        std::string said = std::string("on ") + server_.display();
        if (panel_)
            said += ", tint2 said: " + panel_->errors();
        if (!windowManager_)
            return said + ", no window manager";
        return said + ", " + layout_.manager->name + " " +
               (windowManager_->running() ? "runs" : "ended") + ", said: " +
               windowManager_->errors() + "; the root's properties: " +
               commandOutput("xprop -root 2>&1 | grep -E '^_NET_(SUPPORTING|CLIENT)'");
    }

private:
    bool startSessionBus()
    {
        bus_ = std::make_unique<ChildProcess>(
            "dbus-daemon",
            std::vector<std::string>{"--session", "--nofork", "--address=unix:path=" + home_ + "/bus"});
        return waitUntil([&] { return std::filesystem::exists(home_ + "/bus"); });
    }

    // tint2 puts one panel along the bottom of each RandR output: with the
    // monitors laid out over one output, along the screen's bottom.
    bool startPanel()
    {
        const std::string config = home_ + "/tint2rc";
        std::ofstream(config) << "rounded = 0\nborder_width = 0\n"
                              << "background_color = " << kPanelColour << " 100\n"
                              << "border_color = " << kPanelColour << " 100\n"
                              << "panel_items =\npanel_size = 100% " << kPanelHeight << "\n"
                              << "panel_margin = 0 0\npanel_padding = 0 0 0\n"
                              << "panel_background_id = 1\n"
                              << "panel_position = bottom center horizontal\n"
                              << "panel_layer = top\npanel_monitor = all\n"
                              << "strut_policy = follow_size\nautohide = 0\n";
        panel_ = std::make_unique<ChildProcess>("tint2", std::vector<std::string>{"-c", config},
                                                environment());
        return true;
    }

    SessionLayout layout_;
    PrivateXServer server_;
    ScopedEnvironment display_;
    std::string home_;
    std::vector<std::pair<std::string, std::string>> settings_;
    // Stopped in the reverse order: the manager, the panel, then the bus.
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> panel_;
    std::unique_ptr<ChildProcess> windowManager_;
    bool ready_ = false;
};

std::unique_ptr<ChildProcess> startSaver(const std::vector<std::string>& arguments,
                                         const std::vector<Setting>& environment)
{
    return std::make_unique<ChildProcess>(MORVA_TEST_SAVER, arguments, environment);
}

// xautolock running the saver as its locker, as the autostart line of an X
// session without a screen-saver daemon (Xfce's among them) has it. Its
// idle timer is its own business: the tests ask it to start the locker at
// once.
std::unique_ptr<ChildProcess> startXautolock(const WindowManagerSession& session)
{
    std::vector<Setting> environment = session.environment();
    environment.push_back({"MORVA_MESSAGEBOX", "stderr"});
    return std::make_unique<ChildProcess>(
        "xautolock",
        std::vector<std::string>{"-time", "5", "-locker", std::string(MORVA_TEST_SAVER) + " s", "-noclose"},
        environment);
}

// The saver's window once xautolock has started it (0: none). The request is
// made again every few seconds: one that comes before xautolock is ready is
// lost.
WindowId saverStartedByXautolock(ChildProcess& xautolock)
{
    WindowId id = 0;
    waitUntil([&] {
        if (std::system("xautolock -locknow >/dev/null 2>&1") == 0)
            waitUntil([&] { return (id = findWindow(std::string("^") + kTitle + "$")) != 0; }, 5s);
        return id != 0 || !xautolock.running();
    }, 90s);
    return id;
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

// Two monitors, a landscape one beside a portrait one, and a panel along
// the screen's bottom that stays on top of windows. Openbox keeps a
// full-screen window to one monitor and cannot be asked for more (it lists
// no _NET_WM_FULLSCREEN_MONITORS); xfwm4 lists it and ignores it. Under
// both, the saver's window must cover the whole screen, to its last row, and
// hide every pixel of the panel. Under xfwm4 xautolock starts it, as Xfce's
// autostart line does.
TEST(SaverUnderWindowManager, CoversBothMonitorsAndThePanelOfATwoMonitorLayout)
{
    constexpr int kWidth = 1624, kHeight = 1024;
    const Area left = {0, 0, 1024, 768}, right = {1024, 0, 600, 1024};
    const Area panel = {1024, kHeight - kPanelHeight, 600, kPanelHeight};
    const Area screen = {0, 0, kWidth, kHeight};
    const struct {
        const WindowManager* manager;
        bool byXautolock;
    } cases[] = {{&kOpenbox, false}, {&kXfwm4, true}};
    for (const auto& c : cases) {
        const char* name = c.manager->name;
        SessionLayout layout;
        layout.screen = "1624x1024x24";
        layout.monitors = {"L 1024/270x768/200+0+0 screen", "P 600/160x1024/270+1024+0 none"};
        layout.manager = c.manager;
        layout.panel = true;
        WindowManagerSession session(layout);
        ASSERT_TRUE(session.ready()) << name << ": " << session.log();
        ASSERT_TRUE(waitUntil([&] { return shareOfColour(panel, kPanelColour) > 0.99; }))
            << name << ": the panel is not shown; " << session.log();

        xdotool("mousemove 300 300");
        std::unique_ptr<ChildProcess> saver = c.byXautolock ? startXautolock(session)
                                                            : startSaver({"s"}, {{"MORVA_MESSAGEBOX", "stderr"}});
        const WindowId saverId = c.byXautolock ? saverStartedByXautolock(*saver)
                                               : waitForWindow(std::string("^") + kTitle + "$");
        ASSERT_NE(saverId, 0u) << name << ": no saver window; stderr: " << saver->errors();
        ASSERT_TRUE(waitUntil([&] { return isManaged(saverId); })) << name;

        WindowGeometry g;
        EXPECT_TRUE(waitUntil([&] {
            g = windowGeometry(hex(saverId));
            return g.x == 0 && g.y == 0 && g.width == kWidth && g.height == kHeight;
        })) << name << ": " << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == saverId; }))
            << name << ": " << hex(activeWindow());
        // Both monitors show the scene, and none of the panel shows, for a
        // while: a panel that came back on top would show again.
        EXPECT_TRUE(waitUntil([&] {
            return shareOfColour(left, "#000000") < 0.9 && shareOfColour(right, "#000000") < 0.9;
        })) << name;
        EXPECT_TRUE(waitUntil([&] { return shareOfColour(screen, kPanelColour) == 0.0; }))
            << name << ": " << shareOfColour(panel, kPanelColour) << " of the panel shows";
        EXPECT_TRUE(holdsThroughout([&] { return shareOfColour(screen, kPanelColour) == 0.0; }))
            << name << ": the panel came back over the saver";
        xdotool("key Escape");
        if (c.byXautolock) {
            EXPECT_TRUE(waitUntil([&] { return !isManaged(saverId); })) << name << ": it did not end";
            EXPECT_TRUE(saver->running()) << name << ": xautolock ended: " << saver->errors();
        } else {
            EXPECT_EQ(saver->waitForExit(), 0) << name << "; stderr: " << saver->errors();
        }
    }
}

// An X session with no window manager and no screen-saver daemon: xautolock
// starts the saver over the screen each time, and Escape ends it each time.
TEST(SaverWithoutWindowManager, XautolockStartsItAsItsLockerEachTime)
{
    SessionLayout layout;
    layout.manager = nullptr;
    WindowManagerSession session(layout);
    ASSERT_TRUE(session.ready()) << session.log();
    auto xautolock = startXautolock(session);
    for (int round = 1; round <= 2; ++round) {
        const WindowId saverId = saverStartedByXautolock(*xautolock);
        ASSERT_NE(saverId, 0u) << "round " << round << ": no saver; xautolock said: "
                               << xautolock->errors() << xautolock->output();
        WindowGeometry g;
        EXPECT_TRUE(waitUntil([&] {
            g = windowGeometry(hex(saverId));
            return g.viewable && g.x == 0 && g.y == 0 && g.width == kScreenWidth;
        })) << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
        EXPECT_TRUE(waitUntil([&] { return shareOfColour({0, 0, kScreenWidth, 600}, "#000000") < 0.9; }))
            << "round " << round << ": the scene is not shown";
        xdotool("key Escape");
        EXPECT_TRUE(waitUntil([&] { return findWindow(std::string("^") + kTitle + "$") == 0; }))
            << "round " << round << ": the saver did not end on Escape";
        ASSERT_TRUE(xautolock->running()) << xautolock->errors();
    }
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
        SessionLayout layout;
        layout.serverOptions = c.serverOptions;
        WindowManagerSession session(layout);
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
