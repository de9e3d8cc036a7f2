// A termination signal while the saver's "scene missing" dialog is up: the
// dialog's wait wakes on the signal, and the saver ends as if the box had
// been dismissed, within a second. A bound on wall time, so ctest runs it
// alone: beside a full suite on a small runner, scheduling alone can take
// longer than the saver does.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/processes.h"

namespace {

using namespace std::chrono_literals;

TEST(SaverSignals, ATerminationSignalWhileTheSceneMessageIsUpEndsItWithinASecond)
{
    PrivateXServer server("640x480x24");
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";
    const std::string empty = testing::TempDir() + "morva-empty-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    // A real dialog this time: no MORVA_MESSAGEBOX.
    ChildProcess saver(MORVA_TEST_SAVER, {"s"},
                       {{"DISPLAY", server.display().c_str()},
                        {"MORVA_MESSAGEBOX", nullptr},
                        {"MORVA_WINDOWS_DIR", empty.c_str()}});
    ASSERT_TRUE(waitUntil([&] {
        return saver.errors().find("erreur : datas untrouvable") != std::string::npos;
    }, 60s)) << saver.errors();
    std::this_thread::sleep_for(1s);  // the dialog is up and waiting
    ASSERT_TRUE(saver.running()) << "the dialog did not wait";

    const auto signalled = std::chrono::steady_clock::now();
    saver.signal(SIGTERM);
    // As if the box had been dismissed: the scene's failure status.
    EXPECT_EQ(saver.waitForExit(10s), 1) << saver.errors();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - signalled);
    std::printf("ended %lld ms after the signal\n", static_cast<long long>(took.count()));
    EXPECT_LT(took, 1s);
    rmdir(empty.c_str());
}

}  // namespace
