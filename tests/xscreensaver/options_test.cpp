// The module's command line: which window each combination of options and
// XSCREENSAVER_WINDOW picks, what counts as a window id, and what the
// program does with options it does not know.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xscreensaver/options.h"

namespace {

struct OptionCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* environmentWindow;  // XSCREENSAVER_WINDOW, null when unset
    ModuleAction action;
    HostTarget target;
    uint64_t windowId;
};

std::ostream& operator<<(std::ostream& out, const OptionCase& c) { return out << c.name; }

const OptionCase kOptionCases[] = {
    {"no options: a window of its own", {}, nullptr, ModuleAction::Run, HostTarget::OwnWindow, 0},
    {"-root", {"-root"}, nullptr, ModuleAction::Run, HostTarget::RootWindow, 0},
    {"--root", {"--root"}, nullptr, ModuleAction::Run, HostTarget::RootWindow, 0},
    {"hex window id", {"-window-id", "0x1a00003"}, nullptr, ModuleAction::Run,
     HostTarget::GivenWindow, 0x1a00003},
    {"decimal window id", {"-window-id", "27262979"}, nullptr, ModuleAction::Run,
     HostTarget::GivenWindow, 27262979},
    {"upper-case hex prefix and digits", {"--window-id", "0X1A00003"}, nullptr,
     ModuleAction::Run, HostTarget::GivenWindow, 0x1a00003},
    {"environment window without -root", {}, "0x2c00007", ModuleAction::Run,
     HostTarget::GivenWindow, 0x2c00007},
    {"environment window wins over -root", {"-root"}, "0x2c00007", ModuleAction::Run,
     HostTarget::GivenWindow, 0x2c00007},
    {"decimal environment window", {"-root"}, "46137351", ModuleAction::Run,
     HostTarget::GivenWindow, 46137351},
    {"empty environment window is unset", {"-root"}, "", ModuleAction::Run,
     HostTarget::RootWindow, 0},
    {"-window-id wins over the environment", {"-root", "-window-id", "0x1a00003"}, "0x2c00007",
     ModuleAction::Run, HostTarget::GivenWindow, 0x1a00003},
    {"the last -window-id counts", {"-window-id", "0x10", "-window-id", "0x20"}, nullptr,
     ModuleAction::Run, HostTarget::GivenWindow, 0x20},
    {"largest 32-bit id", {"-window-id", "0xffffffff"}, nullptr, ModuleAction::Run,
     HostTarget::GivenWindow, 0xffffffffu},
    {"-help", {"-help"}, nullptr, ModuleAction::Help, HostTarget::OwnWindow, 0},
    {"--help after -root", {"-root", "--help"}, nullptr, ModuleAction::Help,
     HostTarget::OwnWindow, 0},
    {"unknown option", {"-fps"}, nullptr, ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"unknown option after good ones", {"-root", "-window-id", "5", "-bogus"}, nullptr,
     ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"a bare word", {"s"}, nullptr, ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"-window-id without its id", {"-window-id"}, nullptr, ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
    {"-window-id with a word", {"-window-id", "root"}, nullptr, ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
    {"-window-id with trailing junk", {"-window-id", "0x1a00003z"}, nullptr,
     ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"-window-id 0 is no window", {"-window-id", "0"}, nullptr, ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
    {"-window-id past 32 bits", {"-window-id", "0x100000000"}, nullptr, ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
    {"-window-id with a sign", {"-window-id", "-5"}, nullptr, ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
    {"-window-id with only the prefix", {"-window-id", "0x"}, nullptr, ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
    {"environment window that is no number", {"-root"}, "window", ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
};

class ModuleOptionTable : public testing::TestWithParam<OptionCase> {};

TEST_P(ModuleOptionTable, PicksTheWindow)
{
    const OptionCase& c = GetParam();
    const ModuleOptions options = parseModuleOptions(static_cast<int>(c.arguments.size()),
                                                     c.arguments.data(), c.environmentWindow);
    EXPECT_EQ(options.action, c.action);
    if (c.action == ModuleAction::Run) {
        EXPECT_EQ(options.target, c.target);
        EXPECT_EQ(options.windowId, c.windowId);
    }
    // Only a mistake says what was wrong.
    EXPECT_EQ(options.error.empty(), c.action != ModuleAction::Usage) << options.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleOptionTable, testing::ValuesIn(kOptionCases));

TEST(ModuleOptions, MistakeNamesTheOffendingArgument)
{
    const char* arguments[] = {"-root", "-fps"};
    EXPECT_NE(parseModuleOptions(2, arguments, nullptr).error.find("-fps"), std::string::npos);
    const char* badId[] = {"-window-id", "0xzz"};
    EXPECT_NE(parseModuleOptions(2, badId, nullptr).error.find("0xzz"), std::string::npos);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs the module with no display, so nothing it does could reach a screen.
ProgramRun runModule(const std::string& arguments, const std::string& environment = "")
{
    // Each test runs as a process of its own, possibly alongside the others.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string out = testing::TempDir() + "module_" + name + ".out";
    const std::string err = testing::TempDir() + "module_" + name + ".err";
    const std::string command = "env -u DISPLAY -u XSCREENSAVER_WINDOW " + environment + " '" +
                                MORVA_TEST_MODULE "' " + arguments + " >'" + out + "' 2>'" +
                                err + "'";
    ProgramRun run;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = readFile(out);
    run.err = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

TEST(ModuleProgram, UnknownOptionGivesUsageOnStandardErrorAndExitCode2)
{
    const ProgramRun run = runModule("-root -bogus");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown option: -bogus"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kModuleUsage), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(ModuleProgram, BadEnvironmentWindowGivesExitCode2)
{
    const ProgramRun run = runModule("-root", "XSCREENSAVER_WINDOW=nowhere");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("XSCREENSAVER_WINDOW is not a window id: nowhere"), std::string::npos)
        << run.err;
}

TEST(ModuleProgram, HelpGoesToStandardOutput)
{
    const ProgramRun run = runModule("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(kModuleUsage) + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(ModuleProgram, NoDisplayIsAFailureNotAHang)
{
    const ProgramRun run = runModule("-root");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open the X display"), std::string::npos) << run.err;
}

}  // namespace
