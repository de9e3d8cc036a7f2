// Image files made to hurt the loader: formats it does not decode, headers
// declaring absurd sizes in a few bytes, pixel data cut short. Each is
// refused with the load log's usual line, and at a small cost in memory:
// the process's own peak resident size is reset before each load
// (/proc/self/clear_refs) and read after it (VmHWM). And the kinds it does
// decode, including run-length TGA and PNG, still decode to the right
// pixels.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "texture/texture.h"

namespace {

// ---- Peak memory of one load ---------------------------------------------

long statusKilobytes(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::atol(line + length + 1);
    std::fclose(status);
    return value;
}

// Writing 5 to clear_refs sets the peak resident size back to the current one.
bool resetPeakResidentSize()
{
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (clear == nullptr)
        return false;
    const bool written = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && written;
}

struct MeasuredLoad {
    int status = 0;
    std::string log;
    long peakKilobytes = 0;  // above the resident size before the load
};

MeasuredLoad loadMeasured(Texture& texture, const char* name)
{
    MeasuredLoad measured;
    std::ostringstream log;
    EXPECT_TRUE(resetPeakResidentSize()) << "cannot reset the peak resident size";
    const long before = statusKilobytes("VmRSS");
    measured.status = texture.loadImage(name, &log);
    measured.peakKilobytes = statusKilobytes("VmHWM") - before;
    measured.log = log.str();
    return measured;
}

// ---- Hostile files -------------------------------------------------------

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> tga(uint8_t type, uint16_t width, uint16_t height, uint8_t bits,
                         const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out{0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putLe16(out, width);
    putLe16(out, height);
    out.push_back(bits);
    out.push_back(bits == 32 ? (8 | 0x20) : 0x20);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

constexpr uint8_t kRawTrueColour = 2, kRunLengthTrueColour = 10;

std::vector<uint8_t> bmpWith(int32_t width, int32_t height, uint16_t bits, size_t pixelBytes)
{
    std::vector<uint8_t> out = bmpHeader(width, height, bits);
    out.insert(out.end(), pixelBytes, 0x5A);
    return out;
}

// A paletted BMP header whose compression or colour count is set by hand.
std::vector<uint8_t> bmpEdited(uint16_t bits, uint32_t compression, uint32_t coloursUsed)
{
    std::vector<uint8_t> out = bmpWith(8, 8, bits, 1024);
    for (int i = 0; i < 4; ++i) {
        out[30 + i] = uint8_t(compression >> (8 * i));
        out[46 + i] = uint8_t(coloursUsed >> (8 * i));
    }
    return out;
}

std::vector<uint8_t> gifHeader(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> out = bytesOf("GIF89a");
    putLe16(out, width);
    putLe16(out, height);
    out.insert(out.end(), {0xF7, 0, 0, 0, 0, 0});  // a global colour table follows, cut
    return out;
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBe32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out, pngCrc(out.data() + start, out.size() - start));
}

// An 8-bit RGB (or, with alpha, RGBA) PNG whose pixel rows are kept in
// stored (uncompressed) deflate blocks, so that no compressor is needed.
std::vector<uint8_t> storedPng(uint32_t width, uint32_t height, const PixelPattern& pattern, bool alpha = false)
{
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBe32(header, width);
    putBe32(header, height);
    header.insert(header.end(), {8, uint8_t(alpha ? 6 : 2), 0, 0, 0});
    putChunk(out, "IHDR", header);
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba c = pattern(int(x), int(y));
            rows.insert(rows.end(), {c.r, c.g, c.b});
            if (alpha)
                rows.push_back(c.a);
        }
    }
    // A stored block holds at most 65535 bytes; the last one is marked so.
    std::vector<uint8_t> zlib{0x78, 0x01};
    constexpr size_t kStoredBlockBytes = 65535;
    for (size_t at = 0; at < rows.size() || at == 0; at += kStoredBlockBytes) {
        const size_t length = std::min(kStoredBlockBytes, rows.size() - at);
        zlib.push_back(at + length >= rows.size() ? 1 : 0);
        putLe16(zlib, uint32_t(length));
        putLe16(zlib, ~uint32_t(length));
        zlib.insert(zlib.end(), rows.begin() + long(at), rows.begin() + long(at + length));
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBe32(zlib, (b << 16) | a);
    putChunk(out, "IDAT", zlib);
    putChunk(out, "IEND", {});
    return out;
}

class HostileImageTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    Texture texture;
};

TEST_F(HostileImageTest, RefusedWithTheUsualLineAndLittleMemory)
{
    const std::vector<uint8_t> pixel{10, 20, 30, 255};
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* declaredSize;  // the refusal's second line gives it; null: a single line
    } cases[] = {
        // Formats SDL_image knows but the loader does not take, under a BMP name.
        {"cut-xpm.bmp", bytesOf("/* XPM */\nstatic char *x[] = {\n\"16 16 2 1\",\n\"  c #0000"), nullptr},
        {"cut-gif.bmp", gifHeader(16383, 16383), nullptr},
        {"cut.gif", gifHeader(64, 64), nullptr},
        {"cut.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, nullptr},
        {"pcx.bmp", {10, 5, 1, 8, 0, 0, 0, 0, 0xFF, 0x3F, 0xFF, 0x3F}, nullptr},
        // 16383 x 16383 x 32 in 23 bytes (one run-length packet) and in 82.
        {"rle-huge.tga", tga(kRunLengthTrueColour, 16383, 16383, 32, {0xFF, 1, 2, 3, 4}), "16383 x 16383"},
        {"raw-huge.tga", tga(kRawTrueColour, 16383, 16383, 32, std::vector<uint8_t>(64, 7)), "16383 x 16383"},
        {"wide.tga", tga(kRawTrueColour, 65535, 1, 24, std::vector<uint8_t>(64, 7)), "65535 x 1"},
        // Within the limit, but the file does not hold what its header declares.
        {"raw-cut.tga", tga(kRawTrueColour, 64, 64, 24, std::vector<uint8_t>(64 * 30 * 3, 9)), nullptr},
        {"rle-runs-out.tga", tga(kRunLengthTrueColour, 64, 64, 24, {0xFF, 1, 2, 3, 0xFF, 4, 5, 6}), nullptr},
        {"rle-cut-in-run.tga", tga(kRunLengthTrueColour, 2, 2, 24, {0x03, 1, 2, 3, 4, 5, 6}), nullptr},
        {"bmp-short.bmp", bmpWith(4096, 4096, 24, 3000), nullptr},
        {"png-huge.png", storedPng(1, 1, coordinatePattern), nullptr},  // made below
        // BMP kinds the loader does not take: run-length, too many colours.
        {"bmp-rle8.bmp", bmpEdited(8, 1, 0), nullptr},
        {"bmp-colours.bmp", bmpEdited(1, 0, 300), nullptr},
    };
    long worstKilobytes = 0;
    const char* worst = "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        std::string size = c.declaredSize != nullptr ? c.declaredSize : "";
        if (std::strcmp(c.name, "png-huge.png") == 0) {
            // A valid little PNG whose header is then made to declare 20000 x 20000.
            for (int i = 0; i < 4; ++i)
                bytes[16 + i] = bytes[20 + i] = uint8_t(20000 >> (24 - 8 * i));
            size = "20000 x 20000";
        }
        writeBinaryFile(c.name, bytes);
        const MeasuredLoad load = loadMeasured(texture, c.name);
        EXPECT_EQ(load.status, -1);
        std::string expected = std::string("Error: cannot load image '") + c.name + "'\n";
        if (!size.empty())
            expected += "  (it declares " + size + " pixels; at most 16383 a side and 16777216 in all are loaded)\n";
        EXPECT_EQ(load.log, expected);
        EXPECT_EQ(texture.image, nullptr);
        if (load.peakKilobytes > worstKilobytes) {
            worstKilobytes = load.peakKilobytes;
            worst = c.name;
        }
    }
    std::printf("worst peak memory of a refused image: %ld KiB (%s)\n", worstKilobytes, worst);
    RecordProperty("worst_peak_kib", std::to_string(worstKilobytes));
    // Decoding any of them would take from 16 MiB (bmp-short) to 1 GiB.
    EXPECT_LT(worstKilobytes, 4 * 1024) << worst;
}

// ---- The bound of a side -----------------------------------------------

// The widest image taken is the widest whose RGBA rows an SDL 1.2 surface
// holds (its pitch is 16 bits: 16383 x 4 bytes); one pixel more is refused
// with its declared size before anything is decoded, in every format and
// either way round, instead of failing in a reader or the conversion.
TEST_F(HostileImageTest, ASideOfTheBoundLoadsAndOnePixelMoreIsRefused)
{
    const std::string cannotLoad = "Error: cannot load image '";
    const struct {
        const char* name;
        int width, height;
        int format;  // 24: a 24-bit BMP; 32: an RGBA TGA; 3, 4: an RGB or RGBA PNG
    } cases[] = {
        {"wide.bmp", 16383, 1, 24},  {"wider.bmp", 16384, 1, 24},     {"wide.tga", 16383, 1, 32},
        {"wider.tga", 16384, 1, 32}, {"wide-rgb.png", 16383, 2, 3},   {"wider-rgb.png", 16384, 2, 3},
        {"wide.png", 16383, 2, 4},   {"wider.png", 16384, 2, 4},      {"tall.bmp", 1, 16383, 24},
        {"taller.bmp", 1, 16384, 24}, {"taller.png", 2, 16384, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written byte by byte: SDL 1.2 cannot even hold the rows of the
        // wider ones to save them.
        const size_t bmpRowBytes = (size_t(c.width) * 3 + 3) & ~size_t(3);
        switch (c.format) {
        case 24: writeBinaryFile(c.name, bmpWith(c.width, c.height, 24, bmpRowBytes * size_t(c.height))); break;
        case 32:
            writeBinaryFile(c.name, tga(kRawTrueColour, uint16_t(c.width), uint16_t(c.height), 32,
                                        std::vector<uint8_t>(size_t(c.width) * size_t(c.height) * 4, 200)));
            break;
        default:
            writeBinaryFile(c.name, storedPng(uint32_t(c.width), uint32_t(c.height), coordinatePattern, c.format == 4));
        }
        std::ostringstream log;
        const int status = texture.loadImage(c.name, &log);
        if (c.width <= 16383 && c.height <= 16383) {
            ASSERT_EQ(status, 0) << log.str();
            EXPECT_EQ(texture.image->w, std::min(c.width, 512));
            EXPECT_EQ(texture.image->h, std::min(c.height, 512));
            EXPECT_EQ(log.str(), "");
        } else {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(log.str(), cannotLoad + c.name + "'\n  (it declares " + std::to_string(c.width) + " x " +
                                     std::to_string(c.height) +
                                     " pixels; at most 16383 a side and 16777216 in all are loaded)\n");
        }
    }
}

// ---- What still decodes --------------------------------------------------

Rgba smallPattern(int x, int y) { return Rgba{uint8_t(40 * x + 1), uint8_t(60 * y + 2), 200, 255}; }

TEST_F(HostileImageTest, RunLengthTgaAndPngDecodeToTheirPixels)
{
    // 3 x 2, bottom-up: a run of four (the bottom row and on into the top
    // one), then two raw pixels. TGA stores blue, green, red.
    writeBinaryFile("rle.tga", [] {
        std::vector<uint8_t> out{0, 0, kRunLengthTrueColour, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
        out.insert(out.end(), {0x83, 30, 20, 10, 0x01, 1, 2, 3, 4, 5, 6});
        return out;
    }());
    ASSERT_EQ(texture.loadImage("rle.tga", nullptr), 0);
    ASSERT_EQ(texture.image->w, 3);
    ASSERT_EQ(texture.image->h, 2);
    const Rgba bottomLeft = pixelAt(texture.image, 0, 1), topLeft = pixelAt(texture.image, 0, 0);
    EXPECT_EQ((std::vector<int>{bottomLeft.r, bottomLeft.g, bottomLeft.b}), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ((std::vector<int>{topLeft.r, topLeft.g, topLeft.b}), (std::vector<int>{10, 20, 30}));
    const Rgba topRight = pixelAt(texture.image, 2, 0);
    EXPECT_EQ((std::vector<int>{topRight.r, topRight.g, topRight.b}), (std::vector<int>{6, 5, 4}));

    writeBinaryFile("stored.png", storedPng(5, 3, smallPattern));
    ASSERT_EQ(texture.loadImage("stored.png", nullptr), 0);
    ASSERT_EQ(texture.image->w, 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const Rgba got = pixelAt(texture.image, x, y), want = smallPattern(x, y);
            EXPECT_EQ((std::vector<int>{got.r, got.g, got.b}), (std::vector<int>{want.r, want.g, want.b}))
                << x << "," << y;
        }
    // The loader knows a PNG by its bytes, whatever its name says.
    writeBinaryFile("named.bmp", storedPng(2, 2, smallPattern));
    EXPECT_EQ(texture.loadImage("named.bmp", nullptr), 0);
}

}  // namespace
