// The command-line decision, and what each mode does in-process: the about
// box and the silent end, and run mode's failure path where no window can be
// made (no display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hosts/morva/saver_main.h"
#include "hosts/x11/window.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/saver_mode.h"
#include "support/environment.h"
#include "support/window_class.h"

TEST(CommandLine, TheFirstDecidingLetterChoosesTheMode)
{
    struct Case {
        const char* commandLine;
        SaverMode mode;
    };
    const Case cases[] = {
        {"", SaverMode::About},
        {nullptr, SaverMode::About},
        {"c", SaverMode::About},
        {"/c:1234", SaverMode::About},     // configure, with the parent window
        {"C", SaverMode::None},            // only the lower-case letter configures
        {"/p 1234", SaverMode::None},      // preview in a host window
        {"/a 1234", SaverMode::None},      // password change
        {"/s", SaverMode::Run},
        {"S", SaverMode::Run},
        {"xcs", SaverMode::About},         // a 'c' before any 's'
        {"xsc", SaverMode::Run},
        {"/S extra words", SaverMode::Run},
        {"-- 42 /x:9", SaverMode::None},   // none of the letters anywhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideMode(c.commandLine), c.mode)
            << '"' << (c.commandLine != nullptr ? c.commandLine : "(null)") << '"';
}

class EntryModes : public testing::Test {
protected:
    ScopedEnvironment messageBoxes_{"MORVA_MESSAGEBOX", "stderr"};
    // Nothing here may reach an X server: run mode must fail to make a
    // window, and the other modes must not try.
    ScopedEnvironment noDisplay_{"DISPLAY", nullptr};
    ScopedEnvironment noCompositor_{"WAYLAND_DISPLAY", nullptr};
    ScopedEnvironment noPlatform_{"MORVA_PLATFORM", nullptr};

    // Runs the entry function; returns its exit code and what it wrote.
    static int run(const char* commandLine, std::string& errors, std::string& output)
    {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int code = exitCodeNumber(saverMain(commandLine));
        output = testing::internal::GetCapturedStdout();
        errors = testing::internal::GetCapturedStderr();
        return code;
    }
};

TEST_F(EntryModes, TheAboutBoxShowsTheTitleAndTheCreditLinesAndEndsWithZero)
{
    const std::string about = std::string("morva! screen saver v1e-32 beta") +
                              MORVA_TEST_CREDIT_LINE + MORVA_TEST_CONTACT_LINE;
    std::string record;
    for (char c : about)
        record += c == '\n' ? std::string(" / ") : std::string(1, c);
    for (const char* commandLine : {"", "c", "/c:1234"}) {
        std::string errors, output;
        EXPECT_EQ(run(commandLine, errors, output), 0) << commandLine;
        EXPECT_EQ(errors, record + "\n") << "caption empty, so the text alone";
        EXPECT_EQ(output, "");
    }
}

TEST_F(EntryModes, RequestsWithoutADecidingLetterEndSilently)
{
    for (const char* commandLine : {"/p 1234", "/a", "C"}) {
        std::string errors, output;
        EXPECT_EQ(run(commandLine, errors, output), 0) << commandLine;
        EXPECT_EQ(errors, "") << commandLine;
        EXPECT_EQ(output, "") << commandLine;
    }
}

// Exactly "--help" or "--version" is answered on standard output; a command
// line that only looks like one keeps the screen-saver rule (here, where
// no display is named, run mode fails with 1 and says why on standard error).
TEST_F(EntryModes, HelpAndVersionAreAnsweredOnlyWhenTheyAreTheWholeCommandLine)
{
    struct Case {
        const char* commandLine;
        int exitCode;
        const char* outputStart;  // what standard output starts with; "" for nothing
        bool errors;              // whether anything goes to standard error
    };
    const std::string version = std::string("morva ") + MORVA_VERSION + "\n";
    const Case cases[] = {
        {"--help", 0, "Usage: morva s ", false},
        {"--version", 0, version.c_str(), false},
        {"--help me", 0, "", false},      // no deciding letter: the silent end
        {"-help", 0, "", false},
        {"--HELP", 0, "", false},
        {"--versions", 1, "", true},      // its 's' runs the saver
        {"--version now", 1, "", true},
        {"-version", 1, "", true},
        {"--Version", 1, "", true},
    };
    for (const Case& c : cases) {
        std::string errors, output;
        EXPECT_EQ(run(c.commandLine, errors, output), c.exitCode) << c.commandLine;
        EXPECT_EQ(output.rfind(c.outputStart, 0), 0u) << c.commandLine << ": " << output;
        if (c.outputStart[0] == '\0') {
            EXPECT_EQ(output, "") << c.commandLine;
        }
        EXPECT_EQ(!errors.empty(), c.errors) << c.commandLine << ": " << errors;
    }
    std::string errors, output;
    run("--version", errors, output);
    EXPECT_EQ(output, version) << "one line, nothing else";
}

TEST_F(EntryModes, RunModeWithNoDisplayNamedAtAllSaysSoAndEndsWithOne)
{
    std::string errors, output;
    EXPECT_EQ(run("s", errors, output), 1);
    EXPECT_EQ(errors, "morva: no display to draw on: neither WAYLAND_DISPLAY nor DISPLAY is set\n"
                      "ERROR: Window Creation Error.\n");
    EXPECT_EQ(output, "") << "no scene is loaded";
    EXPECT_FALSE(screenSaverRunning());
}

TEST_F(EntryModes, RunModeOnX11WithoutADisplayReportsOneWindowErrorAndEndsWithOne)
{
    ScopedEnvironment x11("MORVA_PLATFORM", "x11");
    std::string errors, output;
    EXPECT_EQ(run("s", errors, output), 1);
    // closeWindow released the class before the message, quietly.
    EXPECT_EQ(errors, "morva: no X display: DISPLAY is not set\nERROR: Window Creation Error.\n");
    EXPECT_EQ(output, "") << "no scene is loaded";
    EXPECT_EQ(saverWindowState.window, nullptr);
    EXPECT_FALSE(screenSaverRunning());
    // The class is free again: a second attempt fails the same way.
    EXPECT_EQ(run("s", errors, output), 1);
    EXPECT_EQ(errors, "morva: no X display: DISPLAY is not set\nERROR: Window Creation Error.\n");
}

TEST_F(EntryModes, ATakenClassNameFailsBeforeAnythingIsMade)
{
    ASSERT_TRUE(registerWindowClass(testWindowClass("OpenGL")));
    const int cursorBefore = showCursor(true) - 1;
    showCursor(false);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(openWindow("title", 800, 600, 32));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Failed To Register The Window Class.\n");
    EXPECT_EQ(showCursor(true) - 1, cursorBefore) << "the cursor was not hidden";
    showCursor(false);
    EXPECT_TRUE(unregisterWindowClass("OpenGL", moduleHandle())) << "nothing was released";
}
