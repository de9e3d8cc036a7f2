#include "hosts/x11/pacing.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Above this a "rate" is no pacing in any sense a user could want.
constexpr double kHighestRate = 100000.0;

}  // namespace

PacingChoice pacingFromSetting(const char* setting)
{
    PacingChoice choice;
    choice.followRefresh = true;
    if (setting == nullptr || *setting == '\0')
        return choice;
    char* end = nullptr;
    errno = 0;
    const double rate = std::strtod(setting, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(rate) || rate < 0 || rate > kHighestRate)
        return choice;
    choice.followRefresh = false;
    choice.swapWaits = rate > 0;
    choice.rateHz = rate;
    return choice;
}

double pacedRate(const PacingChoice& choice, double refreshHz)
{
    if (!choice.followRefresh)
        return choice.rateHz;
    if (choice.swapWaits)
        return 0;
    return refreshHz > 0 ? refreshHz : kUnknownRefreshHz;
}

void FramePacer::setRate(double framesPerSecond)
{
    if (!(framesPerSecond > 0)) {
        period_ = Clock::duration::zero();
        return;
    }
    period_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / framesPerSecond));
}

uint32_t FramePacer::millisecondsUntilDue(Clock::time_point now) const
{
    if (period_ == Clock::duration::zero() || !started_ || now >= due_)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(due_ - now).count();
    return uint32_t((left + 999) / 1000);
}

void FramePacer::frameStarted(Clock::time_point now)
{
    if (period_ == Clock::duration::zero())
        return;
    // On time: the next is due a period after this one was due. Late by a
    // whole period or more (a slow frame, a sleeping monitor): from now.
    due_ = started_ && now - due_ < period_ ? due_ + period_ : now + period_;
    started_ = true;
}
