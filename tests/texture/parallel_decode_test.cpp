// The texture pool decoding its images on worker threads against decoding
// them one after the other on the loading thread (MORVA_WORKERS=0): the
// load log byte for byte, the status, and every record (name, flags,
// pixels, mip chain), for the shipped scene and for copies of it damaged at
// the middle image in the ways a load can fail there.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/worker_threads.h"
#include "image_fixtures.h"
#include "support/environment.h"
#include "texture/texture_pool.h"

namespace {

namespace fs = std::filesystem;

// Relative, so it resolves inside whichever directory is current; the fixture's scratch directory
// has to be current before a load.
constexpr char kSceneFolder[] = "###morva!_data###";
constexpr char kPoolFile[] = "###morva!_data###/caustics_textures.txt";
constexpr char kMiddleImage[] = "###morva!_data###/caustic16.bmp";

// What a load left: the log, the status and a digest of every record.
struct LoadOutcome {
    std::string log;
    int status = 0;
    std::vector<std::string> records;
};

// Flattens a record into one byte string, so that comparing two records is a single string
// comparison. The text holds raw pixel bytes, zeros included, and is not meant for printing.
std::string describeRecord(const Texture& t)
{
    std::ostringstream out;
    out << t.fileName.text() << ' ' << int(t.mipmap) << int(t.mask) << int(t.grey);
    if (t.image != nullptr) {
        const SDL_Surface* s = t.image;
        // Pitch times height takes in any padding at the row ends, so the padding has to match as
        // well as the visible pixels.
        out << ' ' << s->w << 'x' << s->h << '/' << s->pitch << '/' << int(s->format->BitsPerPixel)
            << ' '
            << std::string(static_cast<const char*>(s->pixels), size_t(s->pitch) * size_t(s->h));
    }
    out << " chain " << t.mipChain.levels.size() << ' '
        << std::string(t.mipChain.bytes.begin(), t.mipChain.bytes.end());
    return out.str();
}

enum class Decoding { Alone, Parallel };

LoadOutcome loadPool(Decoding way)
{
    // Declared before the pool, so the setting covers the whole load and outlives the pool, which
    // is destroyed first.
    const ScopedEnvironment workers(kWorkersSetting, way == Decoding::Alone ? "0" : nullptr);
    // Without this check, a setting that had no effect would leave the test comparing one way of
    // decoding with itself.
    EXPECT_EQ(workerThreadsAllowed(), way != Decoding::Alone);
    TexturePool pool;
    std::ostringstream log;
    LoadOutcome outcome;
    outcome.status = pool.load(kPoolFile, &log);
    outcome.log = log.str();
    // Runs after a failed load too, so the records such a load leaves behind are compared as well.
    for (uint32_t i = 0; i < pool.count; ++i)
        outcome.records.push_back(describeRecord(pool.records[i]));
    return outcome;
}

void expectSame(const LoadOutcome& alone, const LoadOutcome& other)
{
    EXPECT_EQ(other.status, alone.status);
    EXPECT_EQ(other.log, alone.log);
    // Stops here on a mismatch, because the loop below indexes both lists by one count.
    ASSERT_EQ(other.records.size(), alone.records.size());
    // A plain truth check keeps a mismatch from printing whole images; only the record's index is
    // told.
    for (size_t i = 0; i < alone.records.size(); ++i)
        EXPECT_TRUE(other.records[i] == alone.records[i]) << "record " << i;
}

void expectSameEveryWay(int expectedStatus, const std::string& expectedLastLine)
{
    const LoadOutcome alone = loadPool(Decoding::Alone);
    EXPECT_EQ(alone.status, expectedStatus);
    EXPECT_NE(alone.log.find(expectedLastLine), std::string::npos) << alone.log;
    // The last occurrence must end exactly where the log ends: in a log of 100 characters, a line
    // of 20 has to start at 80.
    EXPECT_EQ(alone.log.size() - alone.log.rfind(expectedLastLine), expectedLastLine.size())
        << "the line that ends the log: " << alone.log;
    expectSame(alone, loadPool(Decoding::Parallel));
}

// A copy of the shipped scene in a scratch directory, which is current.
class SceneCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch member is constructed before SetUp runs, so the relative destination lands
        // in the temporary directory. Without the recursive option, only files directly in the
        // folder are copied.
        fs::copy(fs::path(MORVA_TEST_WINDOWS_DIR) / kSceneFolder, kSceneFolder);
    }
    ScratchDirectory scratch;
};

TEST_F(SceneCopy, TheShippedSceneLoadsTheSameEveryWay)
{
    expectSameEveryWay(kTexturePoolOk, std::string("Successfully loaded `") + kPoolFile + "'\n");
    // Pins the count, since two equally empty results would also compare as the same.
    EXPECT_EQ(loadPool(Decoding::Parallel).records.size(), 32u);
}

struct Damage {
    const char* what;
    std::function<void()> apply;
    int status;
    std::string lastLine;
};

void truncateFile(const char* name, size_t bytes) { fs::resize_file(name, bytes); }

// Hands all lines to the edit in memory, then writes them back. The inner scope closes the reader
// before the same file is truncated, and the writer is flushed on return, before any load.
void rewritePool(const std::function<void(std::vector<std::string>&)>& edit)
{
    std::vector<std::string> lines;
    {
        std::ifstream in(kPoolFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    edit(lines);
    std::ofstream out(kPoolFile, std::ios::trunc);
    for (const std::string& line : lines)
        out << line << '\n';
}

TEST_F(SceneCopy, AFailureInTheMiddleIsToldTheSameEveryWay)
{
    const std::string cannotLoad = std::string("Error: cannot load image '") + kMiddleImage + "'\n";
    const Damage damages[] = {
        {"cut inside its header", [] { truncateFile(kMiddleImage, 30); }, kTexturePoolImageFailed,
         cannotLoad},
        {"not an image at all", [] { writeTextFile(kMiddleImage, "no picture here\n"); },
         kTexturePoolImageFailed, cannotLoad},
        {"missing", [] { fs::remove(kMiddleImage); }, kTexturePoolImageFailed, cannotLoad},
        {"an unknown flag on its line",
         [] { rewritePool([](std::vector<std::string>& l) { l[17] += ", shiny"; }); },
         kTexturePoolUnknownFlag, "Unknown texture parameter `shiny'\n"},
        {"cut and a later line with an unknown flag",
         [] {
             // Two faults at once: the image fails at index 17 and the flag at index 20. The
             // earlier one must be reported, even if the later line has already been read.
             truncateFile(kMiddleImage, 30);
             rewritePool([](std::vector<std::string>& l) { l[20] += ", shiny"; });
         },
         kTexturePoolImageFailed, cannotLoad},
        {"the pool file ending after it",
         [] { rewritePool([](std::vector<std::string>& l) { l.resize(18); }); },
         kTexturePoolTooFewLines, "Undefined warning\n"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each damage starts from a whole scene, so faults do not add up. The folder has to go
        // first, as the copy refuses to overwrite existing files.
        fs::remove_all(kSceneFolder);
        fs::copy(fs::path(MORVA_TEST_WINDOWS_DIR) / kSceneFolder, kSceneFolder);
        damage.apply();
        expectSameEveryWay(damage.status, damage.lastLine);
    }
}

}  // namespace
