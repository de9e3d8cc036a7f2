// The module's frame pacing: -delay holds the rate down, -delay 0 does not.
// A comparison of frame rates, so ctest runs it alone: beside a full suite
// on a small runner, the unpaced module can fall to the paced rate.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>

#include "module_run.h"

namespace {

TEST_F(ModuleRun, DelayHoldsTheFrameRateAndZeroRunsFaster)
{
    auto paced = start({"-root", "-delay", "20000"});
    const double pacedRate = measuredRate(*paced);
    paced->signal(SIGTERM);
    paced->waitForExit();
    std::remove(counter.c_str());

    auto unpaced = start({"-root", "-delay", "0"});
    const double unpacedRate = measuredRate(*unpaced);
    unpaced->signal(SIGTERM);
    unpaced->waitForExit();

    std::printf("-delay 20000: %.1f fps, -delay 0: %.1f fps (%.2f times)\n", pacedRate,
                unpacedRate, unpacedRate / pacedRate);
    ASSERT_GT(pacedRate, 0) << paced->errors();
    ASSERT_GT(unpacedRate, 0) << unpaced->errors();
    // One frame more than 50 a second can fall inside the measuring span.
    EXPECT_LE(pacedRate, 50.0 + 1.0 / std::chrono::duration<double>(kMeasuringTime).count());
    EXPECT_GT(unpacedRate, pacedRate * 1.2);
}

}  // namespace
