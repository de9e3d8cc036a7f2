// The stand-alone saver's pacing: what MORVA_MAX_FPS and the GL's answer
// make of the frame rate, and when the pacer lets the next frame start
// (on synthetic times: nothing here sleeps or measures).
#include <gtest/gtest.h>

#include <chrono>

#include "hosts/x11/pacing.h"

namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(Pacing, TheSettingTheSwapAndTheRefreshDecideTheRate)
{
    const struct {
        const char* setting;
        bool asksSwapWait;  // what is asked of the GL
        bool swapWaits;     // what the GL answers
        double refreshHz;
        double rate;
    } cases[] = {
        {nullptr, true, false, 0, 60},        // Xvfb: no swap control, no mode timings
        {nullptr, true, false, 75, 75},       // the monitors' highest rate
        {nullptr, true, true, 75, 0},         // the swap waits: it paces
        {"", true, false, 144, 144},
        {"0", false, false, 75, 0},           // unpaced, swaps not waiting either
        {"30", true, true, 75, 30},           // a rate set wins, swap or not
        {"30", true, false, 75, 30},
        {"12.5", true, false, 0, 12.5},
        {"-5", true, false, 75, 75},          // not a rate: as if unset
        {"fast", true, false, 75, 75},
        {"60fps", true, false, 0, 60},
        {"1e9", true, false, 50, 50},
        {"nan", true, false, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        PacingChoice choice = pacingFromSetting(c.setting);
        EXPECT_EQ(choice.swapWaits, c.asksSwapWait);
        choice.swapWaits = c.swapWaits && choice.swapWaits;
        EXPECT_DOUBLE_EQ(pacedRate(choice, c.refreshHz), c.rate);
    }
}

TEST(Pacing, FramesAreDueAPeriodApartOnAverageAndALateOneIsNotMadeUpFor)
{
    FramePacer pacer(50);  // 20 ms
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(pacer.millisecondsUntilDue(t0), 0u) << "the first frame at once";
    pacer.frameStarted(t0);
    EXPECT_EQ(pacer.millisecondsUntilDue(t0), 20u);
    EXPECT_EQ(pacer.millisecondsUntilDue(t0 + 19500us), 1u) << "rounded up, never early";
    EXPECT_EQ(pacer.millisecondsUntilDue(t0 + 20ms), 0u);

    // Woken 3 ms late: the next is still due at 40 ms, not at 43.
    pacer.frameStarted(t0 + 23ms);
    EXPECT_EQ(pacer.millisecondsUntilDue(t0 + 23ms), 17u);

    // A frame that took 100 ms: the next comes a period after it, with no burst.
    pacer.frameStarted(t0 + 140ms);
    EXPECT_EQ(pacer.millisecondsUntilDue(t0 + 140ms), 20u);
    pacer.frameStarted(t0 + 160ms);
    EXPECT_EQ(pacer.millisecondsUntilDue(t0 + 161ms), 19u);
}

TEST(Pacing, NoRateNeverWaits)
{
    FramePacer pacer;
    const Clock::time_point t0 = Clock::now();
    pacer.frameStarted(t0);
    EXPECT_EQ(pacer.millisecondsUntilDue(t0), 0u);
    pacer.setRate(0);
    pacer.frameStarted(t0);
    EXPECT_EQ(pacer.millisecondsUntilDue(t0 + 1ms), 0u);
}

}  // namespace
