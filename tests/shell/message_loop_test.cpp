// The run mode's message loop on a real saver window ($DISPLAY): how it ends
// and what it returns. No scene is loaded, so the window is marked inactive
// and the loop only polls and swaps.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/keys.h"
#include "platform/messages.h"
#include "shell/entry.h"
#include "shell/frame.h"
#include "shell/window.h"

namespace {

using namespace std::chrono_literals;

class MessageLoop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openWindow("message loop test", 320, 240, 32));
        active = false;
    }
    void TearDown() override
    {
        closeWindow();
        std::fill(std::begin(keys), std::end(keys), false);
    }

    // Runs the loop; a click after a few seconds makes sure it ends even
    // when what the test sent did not end it.
    int runWithWatchdog(std::chrono::milliseconds& took)
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool loopEnded = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, 4s, [&] { return loopEnded; }))
                std::system("xdotool mousemove 100 100 click 1");
        });
        const auto start = std::chrono::steady_clock::now();
        const int code = runMessageLoop();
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

void tap(uint8_t key)
{
    postMessage(saverWindow, WM_KEYDOWN, key, 1);
    postMessage(saverWindow, WM_KEYUP, key, static_cast<LParam>(0xC0000001u));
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
    EXPECT_LT(took, 3s) << "ended by the watchdog, not by Escape";
    EXPECT_EQ(animTime, 0) << "the Tab tap rewound the animation";
    EXPECT_FALSE(keys[VK_ESCAPE]);
}

TEST_F(MessageLoop, AQuitRequestEndsItWithTheRequestsCodeAfterEarlierMessages)
{
    postMessage(saverWindow, WM_KEYDOWN, 'A', 1);
    postQuitMessage(0);
    std::chrono::milliseconds took{};
    EXPECT_EQ(runWithWatchdog(took), 0);
    EXPECT_LT(took, 3s);
    EXPECT_TRUE(keys['A']) << "dispatched before the quit was taken";
}

}  // namespace
