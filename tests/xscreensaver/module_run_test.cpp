// The module as its host runs it, each test on an X server of its own: how
// a stop signal ends it (cleaned up, then killed by that very signal, as the
// daemon expects), which display it opens, and what its own window tells
// window tools.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "module_run.h"

namespace {

struct StopCase {
    int signal;
    const char* name;
};

class ModuleStop : public ModuleRun, public testing::WithParamInterface<StopCase> {};

TEST_P(ModuleStop, CleansUpThenEndsByTheSignal)
{
    auto module = start({"-delay", "20000"});
    ASSERT_TRUE(waitUntil([&] { return swapsSoFar(counter) > 2 || !module->running(); }))
        << module->errors();
    ASSERT_TRUE(module->running()) << module->errors();
    const std::string window = windowOf(*module);
    ASSERT_FALSE(window.empty());

    module->signal(GetParam().signal);
    EXPECT_EQ(module->waitForExit(std::chrono::seconds(5)), -1) << "no exit code: a signal";
    EXPECT_EQ(module->endingSignal(), GetParam().signal);
    EXPECT_EQ(fileText(calls), "glXDestroyContext\nXDestroyWindow\nXCloseDisplay\n")
        << "the context, the window and the display are released first";
    int code = 0;
    commandOutput("xwininfo -id " + window + " >/dev/null 2>&1", &code);
    EXPECT_NE(code, 0) << "the window is gone";
    EXPECT_EQ(module->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ModuleStop,
                         testing::Values(StopCase{SIGTERM, "SIGTERM"}, StopCase{SIGINT, "SIGINT"},
                                         StopCase{SIGHUP, "SIGHUP"}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ModuleRun, DisplayOptionSelectsTheDisplay)
{
    // Without it the module could only fail: no DISPLAY at all, or one with
    // no server.
    for (const char* environment : {static_cast<const char*>(nullptr), ":987654"}) {
        SCOPED_TRACE(environment == nullptr ? "DISPLAY unset" : environment);
        auto module = start({"-display", server.display(), "-delay", "20000"}, environment);
        EXPECT_FALSE(windowOf(*module).empty()) << module->errors();
        module->signal(SIGTERM);
        module->waitForExit();
    }
}

TEST_F(ModuleRun, OwnWindowNamesItsProcessAndTheSaversClass)
{
    auto module = start({"-geometry", "200x150+30+40"});
    const std::string window = windowOf(*module);
    ASSERT_FALSE(window.empty()) << module->errors();
    const std::string properties = commandOutput("xprop -id " + window + " _NET_WM_PID WM_CLASS WM_NAME");
    EXPECT_NE(properties.find("_NET_WM_PID(CARDINAL) = " + std::to_string(module->pid())),
              std::string::npos)
        << properties;
    EXPECT_NE(properties.find("WM_CLASS(STRING) = \"morva\", \"OpenGL\""), std::string::npos)
        << properties;
    EXPECT_NE(properties.find("WM_NAME(STRING) = \"morva!\""), std::string::npos) << properties;
    const WindowGeometry g = windowGeometry(window);
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 150);
    EXPECT_EQ(g.x, 30);
    EXPECT_EQ(g.y, 40);
    module->signal(SIGTERM);
    module->waitForExit();
}

}  // namespace
