// The module's command line: which window each combination of options and
// XSCREENSAVER_WINDOW picks, what counts as a window id, and what the
// program does with options it does not know.
//
// Sections:
//   The option table
//   Options one by one
//   The module program
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/processes.h"
#include "hosts/xscreensaver/options.h"

namespace {

// ---- The option table ----------------------------------------------------

struct OptionCase {
    const char* name;
    // The options alone, without the program's name in front: parse hands the parser this list
    // from its first element on.
    std::vector<const char*> arguments;
    const char* environmentWindow;  // XSCREENSAVER_WINDOW, null when unset
    // The action decides how much of the row counts: target and windowId are compared only for Run
    // and are fillers in the other rows.
    ModuleAction action;
    HostTarget target;
    // Stays 0 in the Run rows that expect the own window or the root window, so a leftover id
    // beside those targets fails the case.
    uint64_t windowId;
};

// gtest prints a failing parameter through this operator, so a failure shows the case's name
// instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const OptionCase& c) { return out << c.name; }

// Takes the environment's window as an argument, so a case can try any value without changing the
// environment of the test process.
ModuleOptions parse(const std::vector<const char*>& arguments, const char* environment = nullptr)
{
    // For an empty list the count is 0 and data() may be null, so the parser has to go by the
    // count before it reads an argument.
    return parseModuleOptions(static_cast<int>(arguments.size()), arguments.data(), environment);
}

// The rows fix an order of precedence: -window-id beats the environment, which beats -root and
// -window, and between options of equal rank the later one counts. The decimal rows name the same
// ids as the hex ones: 0x1a00003 is 27262979 and 0x2c00007 is 46137351. 0xffffffff is the last id
// that fits, 0x100000000 the first that does not. "-w" is ambiguous because window, window-id and
// wireframe all begin with it.
const OptionCase kOptionCases[] = {
    {"no options: a window of its own", {}, nullptr, ModuleAction::Run, HostTarget::OwnWindow, 0},
    {"-root", {"-root"}, nullptr, ModuleAction::Run, HostTarget::RootWindow, 0},
    {"--root", {"--root"}, nullptr, ModuleAction::Run, HostTarget::RootWindow, 0},
    {"-window", {"-window"}, nullptr, ModuleAction::Run, HostTarget::OwnWindow, 0},
    {"--window after -root: the last counts", {"-root", "--window"}, nullptr, ModuleAction::Run,
     HostTarget::OwnWindow, 0},
    {"-root after -window", {"-window", "-root"}, nullptr, ModuleAction::Run,
     HostTarget::RootWindow, 0},
    {"hex window id", {"-window-id", "0x1a00003"}, nullptr, ModuleAction::Run,
     HostTarget::GivenWindow, 0x1a00003},
    {"decimal window id", {"-window-id", "27262979"}, nullptr, ModuleAction::Run,
     HostTarget::GivenWindow, 27262979},
    {"upper-case hex prefix and digits", {"--window-id", "0X1A00003"}, nullptr,
     ModuleAction::Run, HostTarget::GivenWindow, 0x1a00003},
    {"window id joined by =", {"--window-id=0x1a00003"}, nullptr, ModuleAction::Run,
     HostTarget::GivenWindow, 0x1a00003},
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
    {"-h", {"-h"}, nullptr, ModuleAction::Help, HostTarget::OwnWindow, 0},
    {"-help", {"-help"}, nullptr, ModuleAction::Help, HostTarget::OwnWindow, 0},
    {"--help after -root", {"-root", "--help"}, nullptr, ModuleAction::Help,
     HostTarget::OwnWindow, 0},
    {"-version", {"-version"}, nullptr, ModuleAction::Version, HostTarget::OwnWindow, 0},
    {"--version after -fps", {"-fps", "--version"}, nullptr, ModuleAction::Version,
     HostTarget::OwnWindow, 0},
    {"unknown option", {"-bogus"}, nullptr, ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"unknown option after good ones", {"-root", "-window-id", "5", "-bogus"}, nullptr,
     ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"ambiguous abbreviation", {"-w"}, nullptr, ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"a bare word", {"s"}, nullptr, ModuleAction::Usage, HostTarget::OwnWindow, 0},
    {"a bare word after an option", {"-root", "s"}, nullptr, ModuleAction::Usage,
     HostTarget::OwnWindow, 0},
    {"a value for an option without one", {"--fps=1"}, nullptr, ModuleAction::Usage,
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

// Runs once for each row of kOptionCases; the action is checked first, since it decides whether
// the window fields mean anything.
TEST_P(ModuleOptionTable, PicksTheWindow)
{
    const OptionCase& c = GetParam();
    const ModuleOptions options = parse(c.arguments, c.environmentWindow);
    EXPECT_EQ(options.action, c.action);
    // Help, Version and Usage open no window, so their rows carry OwnWindow and 0 only to fill the
    // struct.
    if (c.action == ModuleAction::Run) {
        EXPECT_EQ(options.target, c.target);
        EXPECT_EQ(options.windowId, c.windowId);
    }
    // Only a mistake says what was wrong.
    EXPECT_EQ(options.error.empty(), c.action != ModuleAction::Usage) << options.error;
}

// The tests are numbered by their place in the table, so a row put in the middle shifts the number
// of each one after it; append rows when a test filter relies on the numbers.
INSTANTIATE_TEST_SUITE_P(Cases, ModuleOptionTable, testing::ValuesIn(kOptionCases));

// ---- Options one by one --------------------------------------------------

// Every standard option in both spellings: those with a value run with it and
// are a mistake without it; those without one run alone.
struct StandardOption {
    const char* name;   // without dashes
    const char* value;  // null: takes none
};

// Each value here must be one the parser accepts, because the test expects Run with it; a
// malformed sample would look like an unsupported option.
const StandardOption kStandardOptions[] = {
    {"root", nullptr},      {"window", nullptr},        {"window-id", "0x400001"},
    {"delay", "20000"},     {"fps", nullptr},           {"no-fps", nullptr},
    {"wireframe", nullptr}, {"no-wireframe", nullptr},  {"visual", "default"},
    {"install", nullptr},   {"mono", nullptr},          {"display", ":7"},
    {"geometry", "640x480+10+20"},                      {"noinstall", nullptr},
    {"no-install", nullptr}, {"pair", nullptr},         {"sync", nullptr},
    {"xrm", "*delay: 20000"},
};

TEST(ModuleOptions, EveryStandardOptionInBothSpellingsWithAndWithoutItsValue)
{
    for (const StandardOption& o : kStandardOptions) {
        // Declared as std::string and not auto: the list holds character pointers, and dashes +
        // o.name could not add two of those.
        for (const std::string dashes : {"-", "--"}) {
            // A named string, because parse receives pointers into it; it has to outlive the calls
            // below.
            const std::string option = dashes + o.name;
            SCOPED_TRACE(option);
            EXPECT_NE(moduleOptionValue(o.name), ModuleOptionValue::Unknown);
            // An option without a value must run alone. The rest of the loop body is for those
            // that need one.
            if (o.value == nullptr) {
                EXPECT_EQ(parse({option.c_str()}).action, ModuleAction::Run);
                continue;
            }
            EXPECT_EQ(moduleOptionValue(o.name), ModuleOptionValue::Required);
            const ModuleOptions given = parse({option.c_str(), o.value});
            EXPECT_EQ(given.action, ModuleAction::Run) << given.error;
            // The option stands last, so nothing is left to serve as its value. The message must
            // repeat it as typed: "-delay needs a value" for one spelling, "--delay needs a value"
            // for the other.
            const ModuleOptions missing = parse({"-root", option.c_str()});
            EXPECT_EQ(missing.action, ModuleAction::Usage);
            EXPECT_EQ(missing.error, option + " needs a value");
        }
    }
    EXPECT_EQ(moduleOptionValue("bogus"), ModuleOptionValue::Unknown);
    // The lookup does not strip dashes itself; callers remove them first, or a known option comes
    // back as Unknown.
    EXPECT_EQ(moduleOptionValue("-root"), ModuleOptionValue::Unknown) << "names go without dashes";
}

struct DelayCase {
    const char* text;
    bool valid;
    // Read only when valid is true; the refused rows hold 0 as a filler.
    long delay;
};

TEST(ModuleOptions, DelayIsWholeMicrosecondsFromZeroToTenSeconds)
{
    // Both ends of the range are tried: 10000000 microseconds are ten seconds and pass, 10000001
    // is refused. Only plain digits count, so "+5" and " 5" fail although strtol would take them.
    // The twenty nines exceed a 64-bit long and must be refused, not clamped to some limit.
    const DelayCase cases[] = {
        {"0", true, 0},          {"10000", true, 10000},   {"20000", true, 20000},
        {"10000000", true, 10000000},                      {"10000001", false, 0},
        {"-1", false, 0},        {"-10000", false, 0},     {"+5", false, 0},
        {"", false, 0},          {"fast", false, 0},       {"100us", false, 0},
        {"1e4", false, 0},       {" 5", false, 0},         {"99999999999999999999", false, 0},
    };
    for (const DelayCase& c : cases) {
        // The quotes keep the empty text and the one with a leading blank readable in a failure
        // message.
        SCOPED_TRACE(std::string("-delay '") + c.text + "'");
        const ModuleOptions options = parse({"-delay", c.text});
        EXPECT_EQ(options.action, c.valid ? ModuleAction::Run : ModuleAction::Usage);
        if (c.valid)
            EXPECT_EQ(options.frameDelay, c.delay);
        else
            EXPECT_NE(options.error.find(c.text), std::string::npos) << options.error;
    }
    EXPECT_EQ(parse({}).frameDelay, kDefaultFrameDelay);
    // Pins the number itself, since the resource cases further down write 10000 for a delay that
    // was left alone.
    EXPECT_EQ(kDefaultFrameDelay, 10000);
    EXPECT_EQ(parse({"--delay=0"}).frameDelay, 0);
}

TEST(ModuleOptions, SwitchesAndTheirOppositesTheLastCounts)
{
    const ModuleOptions none = parse({});
    EXPECT_FALSE(none.showFrameRate);
    EXPECT_FALSE(none.wireframe);
    EXPECT_TRUE(parse({"-fps"}).showFrameRate);
    EXPECT_TRUE(parse({"--fps"}).showFrameRate);
    EXPECT_FALSE(parse({"-fps", "-no-fps"}).showFrameRate);
    EXPECT_TRUE(parse({"--no-fps", "-fps"}).showFrameRate);
    EXPECT_TRUE(parse({"-wireframe"}).wireframe);
    // Only wireframe begins with "wire", so the short form is accepted, while "-w" in the option
    // table fits several names and is a mistake.
    EXPECT_TRUE(parse({"-wire"}).wireframe) << "an unambiguous abbreviation";
    EXPECT_FALSE(parse({"--wireframe", "-no-wireframe"}).wireframe);
    // Accepted and without effect.
    const ModuleOptions ignored =
        parse({"-visual", "TrueColor", "-install", "-noinstall", "-mono", "-pair", "-root"});
    // Run also shows that -visual consumed TrueColor: left over as a bare word, it would have made
    // the result Usage.
    EXPECT_EQ(ignored.action, ModuleAction::Run);
    EXPECT_EQ(ignored.target, HostTarget::RootWindow);
    EXPECT_FALSE(ignored.synchronous);
    // Unlike the ignored options above, -sync does change the result.
    EXPECT_TRUE(parse({"-sync"}).synchronous);
}

// -xrm sets the resources the module has, in order with the options that
// set them too; resources it does not have change nothing.
struct ResourceCase {
    std::vector<const char*> arguments;
    ModuleAction action;
    // This and the two switches below are the expected state after all arguments; rows that end in
    // Usage fill them with 0 and false.
    long delay;
    bool fps;
    bool wireframe;
};

TEST(ModuleOptions, XrmSetsTheModulesResourcesAndIgnoresOthers)
{
    // Order decides between the two ways of setting a value: "-fps" followed by "*doFPS: false"
    // ends off, the reverse ends on. "*Delay:\t0 " shows that a capital letter in the name and
    // blanks around the value do no harm. A resource name has to match whole, unlike an option:
    // "*delayed" is not taken for delay, so its value "fast" is never judged.
    const ResourceCase cases[] = {
        {{"-xrm", "*delay: 20000"}, ModuleAction::Run, 20000, false, false},
        {{"-xrm", "morva.delay:5"}, ModuleAction::Run, 5, false, false},
        {{"-xrm", "*Delay:\t0 "}, ModuleAction::Run, 0, false, false},
        {{"-xrm", "*doFPS: True", "-xrm", "*wireframe: on"}, ModuleAction::Run, 10000, true, true},
        {{"-fps", "-xrm", "*doFPS: false"}, ModuleAction::Run, 10000, false, false},
        {{"-xrm", "*doFPS: false", "-fps"}, ModuleAction::Run, 10000, true, false},
        {{"-xrm", "*delay: 30", "-delay", "40"}, ModuleAction::Run, 40, false, false},
        {{"-xrm", "*Wireframe: YES"}, ModuleAction::Run, 10000, false, true},
        // Not the module's: ignored.
        {{"-xrm", "*speed: 3", "-xrm", "*count: many", "-xrm", "no colon"}, ModuleAction::Run,
         10000, false, false},
        {{"-xrm", "*delayed: fast"}, ModuleAction::Run, 10000, false, false},
        // The module's, with a value it cannot take: a mistake.
        {{"-xrm", "*delay: fast"}, ModuleAction::Usage, 0, false, false},
        {{"-xrm", "*delay: -5"}, ModuleAction::Usage, 0, false, false},
        {{"-xrm", "*doFPS: maybe"}, ModuleAction::Usage, 0, false, false},
        {{"-xrm"}, ModuleAction::Usage, 0, false, false},
    };
    for (const ResourceCase& c : cases) {
        // Joins the arguments into one line, as the rows have no name to tell them apart in a
        // failure.
        std::string trace;
        for (const char* a : c.arguments)
            trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        const ModuleOptions options = parse(c.arguments);
        // ASSERT ends the whole test at the first wrong action, so the rows after it are not
        // tried; with the wrong action the fields compared below would say nothing.
        ASSERT_EQ(options.action, c.action) << options.error;
        if (c.action != ModuleAction::Run)
            continue;
        EXPECT_EQ(options.frameDelay, c.delay);
        EXPECT_EQ(options.showFrameRate, c.fps);
        EXPECT_EQ(options.wireframe, c.wireframe);
    }
}

TEST(ModuleOptions, DisplayAndGeometry)
{
    EXPECT_EQ(parse({}).displayName, "");
    EXPECT_EQ(parse({"-display", ":3.0"}).displayName, ":3.0");
    EXPECT_EQ(parse({"--display=host:1"}).displayName, "host:1");

    // The geometry is copied out of the temporary result, so it stays valid after this statement.
    const HostGeometry full = parse({"-geometry", "640x480+10+20"}).geometry;
    EXPECT_TRUE(full.hasSize);
    EXPECT_EQ(full.width, 640);
    EXPECT_EQ(full.height, 480);
    EXPECT_TRUE(full.hasPosition);
    EXPECT_EQ(full.x, 10);
    EXPECT_EQ(full.y, 20);
    // Plus signs measure from the left and top edges, so neither flag may be set.
    EXPECT_FALSE(full.fromRight || full.fromBottom);

    const HostGeometry sizeOnly = parse({"--geometry", "250x700"}).geometry;
    EXPECT_TRUE(sizeOnly.hasSize);
    EXPECT_FALSE(sizeOnly.hasPosition);

    // Zero has no sign of its own, so "-0-0", the bottom right corner, differs from "+0+0" only by
    // the two flags.
    const HostGeometry corner = parse({"-geometry", "-0-0"}).geometry;
    EXPECT_FALSE(corner.hasSize);
    EXPECT_TRUE(corner.hasPosition && corner.fromRight && corner.fromBottom);

    // "0x480" is a width of 0 by a height of 480, not a hex number, and an empty side is refused.
    // "640x480+" breaks off before its offset, and "640x480junk" goes on after a complete size.
    for (const char* bad : {"", "big", "640x", "0x480", "640x480+", "640x480junk"}) {
        SCOPED_TRACE(std::string("-geometry '") + bad + "'");
        const ModuleOptions options = parse({"-geometry", bad});
        EXPECT_EQ(options.action, ModuleAction::Usage);
        EXPECT_NE(options.error.find("not a geometry"), std::string::npos) << options.error;
    }
    // X's coordinates are 16-bit and signed; Xlib would cut 65537 to 1.
    EXPECT_EQ(parse({"-geometry", "32767x32767-32767+32767"}).action, ModuleAction::Run);
    // Each entry is well formed but too large, some chosen to look harmless once cut:
    // 184467440737095516170 is ten times 2^64 plus 10, so 64-bit arithmetic that wraps would see a
    // height of 10. The last two have a good size and fail by their offset alone, 32768 being one
    // past the limit.
    for (const char* beyond : {"32768x100", "65537x100", "99999x99999", "4294967295x1",
                               "100x184467440737095516170", "640x480+40000+0", "640x480-0-32768"}) {
        SCOPED_TRACE(std::string("-geometry '") + beyond + "'");
        const ModuleOptions options = parse({"-geometry", beyond});
        EXPECT_EQ(options.action, ModuleAction::Usage);
        // A different message from "not a geometry", so the user learns that the form was right
        // and the number too big.
        EXPECT_NE(options.error.find("beyond what X can make (at most 32767 pixels a side"), std::string::npos)
            << options.error;
        EXPECT_NE(options.error.find(beyond), std::string::npos) << options.error;
    }
}

TEST(ModuleOptions, MistakeNamesTheOffendingArgument)
{
    // "-fpz" shares its start with -fps but is no abbreviation of it, so it has to be reported as
    // typed.
    EXPECT_NE(parse({"-root", "-fpz"}).error.find("-fpz"), std::string::npos);
    EXPECT_NE(parse({"-window-id", "0xzz"}).error.find("0xzz"), std::string::npos);
    // Compared whole: a bare word is reported like an unknown option, and the good -root before it
    // is not mentioned.
    EXPECT_EQ(parse({"-root", "later"}).error, "unknown option: later");
}

// ---- The module program --------------------------------------------------

struct ProgramRun {
    // waitForExit also gives -1 for a child ended by a signal, so a test that expects 0 or 1 fails
    // on a crash too.
    int status = -1;
    std::string out, err;
};

// Runs the module with no display, so nothing it does could reach a screen;
// window, when given, is its XSCREENSAVER_WINDOW.
ProgramRun runModule(const std::vector<std::string>& arguments, const char* window = nullptr)
{
    // A null value leaves the variable unset for the child, so a display or saver window in the
    // environment of the test run does not reach the module.
    ChildProcess module(MORVA_TEST_MODULE, arguments,
                        {{"DISPLAY", nullptr}, {"XSCREENSAVER_WINDOW", window}});
    ProgramRun run;
    // Waits first, so that the two texts are read when the module has nothing more to write.
    run.status = module.waitForExit();
    run.out = module.output();
    run.err = module.errors();
    return run;
}

TEST(ModuleProgram, UnknownOptionGivesUsageOnStandardErrorAndExitCode1)
{
    const ProgramRun run = runModule({"-root", "-bogus"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("unknown option: -bogus"), std::string::npos) << run.err;
    // The complete usage text has to follow the message that names the mistake, not just a hint of
    // it.
    EXPECT_NE(run.err.find(kModuleUsage), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(ModuleProgram, BadEnvironmentWindowGivesExitCode1)
{
    // The option is a good one, so the failure can come only from the environment's value, which
    // is checked even though -root asks for another window.
    const ProgramRun run = runModule({"-root"}, "nowhere");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("XSCREENSAVER_WINDOW is not a window id: nowhere"), std::string::npos)
        << run.err;
}

TEST(ModuleProgram, HelpGoesToStandardOutput)
{
    const ProgramRun run = runModule({"--help"});
    EXPECT_EQ(run.status, 0);
    // Compared exactly: the usage text and one newline, with nothing before or after it.
    EXPECT_EQ(run.out, std::string(kModuleUsage) + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(ModuleProgram, VersionGivesTheNameAndTheProjectsVersion)
{
    for (const char* spelling : {"-version", "--version"}) {
        const ProgramRun run = runModule({spelling});
        EXPECT_EQ(run.status, 0) << spelling;
        // MORVA_VERSION comes from the build of this test and must match the one the module was
        // built with.
        EXPECT_EQ(run.out, std::string("morva ") + MORVA_VERSION + "\n") << spelling;
        EXPECT_EQ(run.err, "") << spelling;
    }
}

TEST(ModuleProgram, MalformedValuesGiveUsageOnStandardErrorAndExitCode1)
{
    // The first two carry the bad value -5, once as an option and once inside a resource; the
    // third stops before its value. The checks below tell them apart by length, so a new line of
    // three arguments has to contain -5.
    const std::vector<std::vector<std::string>> commandLines = {
        {"-root", "-delay", "-5"}, {"-root", "-xrm", "*delay: -5"}, {"-root", "-delay"}};
    for (const std::vector<std::string>& arguments : commandLines) {
        // Needs at least two arguments in each command line.
        SCOPED_TRACE(arguments[1]);
        const ProgramRun run = runModule(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(arguments.size() > 2 ? "-5" : "needs a value"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(kModuleUsage), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(ModuleProgram, TheBundledHacksOptionsAreAccepted)
{
    // They get as far as the display, which is not there.
    const ProgramRun run =
        runModule({"-root", "-noinstall", "-pair", "-sync", "-xrm", "*delay: 20000"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open the X display"), std::string::npos) << run.err;
    // A mistake in the options and a missing display both exit with 1, so only the text shows that
    // the options were accepted.
    EXPECT_EQ(run.err.find("usage"), std::string::npos) << run.err;
}

TEST(ModuleProgram, NamedDisplayIsTheOneOpened)
{
    // DISPLAY is unset for the child, so the name in the message can have come only from -display.
    const ProgramRun run = runModule({"-root", "-display", ":987654"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open the X display :987654"), std::string::npos) << run.err;
}

TEST(ModuleProgram, NoDisplayIsAFailureNotAHang)
{
    // Exit code 1 means the module gave up by itself; one that had to be killed would give -1.
    const ProgramRun run = runModule({"-root"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot open the X display"), std::string::npos) << run.err;
}

}  // namespace
