// The monitor's power state as the saver sees it: the user's DPMS timeouts
// that the saver applies while the server's own timer is suspended, and the
// power-state file that stands in for DPMS on servers without it. No display
// is needed: without one, only the file speaks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "support/environment.h"

namespace {

TEST(PowerDueAfterIdle, TheDeepestLevelWhoseTimeoutHasPassedAndNeverAShallowerOne)
{
    struct Case {
        uint64_t idleMs;
        PowerTimeouts timeouts;
        MonitorPower current;
        MonitorPower due;
    };
    const PowerTimeouts usual = {600, 900, 1200};
    const Case cases[] = {
        {599999, usual, MonitorPower::On, MonitorPower::On},
        {600000, usual, MonitorPower::On, MonitorPower::Standby},
        {900000, usual, MonitorPower::On, MonitorPower::Suspend},
        {1200000, usual, MonitorPower::Standby, MonitorPower::Off},
        // Straight to off when the shallower levels' times passed unseen.
        {5000000, usual, MonitorPower::On, MonitorPower::Off},
        // A level with timeout 0 is never entered; the others still are.
        {700000, {0, 0, 600}, MonitorPower::On, MonitorPower::Off},
        {700000, {0, 800, 0}, MonitorPower::On, MonitorPower::On},
        {100000000, {0, 0, 0}, MonitorPower::On, MonitorPower::On},
        // Equal timeouts: the deepest of them.
        {600000, {600, 600, 600}, MonitorPower::On, MonitorPower::Off},
        // Forced deeper by someone else: left there.
        {0, usual, MonitorPower::Off, MonitorPower::Off},
        {600000, usual, MonitorPower::Suspend, MonitorPower::Suspend},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powerDueAfterIdle(c.idleMs, c.timeouts, c.current), c.due)
            << c.idleMs << " ms idle, timeouts " << c.timeouts.standby << "/"
            << c.timeouts.suspend << "/" << c.timeouts.off;
}

TEST(MonitorPowerFile, TheFilesFirstWordIsThePowerStateAndAnythingElseIsOn)
{
    const std::string path = testing::TempDir() + "morva-power-test-" + std::to_string(getpid());
    ScopedEnvironment file("MORVA_MONITOR_POWER_FILE", path.c_str());
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    const struct {
        const char* contents;
        MonitorPower power;
    } cases[] = {
        {"off\n", MonitorPower::Off},         {"standby", MonitorPower::Standby},
        {"  suspend\n", MonitorPower::Suspend}, {"on\n", MonitorPower::On},
        {"Off\n", MonitorPower::On},          {"", MonitorPower::On},
        {"sleeping\n", MonitorPower::On},
    };
    for (const auto& c : cases) {
        std::ofstream(path) << c.contents;
        EXPECT_EQ(monitorPower(), c.power) << '"' << c.contents << '"';
    }
    std::remove(path.c_str());
    EXPECT_EQ(monitorPower(), MonitorPower::On) << "no file";
}

// An endless file, a FIFO no one writes to and a huge first word are read
// only as far as a word can go, without waiting: each look is one small read.
TEST(MonitorPowerFile, NoFileHoldsUpOrSwampsTheLook)
{
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    {
        ScopedEnvironment file("MORVA_MONITOR_POWER_FILE", "/dev/zero");
        EXPECT_EQ(monitorPower(), MonitorPower::On) << "an endless file";
    }
    const std::string fifo = testing::TempDir() + "morva-power-fifo-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        ScopedEnvironment file("MORVA_MONITOR_POWER_FILE", fifo.c_str());
        EXPECT_EQ(monitorPower(), MonitorPower::On) << "a FIFO without a writer";
    }
    std::remove(fifo.c_str());
    const std::string path = testing::TempDir() + "morva-power-long-" + std::to_string(getpid());
    ScopedEnvironment file("MORVA_MONITOR_POWER_FILE", path.c_str());
    std::ofstream(path) << "off " << std::string(1 << 20, 'x') << "\n";
    EXPECT_EQ(monitorPower(), MonitorPower::Off) << "a first word followed by a megabyte";
    std::ofstream(path) << std::string(1 << 20, 'o') << "\n";
    EXPECT_EQ(monitorPower(), MonitorPower::On) << "a megabyte-long first word";
    std::remove(path.c_str());
}

TEST(MonitorPowerFile, WithoutTheFileOrADisplayTheMonitorIsOn)
{
    ScopedEnvironment file("MORVA_MONITOR_POWER_FILE", nullptr);
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    EXPECT_EQ(monitorPower(), MonitorPower::On);
}

}  // namespace
