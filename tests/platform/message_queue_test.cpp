// The thread's message queue, packing, key mapping, class registry, message
// box record and Windows directory: everything of the platform layer that
// works without a display.
//
// Sections:
//   Helpers
//   Packing and the thread's queue
//   Keys, window classes and the message box record
//   The Windows directory and the current directory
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

// ---- Helpers ------------------------------------------------------------

std::vector<Message> drainQueue()
{
    std::vector<Message> taken;
    Message message;
    while (peekMessage(message, nullptr, 0, 0, PM_REMOVE))
        taken.push_back(message);
    return taken;
}

}  // namespace

// ---- Packing and the thread's queue -------------------------------------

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

// ---- Keys, window classes and the message box record --------------------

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

// ---- The Windows directory and the current directory --------------------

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

TEST_F(WindowsDirectory, AProgramInTheBuildTreeUsesTheTreesData)
{
    namespace fs = std::filesystem;
    ByteString directory;
    EXPECT_TRUE(windowsDirectory(directory));
    EXPECT_EQ(fs::weakly_canonical(directory.text()), fs::weakly_canonical(MORVA_TEST_BUILD_WINDOWS_DIR));
}

// Copies of a probe program, laid out as an install or a build tree would
// have them, report the Windows directory they see (exit status 0 when it
// exists). The install layout is the one this build was configured with.
class WindowsDirectoryLayout : public WindowsDirectory {
protected:
    struct Layout {
        const char* what;
        std::vector<std::string> programs;  // copies of the probe, relative to the root
        std::vector<std::string> folders;   // created before they run
        std::string marker;                 // a build-tree marker, relative to the root
        std::string expected;               // what each copy reports, relative to the root
        bool exists;
    };

    void SetUp() override { std::filesystem::create_directories(root_); }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void check(const Layout& layout)
    {
        namespace fs = std::filesystem;
        SCOPED_TRACE(layout.what);
        fs::remove_all(root_);
        for (const std::string& folder : layout.folders)
            fs::create_directories(root_ / folder);
        if (!layout.marker.empty()) {
            fs::create_directories((root_ / layout.marker).parent_path());
            std::FILE* marker = std::fopen((root_ / layout.marker).c_str(), "w");
            ASSERT_NE(marker, nullptr);
            std::fputs("data\n", marker);
            std::fclose(marker);
        }
        for (const std::string& program : layout.programs) {
            fs::create_directories((root_ / program).parent_path());
            fs::copy_file(MORVA_TEST_DIRECTORY_PROBE, root_ / program);
            int status = -1;
            const std::string reported = firstLine(commandOutput((root_ / program).string(), &status));
            EXPECT_EQ(fs::weakly_canonical(reported), fs::weakly_canonical(root_ / layout.expected)) << program;
            EXPECT_EQ(status, layout.exists ? 0 : 1) << program;
        }
    }

    // Outside the build tree, as an installed program is.
    const std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("morva-layout-" + std::to_string(getpid()));
};

TEST_F(WindowsDirectoryLayout, InstalledProgramsFindTheSceneThroughTheConfiguredLayout)
{
    const std::string bin = MORVA_TEST_INSTALL_BINDIR;
    const std::string module = MORVA_TEST_INSTALL_MODULE_DIR;
    const std::string windows = MORVA_TEST_INSTALL_WINDOWS_DIR;
    const std::string scene = windows + "/###morva!_data###";
    const std::string marker = std::string("tree/") + MORVA_TEST_BUILD_TREE_MARKER;
    const Layout layouts[] = {
        {"the saver and the module with the scene installed",
         {bin + "/probe", module + "/probe"}, {scene}, "", windows, true},
        // Never the build tree's data: the installed program is told where
        // its scene should have been.
        {"an install without its scene", {bin + "/probe"}, {}, "", windows, false},
        {"an install whose data folder has no scene", {module + "/probe"}, {windows}, "", windows, true},
        {"a program below a build-tree marker",
         {"tree/shell/probe", "tree/tests/platform/probe"}, {"tree/data"}, marker,
         "tree/data", true},
        {"a build tree's marker names a folder that is not there", {"tree/shell/probe"}, {},
         marker, "tree/data", false},
        {"an install inside a build tree uses its own scene",
         {"tree/stage/" + bin + "/probe"}, {"tree/data", "tree/stage/" + scene}, marker,
         "tree/stage/" + windows, true},
    };
    for (const Layout& layout : layouts)
        check(layout);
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
