// The built saver, run as a user's system would run it, on the test X server
// ($DISPLAY, 1024x768): the window it makes, the input that ends it, and the
// modes that never make one; and on private X servers that cannot give it
// GL, how it fails. Input comes from xdotool; the geometry from xwininfo.
// Every wait is for a condition, with a deadline far beyond what a busy
// machine needs.
//
// Sections:
//   The saver's process and its window
//   Cursor travel and the ways a run ends
//   Staying on top, and input that ends nothing
//   Failing without GL, and the modes without a window
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/commands.h"
#include "support/processes.h"
#include "support/window_class.h"

namespace {

using namespace std::chrono_literals;

// ---- The saver's process and its window ---------------------------------

constexpr char kTitle[] = "morva! screen saver v1e-32 beta";

// One run of the saver, its standard streams kept in files; message boxes
// only go to standard error.
class SaverProcess : public ChildProcess {
public:
    explicit SaverProcess(const std::vector<std::string>& arguments,
                          const std::vector<Setting>& environment = {})
        : ChildProcess(MORVA_TEST_SAVER, arguments, withoutDialogs(environment))
    {
    }

private:
    static std::vector<Setting> withoutDialogs(std::vector<Setting> environment)
    {
        environment.insert(environment.begin(), {"MORVA_MESSAGEBOX", "stderr"});
        return environment;
    }
};

// The id of the saver's viewable window, waiting for it up to a minute (the
// scene is generated and loaded first); empty when none appeared.
std::string waitForSaverWindow(SaverProcess& saver)
{
    return waitForViewableWindow(std::string("^") + kTitle + "$",
                                 [&] { return !saver.running(); });
}

// Whether the display (null: $DISPLAY) has a window with the saver's title.
bool saverWindowExists(const char* display = nullptr)
{
    const std::string prefix = display != nullptr ? std::string("DISPLAY=") + display + " " : "";
    return !commandOutput(prefix + "xdotool search --name '^" + kTitle + "$' 2>/dev/null").empty();
}

// ---- Cursor travel and the ways a run ends ------------------------------

// The saver reads the cursor when it handles a move, not from the move
// itself, so two moves handled together count as one. Nothing outside the
// saver tells when it has handled one; the pause is many frame times even on
// a slow, busy machine.
void moveCursorAndPause(int x, int y)
{
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(1s);
}

// Starting from a parked cursor: the first move that only records where the
// cursor is, then 60 across and 40 down, exactly the travel that is still
// allowed.
void travelOneHundredPixels()
{
    moveCursorAndPause(300, 300);
    moveCursorAndPause(360, 300);
    moveCursorAndPause(360, 340);
}

// Ways a running saver is stopped.
struct Ending {
    const char* name;
    void (*stop)();
};

void pressEscape() { xdotool("key Escape"); }
void clickLeft() { xdotool("click 1"); }
void clickRight() { xdotool("click 3"); }

void moveTheMouse()
{
    // One pixel more than is allowed.
    travelOneHundredPixels();
    xdotool("mousemove 361 340");
}

class SaverRun : public testing::TestWithParam<Ending> {};

TEST_P(SaverRun, CoversTheScreenKeepsRunningAndEndsWithZeroWhenStopped)
{
    // Park the cursor away from where the moves start, while no window is
    // there to see it.
    xdotool("mousemove 200 200");
    SaverProcess saver({"s"});
    const std::string id = waitForSaverWindow(saver);
    ASSERT_FALSE(id.empty()) << "no saver window; stderr: " << saver.errors();

    // The window is shown at its opening size and covers the screen a moment
    // later: 1024 + border 1 - 1 across, 768 + border 1 - 2 down, topmost.
    WindowGeometry g;
    waitUntil([&] {
        g = windowGeometry(id);
        return g.width == 1024 && g.height == 767;
    });
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 767);
    EXPECT_TRUE(g.viewable);
    EXPECT_TRUE(g.overrideRedirect) << "no window manager runs, so it places itself on top";

    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(saver.running()) << "it stopped by itself; stderr: " << saver.errors();

    GetParam().stop();
    EXPECT_EQ(saver.waitForExit(), 0) << "stderr: " << saver.errors();
    // Window, context, device context and class were all released without
    // a shutdown error, and the window is gone from the server.
    EXPECT_EQ(saver.errors().find("ERROR"), std::string::npos) << saver.errors();
    EXPECT_FALSE(saverWindowExists());
}

INSTANTIATE_TEST_SUITE_P(Endings, SaverRun,
                         testing::Values(Ending{"Escape", pressEscape}, Ending{"LeftClick", clickLeft},
                                         Ending{"RightClick", clickRight},
                                         Ending{"MouseTravel", moveTheMouse}),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

TEST(SaverStop, ATerminationSignalClosesItInOrderWithZero)
{
    SaverProcess saver({"s"});
    ASSERT_FALSE(waitForSaverWindow(saver).empty()) << saver.errors();
    // The signal is caught from the program's start; the settings it leaves
    // in the server are checked by the session tests.
    ASSERT_TRUE(waitUntil([&] { return saver.catches(SIGTERM); })) << saver.errors();
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    EXPECT_EQ(saver.errors().find("ERROR"), std::string::npos) << saver.errors();
    EXPECT_FALSE(saverWindowExists());
}

// ---- Staying on top, and input that ends nothing ------------------------

LResult plainProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return defaultWindowProcedure(window, message, wParam, lParam);
}

TEST(SaverStacking, AWindowMappedOverTheSaverIsCoveredAgain)
{
    SaverProcess saver({"s"});
    ASSERT_FALSE(waitForSaverWindow(saver).empty()) << saver.errors();

    // Another client's window, raised over the saver.
    ASSERT_TRUE(registerWindowClass(testWindowClass("intruder", plainProcedure)));
    WindowHandle intruder = createWindow(0, "intruder", "intruder window", WS_POPUP, 100, 100, 200,
                                         200, nullptr, moduleHandle());
    ASSERT_NE(intruder, nullptr);
    showWindow(intruder, SW_SHOW);

    // xwininfo lists the root's children top first: the saver must come back
    // to the head of the list.
    std::string stacking;
    waitUntil([&] {
        stacking = commandOutput("xwininfo -root -children");
        const size_t saverAt = stacking.find(kTitle);
        const size_t intruderAt = stacking.find("intruder window");
        return saverAt != std::string::npos && intruderAt != std::string::npos &&
               saverAt < intruderAt;
    });
    EXPECT_LT(stacking.find(kTitle), stacking.find("intruder window")) << stacking;
    destroyWindow(intruder);
    unregisterWindowClass("intruder", moduleHandle());

    xdotool("key Escape");
    EXPECT_EQ(saver.waitForExit(), 0);
}

TEST(SaverTravel, OneHundredPixelsOfTravelDoNotStopIt)
{
    xdotool("mousemove 200 200");
    SaverProcess saver({"s"});
    ASSERT_FALSE(waitForSaverWindow(saver).empty()) << saver.errors();
    travelOneHundredPixels();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(saver.running());
    // Other keys are recorded but end nothing either.
    xdotool("key a Return F5");
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(saver.running());
    xdotool("key Escape");
    EXPECT_EQ(saver.waitForExit(), 0);
}

// ---- Failing without GL, and the modes without a window -----------------

TEST(SaverFailures, AWindowThatCannotGetGlShowsOneErrorAfterReleasingEverythingAndEndsWithOne)
{
    struct Case {
        const char* what;
        std::vector<std::string> serverOptions;
        std::vector<Setting> environment;
        const char* message;
    };
    const Case cases[] = {
        {"a server without GLX has no GL pixel format", {"-extension", "GLX"}, {},
         "morva: the X display :N has no GLX extension\nERROR: Can't Find A Suitable PixelFormat.\n"},
        // Indirect rendering asked for by the client, refused by the server.
        {"a server that refuses the context", {"-iglx"}, {{"LIBGL_ALWAYS_INDIRECT", "1"}},
         "ERROR: Can't Create A GL Rendering Context.\n"},
    };
    for (const Case& c : cases) {
        PrivateXServer server("640x480x24", c.serverOptions);
        ASSERT_FALSE(server.display().empty()) << c.what << ": no Xvfb";
        std::vector<Setting> environment = c.environment;
        environment.push_back({"DISPLAY", server.display().c_str()});
        SaverProcess saver({"s"}, environment);
        EXPECT_EQ(saver.waitForExit(), 1) << c.what;
        // Exactly one message and its cause, and no shutdown error from
        // releasing what was made before the failing step.
        // The cause names the display (":N" in the table).
        std::string message = c.message;
        const size_t display = message.find(":N");
        if (display != std::string::npos)
            message.replace(display, 2, server.display());
        EXPECT_EQ(saver.errors(), message) << c.what;
        EXPECT_EQ(saver.output(), "") << c.what << ": no scene is loaded";
        EXPECT_FALSE(saverWindowExists(server.display().c_str())) << c.what;
    }
}

TEST(SaverModes, PreviewAndPasswordRequestsEndAtOnceWithoutAWindow)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/p", "1234"}, std::vector<std::string>{"/a", "1234"}}) {
        // Once on the real display, once where any window attempt would
        // fail loudly.
        for (const std::vector<Setting>& environment :
             {std::vector<Setting>{}, std::vector<Setting>{{"DISPLAY", ":98765"}}}) {
            SaverProcess saver(arguments, environment);
            EXPECT_EQ(saver.waitForExit(), 0) << arguments[0];
            EXPECT_EQ(saver.errors(), "") << arguments[0];
            EXPECT_EQ(saver.output(), "") << arguments[0];
        }
    }
    EXPECT_FALSE(saverWindowExists());
}

// The program's own arguments, joined as the command line: exactly one
// word "--help" or "--version", nothing more, answers on standard output.
TEST(SaverModes, HelpAndVersionPrintOnStandardOutputWithoutAWindow)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string output;  // how standard output starts
    };
    const Case cases[] = {
        {{"--help"}, "Usage: morva s "},
        {{"--version"}, std::string("morva ") + MORVA_VERSION + "\n"},
        {{"--help", "--version"}, ""},  // two words: the rule, and the first 's' runs the saver
    };
    for (const Case& c : cases) {
        // Where any window attempt would fail loudly.
        SaverProcess saver(c.arguments, {{"DISPLAY", ":98765"}, {"WAYLAND_DISPLAY", nullptr}});
        const int exitCode = saver.waitForExit();
        if (c.output.empty()) {
            EXPECT_EQ(exitCode, 1) << c.arguments.size() << " words run the saver, which fails";
            EXPECT_EQ(saver.output(), "");
            continue;
        }
        EXPECT_EQ(exitCode, 0) << c.arguments[0];
        EXPECT_EQ(saver.output().rfind(c.output, 0), 0u) << saver.output();
        EXPECT_EQ(saver.errors(), "") << c.arguments[0];
    }
    EXPECT_FALSE(saverWindowExists());
}

TEST(SaverModes, ConfigureAndEmptyCommandLinesShowTheAboutBoxAndEndWithZero)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"c"}, std::vector<std::string>{}, std::vector<std::string>{"/c:1234"}}) {
        SaverProcess saver(arguments);
        EXPECT_EQ(saver.waitForExit(), 0);
        const std::string errors = saver.errors();
        EXPECT_EQ(errors.rfind(std::string(kTitle) + " / ", 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_FALSE(saverWindowExists());
    }
}

}  // namespace
