// Reading the scene data file: its two names taken whole, the load log and
// its order, statuses passed through unchanged, the shader pool left alone
// when the textures fail, and no stream left open on any path.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "resources/resource_set.h"

namespace {

// Whether the load left a stream open on anything.
class NoStreamLeftOpen {
public:
#ifdef _WIN32
    // Windows will not delete a file that a C runtime stream holds open.
    bool checkedOn(const char* path) const { return std::remove(path) == 0; }
#else
    bool checkedOn(const char*) const { return openDescriptors() == descriptors_; }

private:
    static int openDescriptors()
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            (void)entry, ++count;
        return count;
    }
    int descriptors_ = openDescriptors();
#endif
};

#ifndef _WIN32  // names of 4095 characters are past Windows' path limit
// A 4095-character path to pool.txt: "./" repeated, one extra slash.
std::string longPoolPath()
{
    std::string path;
    while (path.size() < 4086)
        path += "./";
    path += "/pool.txt";
    return path;
}
#endif

struct SceneCase {
    const char* what;
    std::string scene;
    int status;
    std::string log;
    // Runs on the set after the load. It may be left empty, because the loops test it before
    // calling.
    std::function<void(const ResourceSet&)> check;
};

const char* const kShaderFile = "shader00\n{\ncolor: <1, 1, 1, 1>\n}\n";
constexpr uint32_t kPresetShaders = 2;  // what the shader pool holds before each load

// Compares against the count and file name that prepare() put in, so a load that resized or
// renamed the shader pool before failing on the textures would be caught.
void shadersUntouched(const ResourceSet& set)
{
    EXPECT_EQ(set.shaders.count, kPresetShaders);
    EXPECT_STREQ(set.shaders.fileName.text(), "before");
}

// The shader from the file is added to those already present, so the expected count is 2 + 1 = 3,
// not 1.
void bothLoaded(const ResourceSet& set)
{
    EXPECT_EQ(set.textures.count, 1u);
    EXPECT_EQ(set.shaders.count, kPresetShaders + 1);
}

class ResourceSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saveBmp24("rgb.bmp", 4, 4, coordinatePattern);
        writeTextFile("pool.txt", "1\nrgb.bmp\n");
        writeTextFile("  pool.txt  ", "1\nrgb.bmp\n");
        writeTextFile("zero.txt", "0\n");
        // Where files are read in a text mode, 0x1A ends the file: then the
        // count would have no image line after it.
        writeTextFile("control-z.txt", "1\x1a\nrgb.bmp\n");
        writeTextFile("noimage.txt", "1\nnone.bmp\n");
        writeTextFile("shaders.txt", kShaderFile);
        writeTextFile("shaders.txt ", kShaderFile);
        writeTextFile("broken.txt", "shader00\n{\ntexture: 0\n}\n");
        writeTextFile("nobrace.txt", "lonely\n");
    }

    std::vector<SceneCase> cases() const
    {
        return {
            {"empty file", "", kTexturePoolCannotOpen,
             "Error opening file `'\nError loading textures pool file : ''\n",
             shadersUntouched},
            {"both pools", "pool.txt\nshaders.txt\n", kSceneOk, "Successfully loaded `pool.txt'\n", bothLoaded},
            {"further lines are not read", "pool.txt\nshaders.txt\n\x01garbage\n", kSceneOk,
             "Successfully loaded `pool.txt'\n", bothLoaded},
            {"one line without a final newline", "pool.txt", kShaderCannotOpen,
             "Successfully loaded `pool.txt'\nError loading shaders pool file : ''\n",
             [](const ResourceSet& set) { EXPECT_EQ(set.textures.count, 1u); }},
            {"spaces around names are part of them", "  pool.txt  \nshaders.txt \n", kSceneOk,
             "Successfully loaded `  pool.txt  '\n", bothLoaded},
            {"carriage returns before newlines", "pool.txt\r\nshaders.txt\r\n", kSceneOk,
             "Successfully loaded `pool.txt'\n", bothLoaded},
            {"a 0x1A byte is a byte like any other, not the end of the file",
             "control-z.txt\r\nshaders.txt\x1a\n", kShaderCannotOpen,
             "Successfully loaded `control-z.txt'\nError loading shaders pool file : 'shaders.txt\x1a'\n",
             [](const ResourceSet& set) { EXPECT_EQ(set.textures.count, 1u); }},
            {"texture pool status passed on", "zero.txt\nshaders.txt\n", kTexturePoolNoCount,
             "Undefined warning\nError loading textures pool file : 'zero.txt'\n", shadersUntouched},
            {"image failure", "noimage.txt\nshaders.txt\n", kTexturePoolImageFailed,
             "Error: cannot load image 'none.bmp'\nError loading textures pool file : 'noimage.txt'\n",
             shadersUntouched},
            {"shader pool status passed on", "pool.txt\nbroken.txt\n", kShaderParameterCount,
             "Successfully loaded `pool.txt'\nError loading shaders pool file : 'broken.txt'\n",
             [](const ResourceSet& set) {
                 ASSERT_EQ(set.textures.count, 1u);
                 EXPECT_NE(set.textures.records[0].image, nullptr);
                 EXPECT_EQ(set.textures.records[0].glName, 0u);
             }},
            // The third failure whose status is 1, like the data file's and the
            // texture pool file's: its line tells it apart.
            {"shader pool without a brace", "pool.txt\nnobrace.txt\n", kShaderMissingOpenBrace,
             "Successfully loaded `pool.txt'\nError loading shaders pool file : 'nobrace.txt'\n",
             [](const ResourceSet& set) { EXPECT_EQ(set.textures.count, 1u); }},
#ifndef _WIN32
            {"a line of 4095 characters goes on as the next line",
             longPoolPath() + "shaders.txt\n", kSceneOk, "Successfully loaded `" + longPoolPath() + "'\n",
             bothLoaded},
            {"a newline right after 4095 characters ends that line",
             longPoolPath() + "\nshaders.txt\n", kSceneOk, "Successfully loaded `" + longPoolPath() + "'\n",
             bothLoaded},
#endif
        };
    }

    void prepare(ResourceSet& set) const
    {
        // Gives the shader pool a state that differs from a new set's, so that a pool left alone
        // can be told from one that was cleared.
        set.shaders.resize(kPresetShaders);
        set.shaders.fileName.assign("before");
    }

    ScratchDirectory scratch;
};

// Every case loads alike on the calling thread and on the helper thread the
// saver starts before its window: the same status, the same pools, and the
// helper's log, kept until it is taken, written out byte for byte.
TEST_F(ResourceSetTest, LoadsSceneDataFiles)
{
    for (const bool onHelper : {false, true}) {
        for (const SceneCase& c : cases()) {
            SCOPED_TRACE(std::string(c.what) + (onHelper ? ", on the helper thread" : ""));
            ResourceSet set;
            prepare(set);
            std::ostringstream log;
            const NoStreamLeftOpen streams;
            writeTextFile("scene.kvd", c.scene);
            if (onHelper) {
                ASSERT_TRUE(set.startLoad("scene.kvd"));
                EXPECT_FALSE(set.startLoad("scene.kvd")) << "one load at a time";
                EXPECT_EQ(set.finishLoad(&log), c.status);
                EXPECT_FALSE(set.loadStarted());
            } else {
                EXPECT_EQ(set.load("scene.kvd", &log), c.status);
            }
            EXPECT_EQ(log.str(), c.log);
            EXPECT_TRUE(streams.checkedOn("scene.kvd"));
            if (c.check)
                c.check(set);
        }
    }
}

TEST_F(ResourceSetTest, MissingOrIrregularSceneFile)
{
    // The second path is a directory, which Linux lets a program open for reading although its
    // content can't be read as a file. It must give the same status and message as a missing file.
    for (const char* path : {"missing.kvd", "."}) {
        SCOPED_TRACE(path);
        ResourceSet set;
        prepare(set);
        std::ostringstream log;
        EXPECT_EQ(set.load(path, &log), kSceneCannotOpen);
        EXPECT_EQ(log.str(), std::string("Cannot open file\"") + path + "\"\n");
        EXPECT_EQ(set.textures.count, 0u);
        shadersUntouched(set);
    }
}

TEST_F(ResourceSetTest, NullLogWritesNothing)
{
    for (const SceneCase& c : cases()) {
        SCOPED_TRACE(c.what);
        ResourceSet set;
        prepare(set);
        writeTextFile("scene.kvd", c.scene);
        // Capture begins after the scene file is written and ends before the first check.
        // GoogleTest prints failures to stdout, so a check made in between would have its message
        // swallowed and counted as loader output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = set.load("scene.kvd", nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
        if (c.check)
            c.check(set);
    }
    // A scene file that can't be opened fails before either pool is reached, a path the rows above
    // don't take, so its silence is checked separately.
    testing::internal::CaptureStdout();
    ResourceSet set;
    EXPECT_EQ(set.load("missing.kvd", nullptr), kSceneCannotOpen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
