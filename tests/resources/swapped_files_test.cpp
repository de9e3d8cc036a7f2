// Files of the scene swapped, again and again, for a FIFO or a directory
// while the scene is loaded over and over, as a hostile user (or a careless
// script) can do at any moment of start-up: every load ends, and each one
// either loads the scene or ends with the line that file's failure always
// gives. The swap is an exchange of the two names (renameat2's
// RENAME_EXCHANGE; skipped on a file system without it), so the name never
// goes missing and a look at it just before it is opened can always be out
// of date.
//
// The loads run on a thread of their own, as the start-up's loads do, until
// both outcomes have been seen often, and are joined with a deadline: a load
// that still waits then is released by opening the FIFO for writing, and
// the case fails.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "resources/resource_set.h"

namespace {

using namespace std::chrono_literals;

constexpr char kShaderFile[] = "shader00\n{\ncolor: <1, 1, 1, 1>\n}\n";
constexpr char kLoaded[] = "Successfully loaded `pool.txt'\n";
constexpr size_t kLoads = 400;    // loads at the least
constexpr size_t kEachSeen = 20;  // and so many of each outcome

enum class Intruder { Fifo, Directory };

struct SwapCase {
    const char* what;
    const char* swapped;  // the scene's file whose name is exchanged
    Intruder intruder;
    std::string failureLog;  // what a load that met the intruder logs
};

const SwapCase kCases[] = {
    {"image / FIFO", "rgb.bmp", Intruder::Fifo,
     "Error: cannot load image 'rgb.bmp'\nError loading textures pool file : 'pool.txt'\n"},
    {"image / directory", "rgb.bmp", Intruder::Directory,
     "Error: cannot load image 'rgb.bmp'\nError loading textures pool file : 'pool.txt'\n"},
    {"texture pool / FIFO", "pool.txt", Intruder::Fifo,
     "Error opening file `pool.txt'\nError loading textures pool file : 'pool.txt'\n"},
    {"texture pool / directory", "pool.txt", Intruder::Directory,
     "Error opening file `pool.txt'\nError loading textures pool file : 'pool.txt'\n"},
    {"shader pool / FIFO", "shaders.txt", Intruder::Fifo,
     "Successfully loaded `pool.txt'\nError loading shaders pool file : 'shaders.txt'\n"},
    {"scene data file / FIFO", "scene.kvd", Intruder::Fifo, "Cannot open file\"scene.kvd\"\n"},
    {"scene data file / directory", "scene.kvd", Intruder::Directory, "Cannot open file\"scene.kvd\"\n"},
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.what; }

bool exchangeNames(const std::string& one, const std::string& other)
{
    return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

// Exchanges the two names until told to stop.
void swapUntilStopped(const std::string& one, const std::string& other, const std::atomic<bool>& stop)
{
    while (!stop) {
        exchangeNames(one, other);
        std::this_thread::yield();
    }
}

// Opens the FIFO for writing, whichever of the two names it has now, again
// and again until the loads have ended: each open lets a blocked reader go.
void releaseReaders(const std::string& one, const std::string& other, const std::atomic<bool>& ended)
{
    while (!ended) {
        for (const std::string& name : {one, other}) {
            const int writer = open(name.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        std::this_thread::sleep_for(1ms);
    }
}

class SwappedFilesTest : public ::testing::TestWithParam<SwapCase> {
protected:
    void SetUp() override
    {
        saveBmp24("rgb.bmp", 4, 4, coordinatePattern);
        writeTextFile("pool.txt", "1\nrgb.bmp\n");
        writeTextFile("shaders.txt", kShaderFile);
        writeTextFile("scene.kvd", "pool.txt\nshaders.txt\n");
    }
    ScratchDirectory scratch;
};

TEST_P(SwappedFilesTest, EveryLoadEndsLoadedOrWithThatFilesFailure)
{
    const SwapCase& c = GetParam();
    const std::string intruder = "intruder";
    if (c.intruder == Intruder::Fifo)
        ASSERT_EQ(mkfifo(intruder.c_str(), 0600), 0);
    else
        ASSERT_EQ(mkdir(intruder.c_str(), 0700), 0);

    if (!exchangeNames(c.swapped, intruder) || !exchangeNames(c.swapped, intruder))
        GTEST_SKIP() << "this file system cannot exchange two names";

    std::atomic<bool> stop{false}, giveUp{false}, loadsEnded{false};
    std::thread swapper(swapUntilStopped, std::string(c.swapped), intruder, std::cref(stop));
    std::promise<std::multiset<std::string>> logsSeen;
    std::future<std::multiset<std::string>> logs = logsSeen.get_future();
    std::thread loads([&] {
        // Until both names have been met often enough, however the swapper
        // and the loads are scheduled.
        std::multiset<std::string> seen;
        const auto metBoth = [&] {
            return seen.size() >= kLoads && seen.count(kLoaded) >= kEachSeen &&
                   seen.count(c.failureLog) >= kEachSeen;
        };
        while (!giveUp && !metBoth()) {
            ResourceSet set;
            std::ostringstream log;
            set.load("scene.kvd", &log);
            seen.insert(log.str());
        }
        loadsEnded = true;
        logsSeen.set_value(seen);
    });
    const bool ended = logs.wait_for(60s) == std::future_status::ready;
    giveUp = true;
    stop = true;
    swapper.join();
    if (c.intruder == Intruder::Fifo)
        releaseReaders(c.swapped, intruder, loadsEnded);
    loads.join();
    ASSERT_TRUE(ended) << "the loads did not end: one waited in an open of the FIFO swapped in for "
                       << c.swapped << ", or the two names were never both met";

    const std::multiset<std::string> seen = logs.get();
    for (const std::string& log : std::set<std::string>(seen.begin(), seen.end()))
        EXPECT_TRUE(log == kLoaded || log == c.failureLog) << "a load logged:\n" << log;
    // Both names were met, or the case showed nothing.
    EXPECT_GE(seen.count(kLoaded), kEachSeen);
    EXPECT_GE(seen.count(c.failureLog), kEachSeen);
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwappedFilesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

}  // namespace
