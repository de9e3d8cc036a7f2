// Scene set-up's failures: a Windows directory without the scene, one that
// is no directory, or a scene whose shader pool holds no shader, shows the
// one message and ends the process with status 1 before any GL work.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixture_scene.h"
#include "shell/scene_setup.h"

namespace {

constexpr char kMessage[] = "erreur : datas untrouvable";

std::string emptyDirectory()
{
    char pattern[] = "/tmp/morva-empty-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

void setUpIn(const std::string& windowsDir)
{
    setenv("MORVA_WINDOWS_DIR", windowsDir.c_str(), 1);
    setenv("MORVA_MESSAGEBOX", "stderr", 1);
    setupScene();
    std::exit(0);  // not reached when set-up fails as it should
}

}  // namespace

TEST(SceneSetupDeathTest, MissingSceneShowsTheMessageAndExitsWithOne)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string dir = emptyDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EXIT(setUpIn(dir), testing::ExitedWithCode(1), kMessage);
    std::filesystem::remove_all(dir);
}

TEST(SceneSetupDeathTest, ShaderPoolWithoutShadersShowsTheMessageAndExitsWithOne)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string dir = writeFixtureScene(0);
    ASSERT_FALSE(dir.empty());
    EXPECT_EXIT(setUpIn(dir), testing::ExitedWithCode(1), kMessage);
    std::filesystem::remove_all(dir);
}

TEST(SceneSetupDeathTest, AWindowsDirectoryThatIsNoDirectoryFailsEvenWithASceneWhereItRuns)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A whole scene in the current directory must not stand in for it.
    const std::string here = writeFixtureScene(1);
    ASSERT_FALSE(here.empty());
    for (const std::string& windowsDir : {here + "/no-such-directory", here + "/###morva!_data###/caustics.kvd"}) {
        EXPECT_EXIT(
            {
                if (chdir(here.c_str()) == 0)
                    setUpIn(windowsDir);
            },
            testing::ExitedWithCode(1), kMessage)
            << windowsDir;
    }
    std::filesystem::remove_all(here);
}
