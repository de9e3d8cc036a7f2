// The module as its host runs it, each test on an X server of its own: the
// frame pacing of -delay (swaps counted by a preloaded counter), how a stop
// signal ends it (cleaned up, then killed by that very signal, as the daemon
// expects), and what its own window tells window tools.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/processes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMeasuringTime = std::chrono::seconds(3);

std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "morva-module-" + std::to_string(getpid()) + "-" + name;
}

// Reads the count the preloaded library keeps in the file.
uint64_t swapsSoFar(const std::string& path)
{
    uint64_t count = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    if (pread(fd, &count, sizeof count, 0) != ssize_t(sizeof count))
        count = 0;
    close(fd);
    return count;
}

class ModuleRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().empty()) << "the private Xvfb did not start";
        // For the X tools the test runs; each test is a process of its own.
        setenv("DISPLAY", server.display().c_str(), 1);
        counter = tempPath("swaps");
        calls = tempPath("calls");
        std::remove(counter.c_str());
        std::remove(calls.c_str());
    }
    void TearDown() override
    {
        std::remove(counter.c_str());
        std::remove(calls.c_str());
    }

    // displayName: what the module finds in DISPLAY (null: nothing).
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                        const char* displayName = "")
    {
        return std::make_unique<ChildProcess>(
            MORVA_TEST_MODULE, arguments,
            std::vector<Setting>{{"DISPLAY", displayName == nullptr || *displayName
                                                 ? displayName
                                                 : server.display().c_str()},
                                 {"XSCREENSAVER_WINDOW", nullptr},
                                 {"LD_PRELOAD", MORVA_TEST_FRAME_COUNTER},
                                 {"MORVA_FRAME_COUNTER", counter.c_str()},
                                 {"MORVA_CALL_LOG", calls.c_str()}});
    }

    // Frames a second over kMeasuringTime, once frames are coming; -1 when
    // none came.
    double measuredRate(ChildProcess& module)
    {
        if (!waitUntil([&] { return swapsSoFar(counter) > 5 || !module.running(); }))
            return -1;
        const auto t0 = Clock::now();
        const uint64_t c0 = swapsSoFar(counter);
        std::this_thread::sleep_for(kMeasuringTime);
        const uint64_t c1 = swapsSoFar(counter);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        return module.running() ? double(c1 - c0) / seconds : -1;
    }

    std::string windowOf(ChildProcess& module)
    {
        std::string id;
        waitUntil([&] {
            id = firstLine(commandOutput("xdotool search --limit 1 --pid " +
                                         std::to_string(module.pid()) + " 2>/dev/null"));
            return !id.empty() || !module.running();
        });
        return id;
    }

    PrivateXServer server{"320x240x24"};
    std::string counter, calls;
};

// A delay long beside a frame's drawing time, so the comparison holds on a
// loaded machine too: load can only slow the unpaced run towards the paced
// one, and at 320x240 even a busy runner draws several times 10 frames a
// second.
constexpr long kTestDelay = 100000;
constexpr double kPacedRate = 1e6 / kTestDelay;

TEST_F(ModuleRun, DelayHoldsTheFrameRateAndZeroRunsFaster)
{
    auto paced = start({"-root", "-delay", std::to_string(kTestDelay)});
    const double pacedRate = measuredRate(*paced);
    paced->signal(SIGTERM);
    paced->waitForExit();
    std::remove(counter.c_str());

    auto unpaced = start({"-root", "-delay", "0"});
    const double unpacedRate = measuredRate(*unpaced);
    unpaced->signal(SIGTERM);
    unpaced->waitForExit();

    std::printf("-delay %ld: %.1f fps, -delay 0: %.1f fps (%.2f times)\n", kTestDelay, pacedRate,
                unpacedRate, unpacedRate / pacedRate);
    ASSERT_GT(pacedRate, 0) << paced->errors();
    ASSERT_GT(unpacedRate, 0) << unpaced->errors();
    // One frame more than the paced rate can fall inside the measuring span.
    EXPECT_LE(pacedRate, kPacedRate + 1.0 / std::chrono::duration<double>(kMeasuringTime).count());
    EXPECT_GT(unpacedRate, pacedRate * 1.5);
}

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
