// The stand-alone saver's frame pacing: one frame a refresh of the monitors,
// as on a display whose swaps wait for the refresh, so the animation (one
// fixed step a frame) runs at the speed it was made for and a GL that does
// not wait (a software GL, a virtual server) does not spin every core.
//
// Where the swap waits (a swap interval of 1 took), the swap paces the loop
// and nothing sleeps. Where it does not, the loop sleeps until the next
// frame is due, at the highest refresh rate among the monitors (60 Hz when
// they do not say). MORVA_MAX_FPS overrides both: a rate in frames a second
// the loop sleeps to, or 0 for no pacing at all (nor a swap that waits).
#pragma once

#include <chrono>
#include <cstdint>

constexpr char kMaxFpsSetting[] = "MORVA_MAX_FPS";
constexpr double kUnknownRefreshHz = 60.0;

struct PacingChoice {
    bool swapWaits = true;       // asked of the GL before it answers; what it answered after
    bool followRefresh = false;  // no rate set: the monitors' refresh unless the swap waits
    double rateHz = 0;           // the rate set; 0: none (unpaced unless following the refresh)
};

// From MORVA_MAX_FPS (null: unset; anything but a number >= 0 counts as
// unset), before the swap interval is asked for: swapWaits says which to ask
// for, 1 or 0. The host stores the GL's answer in swapWaits.
PacingChoice pacingFromSetting(const char* setting);
// The rate the loop sleeps to, in frames a second, with the monitors'
// highest refresh rate (0: unknown); 0 for none.
double pacedRate(const PacingChoice& choice, double refreshHz);

// When the next frame is due, counted from each frame's due time so that the
// average rate is the one asked for; a frame that comes late is not made up
// for by rushing the ones after it.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(double framesPerSecond = 0) { setRate(framesPerSecond); }
    void setRate(double framesPerSecond);
    // Whole milliseconds to wait from `now` until the next frame (rounded
    // up, so a wait never ends early); 0 when it is due, or pacing is off.
    uint32_t millisecondsUntilDue(Clock::time_point now) const;
    // A frame starts at `now`: the next is due a period after this one was.
    void frameStarted(Clock::time_point now);

private:
    Clock::duration period_{};
    Clock::time_point due_{};
    bool started_ = false;
};
