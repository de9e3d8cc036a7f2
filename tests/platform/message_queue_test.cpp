// The thread's message queue, packing, key mapping, class registry, message
// box record and Windows directory: everything of the platform layer that
// works without a display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_string.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/commands.h"
#include "support/environment.h"
#include "support/window_class.h"

namespace {

std::vector<Message> drainQueue()
{
    std::vector<Message> taken;
    Message message;
    while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
        taken.push_back(message);
    return taken;
}

}  // namespace

TEST(MessagePacking, HalvesAreSixteenBitsAndCoordinatesSigned)
{
    const LParam size = packLParam(1024, 767);
    EXPECT_EQ(size, 0x02FF0400);
    EXPECT_EQ(lowWord(size), 1024u);
    EXPECT_EQ(highWord(size), 767u);
    // A point left of or above the window arrives as a negative coordinate.
    const LParam point = packLParam(-5, -1);
    EXPECT_EQ(signedLowWord(point), -5);
    EXPECT_EQ(signedHighWord(point), -1);
    EXPECT_EQ(lowWord(point), 0xFFFBu);
    // Only the low 32 bits are used, and the value stays positive.
    EXPECT_GT(point, 0);
    EXPECT_EQ(highWord(packWParam(0, 1)), 1u);
}

TEST(MessageQueue, QuitComesAfterEverythingQueuedBeforeAndAfterIt)
{
    postMessage(nullptr, WM_NULL, 1, 0);
    postQuitMessage(3);
    postMessage(nullptr, WM_NULL, 2, 0);
    const std::vector<Message> taken = drainQueue();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].wParam, 1u);
    EXPECT_EQ(taken[1].wParam, 2u);
    EXPECT_EQ(taken[2].message, WM_QUIT);
    EXPECT_EQ(taken[2].wParam, 3u);
    EXPECT_EQ(taken[2].window, nullptr);
    // Taking the quit message ends the request.
    Message message;
    EXPECT_FALSE(peekMessage(message, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, PeekWithoutRemovingLeavesTheMessageAndFiltersByNumber)
{
    postMessage(nullptr, WM_KEYDOWN, 'A', 0);
    postMessage(nullptr, WM_MOUSEMOVE, 0, 0);
    Message message;
    ASSERT_TRUE(peekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    // A range that skips the first message finds the second.
    ASSERT_TRUE(peekMessage(message, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(message.message, WM_MOUSEMOVE);
    const std::vector<Message> rest = drainQueue();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].message, WM_KEYDOWN);
}

TEST(MessageQueue, QuitIsAThreadMessageNotSeenByAWindowFilterOrOutsideItsRange)
{
    postQuitMessage(0);
    Message message;
    auto* someWindow = reinterpret_cast<WindowHandle>(&message);
    EXPECT_FALSE(peekMessage(message, someWindow, 0, 0, PM_REMOVE));
    EXPECT_FALSE(peekMessage(message, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    ASSERT_TRUE(peekMessage(message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
}

TEST(MessageQueue, MessagesForWindowsThatDoNotExistAreRefused)
{
    Message message;
    auto* bogus = reinterpret_cast<WindowHandle>(&message);
    EXPECT_FALSE(postMessage(bogus, WM_NULL, 0, 0));
    EXPECT_EQ(sendMessage(bogus, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(drainQueue().empty());
}

TEST(VirtualKeys, KeysymsMapToWin32Codes)
{
    struct Case {
        uint32_t keysym;
        uint8_t virtualKey;
    };
    // Keysym values as X numbers them.
    const Case cases[] = {
        {0xff1b, VK_ESCAPE}, {0xff09, VK_TAB},   {0xff0d, VK_RETURN}, {0x0020, VK_SPACE},
        {0x0061, 'A'},       {0x007a, 'Z'},      {0x0041, 'A'},       {0x0030, '0'},
        {0x0039, '9'},       {0xff51, VK_LEFT},  {0xff52, VK_UP},     {0xff53, VK_RIGHT},
        {0xff54, VK_DOWN},   {0xffbe, VK_F1},    {0xffc9, 0x7B},      {0xffb5, VK_NUMPAD0 + 5},
        {0xffe1, VK_SHIFT},  {0xffe9, VK_MENU},  {0x002c, VK_OEM_COMMA},
        {0x1008ff13, 0},  // a multimedia key with no virtual key
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyForKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
}

TEST(WindowClasses, ANameIsRegisteredOnceAndUnregisteredByItsInstance)
{
    const WindowClass windowClass = testWindowClass("registry test");
    ASSERT_TRUE(registerWindowClass(windowClass));
    EXPECT_FALSE(registerWindowClass(windowClass)) << "the name is taken";
    EXPECT_FALSE(unregisterWindowClass("registry test", nullptr)) << "another instance";
    EXPECT_TRUE(unregisterWindowClass("registry test", moduleHandle()));
    EXPECT_FALSE(unregisterWindowClass("registry test", moduleHandle())) << "already gone";

    WindowClass noProcedure = windowClass;
    noProcedure.procedure = nullptr;
    EXPECT_FALSE(registerWindowClass(noProcedure));
}

TEST(MessageBoxRecord, EveryBoxIsOneLineOnStandardErrorAndReturnsOkAtOnce)
{
    // The test environment has MORVA_MESSAGEBOX=stderr; make sure of it.
    const ScopedEnvironment dialogsOff("MORVA_MESSAGEBOX", "stderr");
    struct Case {
        const char* text;
        const char* caption;
        const char* line;
    };
    const Case cases[] = {
        {"Window Creation Error.", "ERROR", "ERROR: Window Creation Error.\n"},
        {"erreur : datas untrouvable", "", "erreur : datas untrouvable\n"},
        {"title\ncredit\ncontact", "", "title / credit / contact\n"},
        {"text", nullptr, "Error: text\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(messageBox(nullptr, c.text, c.caption, MB_OK | MB_ICONEXCLAMATION), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

class WindowsDirectory : public testing::Test {
protected:
    // Each case starts without an override and leaves none behind.
    ScopedEnvironment override_{"MORVA_WINDOWS_DIR", nullptr};
};

TEST_F(WindowsDirectory, TheEnvironmentOverridesWithAPathOfAnyLength)
{
    // Far beyond the 260 bytes such paths were once kept in.
    std::string longPath = "/tmp";
    while (longPath.size() < 5000)
        longPath += "/a-rather-long-directory-name";
    setenv("MORVA_WINDOWS_DIR", longPath.c_str(), 1);
    ByteString directory;
    EXPECT_FALSE(windowsDirectory(directory)) << "it does not exist";
    EXPECT_EQ(std::string(directory.text()), longPath);

    setenv("MORVA_WINDOWS_DIR", "/tmp", 1);
    EXPECT_TRUE(windowsDirectory(directory));
    EXPECT_STREQ(directory.text(), "/tmp");
}

TEST_F(WindowsDirectory, AnEmptySettingCountsAsUnset)
{
    setenv("MORVA_WINDOWS_DIR", "", 1);
    ByteString directory;
    windowsDirectory(directory);
    EXPECT_STRNE(directory.text(), "");
}

std::string probeOutput(const std::string& program)
{
    return commandOutput(program + " 2>&1");
}

TEST_F(WindowsDirectory, AnInstalledSceneBesideTheProgramWinsOverTheBuildTree)
{
    ByteString buildTree;
    windowsDirectory(buildTree);
    EXPECT_EQ(std::string(buildTree.text()), std::string(MORVA_TEST_BUILD_WINDOWS_DIR));

    // An installed layout: <prefix>/bin/program and <prefix>/share/morva
    // holding the scene folder. A copy of a probe program stands in for the
    // installed saver.
    namespace fs = std::filesystem;
    const fs::path prefix = fs::temp_directory_path() / ("morva-install-" + std::to_string(getpid()));
    fs::create_directories(prefix / "bin");
    const fs::path program = prefix / "bin" / "probe";
    fs::copy_file(MORVA_TEST_DIRECTORY_PROBE, program);
    EXPECT_EQ(probeOutput(program.string()), std::string(MORVA_TEST_BUILD_WINDOWS_DIR) + "\n")
        << "no scene installed yet";
    fs::create_directories(prefix / "share" / "morva" / "###morva!_data###");
    EXPECT_EQ(probeOutput(program.string()), (prefix / "bin" / ".." / "share" / "morva").string() + "\n");

    // The xscreensaver module sits two levels down, in libexec/xscreensaver.
    const fs::path module = prefix / "libexec" / "xscreensaver" / "probe";
    fs::create_directories(module.parent_path());
    fs::copy_file(MORVA_TEST_DIRECTORY_PROBE, module);
    EXPECT_EQ(probeOutput(module.string()),
              (prefix / "libexec" / "xscreensaver" / ".." / ".." / "share" / "morva").string() + "\n");
    fs::remove_all(prefix);
}

TEST(CurrentDirectory, IsChangedOnlyToDirectoriesThatExist)
{
    char before[4096] = {};
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_FALSE(setCurrentDirectory("/no/such/directory/anywhere"));
    EXPECT_FALSE(setCurrentDirectory(nullptr));
    ASSERT_TRUE(setCurrentDirectory("/tmp"));
    char now[4096] = {};
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, "/tmp");
    ASSERT_TRUE(setCurrentDirectory(before));
}
