// The ThreadSanitizer suppressions of tools/run-tests.sh
// (tools/tsan-suppressions.txt) hide the reports of Mesa's uninstrumented
// software driver and nothing of ours. With the file, a race made on purpose
// in our own code is still reported, in plain code and inside an intercepted
// call alike, while the driver is loaded and drawing on its own threads; and
// the saver's whole run on headless sway, where the driver's own reports
// come, ends cleanly with 0.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/private_compositor.h"
#include "support/processes.h"

namespace {

using namespace std::chrono_literals;

constexpr char kReport[] = "WARNING: ThreadSanitizer";
constexpr int kReportedExit = 66;

// The options of the suite's pass, with this file's suppressions.
const std::string kOptions =
    std::string("halt_on_error=1 exitcode=66 suppressions='") + MORVA_TEST_SUPPRESSIONS + "'";

struct SuppressedRun {
    const char* name;
    const char* probeMode;  // a race_probe run; null: the saver on sway
    bool reported;          // whether a report must come
};

void PrintTo(const SuppressedRun& run, std::ostream* out) { *out << run.name; }

class TsanSuppressions : public ::testing::TestWithParam<SuppressedRun> {};

TEST_P(TsanSuppressions, HideTheDriverAndNothingOfOurs)
{
    const SuppressedRun& run = GetParam();
    if (run.probeMode != nullptr) {
        ChildProcess probe(MORVA_TEST_RACE_PROBE, {run.probeMode}, {{"TSAN_OPTIONS", kOptions.c_str()}});
        const int status = probe.waitForExit(120s);
        const std::string errors = probe.errors();
        ASSERT_EQ(status, kReportedExit) << errors;
        EXPECT_NE(errors.find(kReport), std::string::npos) << errors;
        // The report is the probe's own race, not one of the driver's.
        EXPECT_NE(errors.find("race_probe.cpp"), std::string::npos) << errors;
        return;
    }
    PrivateCompositor sway(CompositorKind::Sway, 1, "output HEADLESS-1 resolution 640x480 position 0 0\n");
    if (!sway.ready())
        GTEST_SKIP() << "no headless sway here";
    ChildProcess saver(MORVA_TEST_SAVER, {"s"},
                       {{"DISPLAY", nullptr},
                        {"MORVA_PLATFORM", nullptr},
                        {"WAYLAND_DISPLAY", sway.display().c_str()},
                        {"MORVA_MESSAGEBOX", "stderr"},
                        {"MORVA_VERBOSE", "1"},
                        {"TSAN_OPTIONS", kOptions.c_str()}});
    ASSERT_TRUE(waitUntil([&] { return saver.errors().find("one layer-shell overlay per output") !=
                                       std::string::npos || !saver.running(); },
                          60s))
        << saver.errors();
    // Long enough for the frames, the driver's threads and its fences to
    // meet several times.
    std::this_thread::sleep_for(3s);
    saver.signal(SIGTERM);
    const int status = saver.waitForExit(60s);
    const std::string errors = saver.errors();
    EXPECT_EQ(errors.find(kReport), std::string::npos) << errors;
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("output HEADLESS-1 (640x480): "), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Runs, TsanSuppressions,
                         ::testing::Values(SuppressedRun{"OurRaceInPlainCode", "counter", true},
                                           SuppressedRun{"OurRaceInAnInterceptedCopy", "copy", true},
                                           SuppressedRun{"TheSaverOnSwayIsClean", nullptr, false}),
                         [](const ::testing::TestParamInfo<SuppressedRun>& info) { return std::string(info.param.name); });

}  // namespace
