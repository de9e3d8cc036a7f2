// The Windows directory (the setting, the build tree, the install layouts,
// through copies of a probe program) and the current directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_string.h"
#include "platform/system.h"
#include "support/commands.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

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

    void SetUp() override
    {
        root_ = makeTemporaryDirectory("morva-layout");
        ASSERT_FALSE(root_.empty());
    }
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
    std::filesystem::path root_;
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
