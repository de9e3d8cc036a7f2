// The programs, built with ThreadSanitizer, run whole with their threads:
// the stand-alone saver on an X server of its own whose RandR monitors come
// and go while it runs (views placed again, their workers ended and made),
// the saver on a headless sway with two outputs (two views, two workers),
// and the xscreensaver module. Each must end as it documents with no
// report: a report makes the program exit 66 (the suppressions of
// tools/run-tests.sh, tools/tsan-suppressions.txt, leave out Mesa's
// uninstrumented driver alone).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/commands.h"
#include "support/environment.h"
#include "support/processes.h"
#ifdef MORVA_TEST_WAYLAND
#include "support/private_compositor.h"
#endif

namespace {

using namespace std::chrono_literals;

constexpr char kTitle[] = "morva! screen saver v1e-32 beta";
constexpr char kReport[] = "ThreadSanitizer";
// An instrumented program runs many times slower: time enough for the
// load, the first frames and a few changes.
constexpr auto kRunning = 4s;

void setMonitor(const std::string& name, const std::string& geometry, bool withOutput)
{
    EXPECT_EQ(std::system(("xrandr --setmonitor " + name + " " + geometry + " " +
                           (withOutput ? "screen" : "none") + " >/dev/null 2>&1")
                              .c_str()),
              0)
        << name;
}

TEST(WholeProgramThreads, TheSaverOnX11WithItsMonitorsChanging)
{
    PrivateXServer server("1280x480x24");
    ASSERT_FALSE(server.display().empty());
    ScopedEnvironment display("DISPLAY", server.display().c_str());
    setMonitor("left", "640/100x480/100+0+0", true);
    setMonitor("right", "640/100x480/100+640+0", false);
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, {{"MORVA_MESSAGEBOX", "stderr"}});
    ASSERT_FALSE(waitForViewableWindow(std::string("^") + kTitle + "$", [&] { return !saver.running(); })
                     .empty())
        << saver.errors();
    for (int change = 0; change < 3; ++change) {
        std::this_thread::sleep_for(kRunning / 4);
        EXPECT_EQ(std::system("xrandr --delmonitor right >/dev/null 2>&1"), 0);
        std::this_thread::sleep_for(kRunning / 4);
        setMonitor("right", change % 2 ? "640/100x480/100+640+0" : "320/100x480/100+640+0", false);
    }
    std::this_thread::sleep_for(kRunning / 4);
    ASSERT_TRUE(saver.running()) << saver.errors();
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    EXPECT_EQ(saver.errors().find(kReport), std::string::npos) << saver.errors();
}

#ifdef MORVA_TEST_WAYLAND
TEST(WholeProgramThreads, TheSaverOnATwoOutputSway)
{
    PrivateCompositor sway(CompositorKind::Sway, 2,
                           "output HEADLESS-1 resolution 640x480 position 0 0\n"
                           "output HEADLESS-2 resolution 480x640 position 640 0\n");
    ASSERT_TRUE(sway.ready()) << sway.log();
    ChildProcess saver(MORVA_TEST_SAVER, {"s"},
                       {{"DISPLAY", nullptr},
                        {"MORVA_PLATFORM", nullptr},
                        {"WAYLAND_DISPLAY", sway.display().c_str()},
                        {"MORVA_MESSAGEBOX", "stderr"},
                        {"MORVA_VERBOSE", "1"}});
    std::this_thread::sleep_for(2 * kRunning);
    ASSERT_TRUE(saver.running()) << saver.errors();
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    const std::string errors = saver.errors();
    EXPECT_EQ(errors.find(kReport), std::string::npos) << errors;
    // Both views were drawn, each with its own worker.
    EXPECT_NE(errors.find("output HEADLESS-1 (640x480): "), std::string::npos) << errors;
    EXPECT_NE(errors.find("output HEADLESS-2 (480x640): "), std::string::npos) << errors;
}
#endif

TEST(WholeProgramThreads, TheModuleOnTheRootWindow)
{
    PrivateXServer server("800x600x24");
    ASSERT_FALSE(server.display().empty());
    ChildProcess module(MORVA_TEST_MODULE, {"-root"},
                        {{"DISPLAY", server.display().c_str()}, {"MORVA_MESSAGEBOX", "stderr"}});
    std::this_thread::sleep_for(2 * kRunning);
    ASSERT_TRUE(module.running()) << module.errors();
    module.signal(SIGTERM);
    // The module ends as the daemon expects of a hack: by the signal itself.
    module.waitForExit();
    EXPECT_EQ(module.endingSignal(), SIGTERM) << module.errors();
    EXPECT_EQ(module.errors().find(kReport), std::string::npos) << module.errors();
}

}  // namespace
