// The run mode's message loop on a real saver window ($DISPLAY): how it ends,
// what it returns and when it swaps. No scene is loaded, so the window is
// marked inactive and the loop only polls and swaps; what reaches the screen
// is read back from the server.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <GL/gl.h>

#include "hosts/x11/window.h"
#include "hosts/x11/x11_saver.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "shell/frame.h"
#include "support/commands.h"
#include "support/environment.h"

namespace {

using namespace std::chrono_literals;

class MessageLoop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openWindow("message loop test", 320, 240, 32));
        // Showing the window brings its activation (the focus arrives as an
        // X event); take that first, or it would make the window active again
        // inside the loop.
        Message message;
        while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
            dispatchMessage(message);
        saverWindowState.active = false;
    }
    void TearDown() override
    {
        closeWindow();
        std::fill(std::begin(saverWindowState.keys), std::end(saverWindowState.keys), false);
    }

    // Runs the loop; a click after 30 s makes sure it ends even when what
    // the test sent did not end it.
    int runWithWatchdog(std::chrono::milliseconds& took)
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool loopEnded = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, 30s, [&] { return loopEnded; }))
                std::system("xdotool mousemove 100 100 click 1");
        });
        const auto start = std::chrono::steady_clock::now();
        const int code = exitCodeNumber(runMessageLoop());
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        {
            std::lock_guard<std::mutex> lock(mutex);
            loopEnded = true;
        }
        ended.notify_one();
        watchdog.join();
        return code;
    }
};

// Fills the back buffer only: it reaches the screen with the next swap.
void paintBackBufferGreen()
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
}

void tap(uint8_t key)
{
    postMessage(saverWindowState.window, WM_KEYDOWN, key, 1);
    postMessage(saverWindowState.window, WM_KEYUP, key, static_cast<LParam>(0xC0000001u));
}

TEST_F(MessageLoop, AnEscapeTapReadInOneGoWithItsReleaseStillEndsItWithZero)
{
    // Press and release both queued before the first idle pass: the key
    // table is clear again by the time the loop looks.
    animTime = 5;
    tap(VK_TAB);
    tap(VK_ESCAPE);
    std::chrono::milliseconds took{};
    EXPECT_EQ(runWithWatchdog(took), 0);
    EXPECT_LT(took, 25s) << "ended by the watchdog, not by Escape";
    EXPECT_EQ(animTime, 0) << "the Tab tap rewound the animation";
    EXPECT_FALSE(saverWindowState.keys[VK_ESCAPE]);
}

TEST_F(MessageLoop, AnInactiveWindowIsStillSwapped)
{
    paintBackBufferGreen();
    const uint32_t framesBefore = frameCount;
    // A click ends the loop once the picture is on the screen.
    std::atomic<bool> shown{false};
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!shown && std::chrono::steady_clock::now() < deadline)
            shown = screenColour(160, 120) == "#00FF00";
        std::system("xdotool mousemove 100 100 click 1");
    });
    std::chrono::milliseconds took{};
    EXPECT_EQ(runWithWatchdog(took), 0);
    watcher.join();
    EXPECT_TRUE(shown) << "the back buffer never reached the screen";
    EXPECT_EQ(frameCount, framesBefore) << "no frame is drawn while inactive";
}

TEST_F(MessageLoop, EscapeEndsItBeforeTheSwap)
{
    paintBackBufferGreen();
    tap(VK_ESCAPE);
    std::chrono::milliseconds took{};
    EXPECT_EQ(runWithWatchdog(took), 0);
    EXPECT_LT(took, 25s) << "ended by the watchdog, not by Escape";
    // A swap would have left its picture in the connection's output buffer;
    // polling sends it, and the server shows it well within a second.
    Message message;
    peekMessage(message, nullptr, 0, 0, PM_NOREMOVE);
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < deadline)
        ASSERT_NE(screenColour(160, 120), "#00FF00") << "swapped on the pass that ended it";
}

TEST_F(MessageLoop, AQuitRequestEndsItWithTheRequestsCodeAfterEarlierMessages)
{
    constexpr uint8_t kKeyA = 'A';  // letters are their own virtual-key codes
    postMessage(saverWindowState.window, WM_KEYDOWN, kKeyA, 1);
    postQuitMessage(0);
    std::chrono::milliseconds took{};
    EXPECT_EQ(runWithWatchdog(took), 0);
    EXPECT_LT(took, 25s);
    EXPECT_TRUE(saverWindowState.keys[kKeyA]) << "dispatched before the quit was taken";
}

TEST_F(MessageLoop, NothingIsSwappedWhileTheMonitorSleepsAndASignalStillEndsIt)
{
    const std::string power = testing::TempDir() + "morva-loop-power-" + std::to_string(getpid());
    ScopedEnvironment powerFile("MORVA_MONITOR_POWER_FILE", power.c_str());
    std::ofstream(power) << "off\n";
    catchTerminationSignals();
    paintBackBufferGreen();

    std::atomic<bool> swappedAsleep{false}, shownAwake{false};
    std::thread sleeper([&] {
        const auto asleepUntil = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < asleepUntil)
            if (screenColour(160, 120) == "#00FF00")
                swappedAsleep = true;
        std::ofstream(power) << "on\n";
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!shownAwake && std::chrono::steady_clock::now() < deadline)
            shownAwake = screenColour(160, 120) == "#00FF00";
        std::ofstream(power) << "off\n";
        std::this_thread::sleep_for(1500ms);  // asleep again, waiting on input
        kill(getpid(), SIGTERM);
    });
    std::chrono::milliseconds took{};
    EXPECT_EQ(runWithWatchdog(took), 0);
    sleeper.join();
    std::remove(power.c_str());
    EXPECT_FALSE(swappedAsleep) << "swapped while the monitor slept";
    EXPECT_TRUE(shownAwake) << "no swap once the monitor woke";
    EXPECT_LT(took, 25s) << "the signal did not end it; the watchdog did";
}

}  // namespace
