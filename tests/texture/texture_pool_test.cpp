// Reading texture pool files: statuses, log lines, tokens and flags, line
// splitting, and what a failed load leaves behind.
//
// Sections:
//   The fixture
//   Pool files, as a table of cases
//   Images and non-files
//   Reloading, resizing and the report
//   A failed close
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "image_fixtures.h"
#ifndef _WIN32
#include "support/fclose_hook.h"
#endif
#include "texture/texture_pool.h"

namespace {

// ---- The fixture --------------------------------------------------------

class TexturePoolTest : public ::testing::Test {
protected:
    // gtest calls this after constructing the fixture, so scratch already exists when the two
    // images are written by relative name. Pool files in the tests refer to them by the same
    // names.
    void SetUp() override
    {
        // Each pixel holds its own position: x and y run from 0 to 3, so the values 16 * x + y are
        // all different and reach from 0 to 51. A later test relies on pixel (3, 2) being 50.
        saveBmp8("grey.bmp", 4, 4, greyPalette(), 256, [](int x, int y) { return uint8_t(x * 16 + y); });
        saveBmp24("rgb.bmp", 4, 2, coordinatePattern);
    }

    // Every call works on the same pool member, so a second call in one test is a reload of that
    // pool, not a first load. The log is emptied first, because the stream would otherwise still
    // hold the lines of the previous call and exact comparisons would fail.
    int load(const std::string& content)
    {
        writeTextFile("pool.txt", content);
        log.str("");
        return pool.load("pool.txt", &log);
    }

    // Declared before pool, so it is constructed first and destroyed last: the pool goes away
    // while the scratch directory object still exists.
    ScratchDirectory scratch;
    TexturePool pool;
    std::ostringstream log;
};

// One row of the table below. The log is the complete expected text, compared for equality, so an
// extra line fails a case as surely as a missing one. A null check means that status, log and file
// name are all the case looks at.
struct PoolCase {
    const char* what;
    std::string content;
    int status;
    std::string log;
    std::function<void(const TexturePool&)> check;
};

std::string repeatLines(const std::string& line, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

// "grey.bmp,grey", spaces up to the 1023rd character, then a second name: a reader
// that did not split the line would take rgb.bmp as an unknown flag.
std::string longSplitLine()
{
    std::string line = "grey.bmp,grey";
    // The first 13 characters are padded with 1010 spaces, so the second name starts at offset
    // 1023. The whole line is 1100 characters and a newline, with no newline at the place of the
    // split.
    line.resize(1023, ' ');
    line += "rgb.bmp,";
    line.resize(1100, ' ');
    return line + "\n";
}

// The name is part of the text, so a case expecting this line must be loaded under the name
// pool.txt.
const char* const kLoaded = "Successfully loaded `pool.txt'\n";

// ---- Pool files, as a table of cases ------------------------------------

TEST_F(TexturePoolTest, ReadsPoolFiles)
{
    const PoolCase cases[] = {
        {"empty file", "", kTexturePoolNoFirstLine, "Undefined warning\n", nullptr},
        {"count 0", "0\ngrey.bmp\n", kTexturePoolNoCount, "Undefined warning\n", nullptr},
        {"no number", "textures\ngrey.bmp\n", kTexturePoolNoCount, "Undefined warning\n", nullptr},
        {"negative count", "-3\ngrey.bmp\n", kTexturePoolNoCount, "Undefined warning\n", nullptr},
        {"text after the count", "12 textures\n" + repeatLines("rgb.bmp\n", 12), kTexturePoolOk, kLoaded,
         [](const TexturePool& p) {
             // In a lambda, a failed ASSERT returns from the lambda alone. It keeps the loop below
             // off a pool of the wrong size, while the remaining table rows still run.
             ASSERT_EQ(p.count, 12u);
             for (uint32_t i = 0; i < p.count; ++i)
                 EXPECT_STREQ(p.records[i].fileName.text(), "rgb.bmp");
         }},
        {"leading white space and sign", "  +2\nrgb.bmp\ngrey.bmp\n", kTexturePoolOk, kLoaded,
         [](const TexturePool& p) { EXPECT_EQ(p.count, 2u); }},
        {"fewer lines than counted", "3\ngrey.bmp\nrgb.bmp\n", kTexturePoolTooFewLines, "Undefined warning\n",
         [](const TexturePool& p) {
             // The count left after a short file is deliberately loose here: the case asks only
             // that the two textures that were listed exist with their images.
             ASSERT_GE(p.count, 2u);
             EXPECT_NE(p.records[0].image, nullptr);
             EXPECT_NE(p.records[1].image, nullptr);
         }},
        {"a count far beyond the file", "4000000000\nrgb.bmp\n", kTexturePoolTooFewLines, "Undefined warning\n",
         [](const TexturePool& p) {
             // 4000000000 fits an unsigned 32-bit count but not a signed one, whose largest value
             // is 2147483647. The load must end with the too-few-lines status and still keep the
             // one texture it found.
             ASSERT_GE(p.count, 1u);
             EXPECT_NE(p.records[0].image, nullptr);
         }},
        {"commas and spaces between tokens", "1\ngrey.bmp,,  mipmap,grey\n", kTexturePoolOk, kLoaded,
         [](const TexturePool& p) {
             ASSERT_EQ(p.count, 1u);
             // A run of commas and spaces acts as one separator. If ",,  " gave empty tokens, one
             // of them would be taken for an unknown flag.
             EXPECT_STREQ(p.records[0].fileName.text(), "grey.bmp");
             EXPECT_EQ(p.records[0].mipmap, 1);
             EXPECT_EQ(p.records[0].grey, 1);
             EXPECT_EQ(p.records[0].mask, 0);
             EXPECT_EQ(p.records[0].image->format->BytesPerPixel, 1);
         }},
        {"separators before the name", "1\n , rgb.bmp mask mask mipmap\n", kTexturePoolOk, kLoaded,
         [](const TexturePool& p) {
             EXPECT_STREQ(p.records[0].fileName.text(), "rgb.bmp");
             // The line says mask twice and the field is still 1: a flag is set, not counted or
             // toggled.
             EXPECT_EQ(p.records[0].mask, 1);
             EXPECT_EQ(p.records[0].mipmap, 1);
         }},
        {"Mipmap is not mipmap", "1\nrgb.bmp Mipmap\n", kTexturePoolUnknownFlag, "Unknown texture parameter `Mipmap'\n",
         nullptr},
        {"MASK is not mask", "1\nrgb.bmp,mipmap,MASK,grey\n", kTexturePoolUnknownFlag, "Unknown texture parameter `MASK'\n",
         [](const TexturePool& p) {
             EXPECT_EQ(p.records[0].mipmap, 1);  // flags before the bad one stay set
             // The word grey stands after MASK in the line, so 0 shows that reading stops at the
             // first unknown flag.
             EXPECT_EQ(p.records[0].grey, 0);
         }},
        {"a tab joins name and flag", "1\nrgb.bmp\tmask\n", kTexturePoolImageFailed,
         "Error: cannot load image 'rgb.bmp\tmask'\n", nullptr},
        {"empty texture line", "1\n\nrgb.bmp\n", kTexturePoolImageFailed, "Error: cannot load image ''\n", nullptr},
        {"a line of separators", "1\n , ,\n", kTexturePoolImageFailed, "Error: cannot load image ''\n", nullptr},
        {"missing image", "1\nnone.bmp\n", kTexturePoolImageFailed, "Error: cannot load image 'none.bmp'\n", nullptr},
        {"a long line is split in two", "2\n" + longSplitLine(), kTexturePoolOk, kLoaded,
         [](const TexturePool& p) {
             // The file has one physical line after its count of 2, so both records must come from
             // the two pieces of that line. The flag grey belongs to the first piece only.
             ASSERT_EQ(p.count, 2u);
             EXPECT_STREQ(p.records[0].fileName.text(), "grey.bmp");
             EXPECT_EQ(p.records[0].grey, 1);
             EXPECT_STREQ(p.records[1].fileName.text(), "rgb.bmp");
         }},
        {"lines after the last texture are ignored", "1\nrgb.bmp\nnone.bmp Mipmap\n\n", kTexturePoolOk, kLoaded,
         [](const TexturePool& p) { EXPECT_EQ(p.count, 1u); }},
        {"carriage returns before newlines", "2\r\nrgb.bmp mask\r\ngrey.bmp\r\n", kTexturePoolOk, kLoaded,
         [](const TexturePool& p) {
             EXPECT_STREQ(p.records[0].fileName.text(), "rgb.bmp");
             // The flag is recognised although "\r\n" follows it. A carriage return kept in the
             // token would make it an unknown flag, and would make the last name a file that does
             // not exist.
             EXPECT_EQ(p.records[0].mask, 1);
             EXPECT_STREQ(p.records[1].fileName.text(), "grey.bmp");
         }},
        {"last line without newline", "1\nrgb.bmp", kTexturePoolOk, kLoaded, nullptr},
        {"a directory is no image", "1\n.\n", kTexturePoolImageFailed, "Error: cannot load image '.'\n", nullptr},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pool for each row, so no record or name from an earlier row can satisfy a check.
        TexturePool fresh;
        writeTextFile("pool.txt", c.content);
        std::ostringstream caseLog;
        EXPECT_EQ(fresh.load("pool.txt", &caseLog), c.status);
        EXPECT_EQ(caseLog.str(), c.log);
        // The pool takes the file's name only when the load succeeds. After a failure a new pool
        // still has its initial empty name.
        EXPECT_STREQ(fresh.fileName.text(), c.status == kTexturePoolOk ? "pool.txt" : "");
        // A nullptr in the table becomes an empty std::function, which tests false here; calling
        // it would throw std::bad_function_call.
        if (c.check)
            c.check(fresh);
    }
}

// ---- Images and non-files -----------------------------------------------

TEST_F(TexturePoolTest, EightBitImagesBecomeRgbaUnlessGrey)
{
    // The flags are appended directly to the file name, so each non-empty string brings its own
    // leading space as separator. The rows show that mask alone does not prevent the conversion to
    // four bytes, while grey or gray does, also next to mask.
    struct {
        const char* flags;
        int bytesPerPixel;
    } const cases[] = {{"", 4}, {" grey", 1}, {" gray", 1}, {" mask", 4}, {" mask,grey", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(load(std::string("1\ngrey.bmp") + c.flags + "\n"), kTexturePoolOk);
        // Fetched again in each round, because load() replaces the records of the shared pool.
        const SDL_Surface* image = pool.records[0].image;
        ASSERT_EQ(image->format->BytesPerPixel, c.bytesPerPixel);
        // Converted or not, the pixel keeps its colour (grey level 3*16+2).
        const Rgba pixel = pixelAt(image, 3, 2);
        EXPECT_EQ(pixel.r, 50);
        EXPECT_EQ(pixel.g, 50);
        EXPECT_EQ(pixel.b, 50);
        if (c.bytesPerPixel == 4) {
            // Only the converted surface has an alpha channel to check: it must lie in the top
            // byte of the 32-bit pixel.
            EXPECT_EQ(image->format->Amask, 0xFF000000u);
        }
    }
}

TEST_F(TexturePoolTest, MissingPoolFileAndOtherNonFiles)
{
    std::ostringstream out;
    EXPECT_EQ(pool.load("missing.txt", &out), kTexturePoolCannotOpen);
    EXPECT_EQ(out.str(), "Error opening file `missing.txt'\n");

#ifndef _WIN32  // Windows' file system has no FIFOs
    // A FIFO would block a plain open until a writer came along.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    out.str("");
    EXPECT_EQ(pool.load("fifo", &out), kTexturePoolCannotOpen);
    EXPECT_EQ(out.str(), "Error opening file `fifo'\n");
    // The same FIFO, now named as a texture: the pool file itself opens, so the failure must come
    // from the image and carry the image status and message instead.
    writeTextFile("pool.txt", "1\nfifo\n");
    out.str("");
    EXPECT_EQ(pool.load("pool.txt", &out), kTexturePoolImageFailed);
    EXPECT_EQ(out.str(), "Error: cannot load image 'fifo'\n");
#endif
}

TEST_F(TexturePoolTest, BrokenImageFilesFailWithTheImageMessage)
{
    // The pixels alone take 16 * 16 * 3 = 768 bytes, so the 200 bytes copied below are certain to
    // end before the image does.
    saveBmp24("whole.bmp", 16, 16, coordinatePattern);
    FILE* whole = std::fopen("whole.bmp", "rb");
    char bytes[200];
    const size_t kept = std::fread(bytes, 1, sizeof bytes, whole);
    std::fclose(whole);
    // The length is passed explicitly because the bytes are binary: they may contain zeros, and
    // the array has no terminator.
    writeTextFile("truncated.bmp", std::string(bytes, kept));
    writeTextFile("empty.bmp", "");
    writeTextFile("text.png", "this is not a picture\n");

    for (const char* name : {"truncated.bmp", "empty.bmp", "text.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(load(std::string("1\n") + name + "\n"), kTexturePoolImageFailed);
        EXPECT_EQ(log.str(), std::string("Error: cannot load image '") + name + "'\n");
    }
}

// ---- Reloading, resizing and the report ---------------------------------

TEST_F(TexturePoolTest, ReloadingReplacesRecordsAndFailureKeepsTheName)
{
    ASSERT_EQ(load("2\nrgb.bmp mask\ngrey.bmp\n"), kTexturePoolOk);
    ASSERT_EQ(load("1\nrgb.bmp\n"), kTexturePoolOk);
    ASSERT_EQ(pool.count, 1u);
    // The first load set mask on record 0 for the same image. A 0 now shows that a reload starts
    // from cleared flags rather than adding to the old ones.
    EXPECT_EQ(pool.records[0].mask, 0);

    writeTextFile("other.txt", "1\nnone.bmp\n");
    EXPECT_EQ(pool.load("other.txt", nullptr), kTexturePoolImageFailed);
    // The failed load of other.txt leaves the name of the last successful load in place.
    EXPECT_STREQ(pool.fileName.text(), "pool.txt");
}

TEST_F(TexturePoolTest, ResizeMakesFreshRecords)
{
    ASSERT_EQ(load("1\nrgb.bmp mipmap\n"), kTexturePoolOk);
    // Growing from one record to three does not preserve the old one: record 0 had an image and
    // mipmap set, and the loop expects it as blank as the two new ones.
    pool.resize(3);
    ASSERT_EQ(pool.count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pool.records[i].image, nullptr);
        EXPECT_EQ(pool.records[i].glName, 0u);
        EXPECT_EQ(pool.records[i].mipmap, 0);
        EXPECT_STREQ(pool.records[i].fileName.text(), "");
    }
    pool.resize(0);
    EXPECT_EQ(pool.count, 0u);
}

// The values are what stored scripts see, the lines the load log's own words.
TEST_F(TexturePoolTest, ReportWritesOneLinePerCode)
{
    // Code and number are listed separately, so renumbering a constant fails even if its message
    // stays right. Codes without a line of their own fall back on their sign: 6 and 99 give the
    // undefined error, -1 and -3 the undefined warning.
    const struct {
        int code;
        int value;
        const char* line;
    } cases[] = {
        {kTexturePoolOk, 0, "Successfully loaded `p'\n"},
        {kTexturePoolCannotOpen, 1, "Error opening file `p'\n"},
        {kTexturePoolCannotClose, 2, "Error closing file `p'\n"},
        {kTexturePoolReadError, 3, "Error reading in file `p'\n"},
        {kTexturePoolWriteError, 4, "Error writing in file `p'\n"},
        {kTexturePoolUnknownFlag, 5, "Unknown texture parameter `p'\n"},
        {kTexturePoolConversionFailed, 6, "Undefined error\n"},
        {kTexturePoolNoFirstLine, -1, "Undefined warning\n"},
        {kTexturePoolNoCount, -2, "Undefined warning\n"},
        {kTexturePoolTooFewLines, -4, "Undefined warning\n"},
        {kTexturePoolImageFailed, -100, "Undefined warning\n"},
        {99, 99, "Undefined error\n"},  // codes without a row
        {-3, -3, "Undefined warning\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, c.value);
        std::ostringstream out;
        TexturePool::report(c.code, "p", &out);
        EXPECT_EQ(out.str(), c.line) << c.value;
    }
    TexturePool::report(kTexturePoolOk, "p", nullptr);  // silent, and no crash
}

// ---- A failed close -----------------------------------------------------

#ifndef _WIN32  // a Windows program's fclose is the C runtime's import, which no hook replaces
TEST_F(TexturePoolTest, FailedCloseReplacesMostOutcomes)
{
    // A failed close turns success, warnings and an image failure into the close status, and its
    // line follows whatever was logged before, as the none.bmp row shows with two lines. An
    // unknown flag is the exception: it keeps its own status and no close line is logged.
    const struct {
        const char* content;
        int status;
        const char* log;
    } cases[] = {
        {"", kTexturePoolCannotClose, "Error closing file `pool.txt'\n"},
        {"0\n", kTexturePoolCannotClose, "Error closing file `pool.txt'\n"},
        {"2\nrgb.bmp\n", kTexturePoolCannotClose, "Error closing file `pool.txt'\n"},
        {"1\nnone.bmp\n", kTexturePoolCannotClose,
         "Error: cannot load image 'none.bmp'\nError closing file `pool.txt'\n"},
        {"1\nrgb.bmp\n", kTexturePoolCannotClose, "Error closing file `pool.txt'\n"},
        {"1\nrgb.bmp bad\n", kTexturePoolUnknownFlag, "Unknown texture parameter `bad'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        writeTextFile("pool.txt", c.content);
        std::ostringstream out;
        TexturePool fresh;
        // Declared outside the block so that the result outlives the failing hook, which is gone
        // before the checks run.
        int status = 0;
        {
            // By name: the image decoder closes its files through fclose too.
            FailingClose failing(streamNamed("pool.txt"));
            status = fresh.load("pool.txt", &out);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out.str(), c.log);
        // Empty even for the row whose only texture is a good image: the name is not taken over
        // when the close fails.
        EXPECT_STREQ(fresh.fileName.text(), "");
    }
}
#endif

}  // namespace
