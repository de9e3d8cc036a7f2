// Scene set-up's failures: a Windows directory without the scene, or with a
// scene whose shader pool holds no shader, shows the one message and ends
// the process with status 1 before any GL work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixture_scene.h"
#include "support/temporary_directory.h"
#include "shell/scene_setup.h"

namespace {

constexpr char kMessage[] = "erreur : datas untrouvable";

std::string emptyDirectory()
{
    return makeTemporaryDirectory("morva-empty");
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
