// The fixture of the module's run tests: each test has an X server of its
// own (320x240) and starts the built module on it with a preloaded frame
// counter, which keeps the number of buffer swaps in a file the test reads,
// and a call log of how the module let go of the server. Shared by the run
// tests and the pacing test, which ctest runs alone.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/processes.h"

using Clock = std::chrono::steady_clock;

constexpr auto kMeasuringTime = std::chrono::seconds(3);

inline std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "morva-module-" + std::to_string(getpid()) + "-" + name;
}

// Reads the count the preloaded library keeps in the file.
inline uint64_t swapsSoFar(const std::string& path)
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
