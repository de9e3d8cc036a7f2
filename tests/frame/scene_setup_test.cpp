// Scene set-up's failures, ended as a host's main ends them, with the
// status's exit code: a Windows directory without the scene, one that is no
// directory, or a scene whose shader pool holds no shader, shows the one
// message and ends with status 1 before any GL work; a GL error while
// uploading has only its report line and ends with -1 (255).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <GL/gl.h>

#include "support/fixture_scene.h"
#include "platform/gl_window.h"
#include "shell/saver_core.h"
#include "support/temporary_directory.h"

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
    std::exit(exitCodeNumber(saverExitCode(setupScene())));
}

// A death-test child leaves through exit(), which runs static destructors but
// never a function's locals: its window lives in a static, so it is closed on
// the way out and LeakSanitizer finds nothing held.
struct ChildWindow {
    GlWindow* window = nullptr;
    ~ChildWindow()
    {
        if (window != nullptr)
            closeGlWindow(window);
    }
};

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

TEST(SceneSetupDeathTest, AGlErrorWhileUploadingIsReportedAloneAndExitsWithMinusOne)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string dir = writeFixtureScene(1);
    ASSERT_FALSE(dir.empty());
    EXPECT_EXIT(
        {
            static ChildWindow child;
            child.window = openGlWindow(32, 32, "scene set-up GL error");
            if (child.window == nullptr)
                std::exit(3);
            glMatrixMode(GL_TEXTURE_2D);  // not a matrix mode: GL_INVALID_ENUM stays pending
            setUpIn(dir);
        },
        testing::ExitedWithCode(255), "^OpenGL error code 1280 : GLenum argument out of range\\.\n$");
    std::filesystem::remove_all(dir);
}
