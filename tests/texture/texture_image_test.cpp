// Decoding and normalising images: RGBA conversion, the 8-bit case, the
// per-axis size limit with its fixed-point nearest sampling, alpha, and
// what a failed load leaves in the record.
//
// Sections:
//   Pixel access and image files made in memory
//   Conversion and the size limit
//   Failed and refused loads
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "texture/texture.h"

namespace {

// ---- Pixel access and image files made in memory -------------------------

bool isRgba8888(const SDL_Surface* image)
{
    const SDL_PixelFormat* f = image->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x000000FF && f->Gmask == 0x0000FF00 &&
           f->Bmask == 0x00FF0000 && f->Amask == 0xFF000000;
}

// Bytes in memory are R, G, B, A: what GL_RGBA / GL_UNSIGNED_BYTE reads.
const uint8_t* rgbaBytes(const SDL_Surface* image, int x, int y)
{
    return static_cast<const uint8_t*>(image->pixels) + y * image->pitch + x * 4;
}

// The header of an uncompressed 24-bit BMP of the stated size, followed by
// the first pixel bytes only.
std::vector<uint8_t> bmpCutAfterHeader(int32_t width, int32_t height)
{
    std::vector<uint8_t> out = bmpHeader(width, height, 24);
    out.insert(out.end(), 64, 0x80);
    return out;
}

// A PNG's signature and a valid IHDR chunk (8-bit RGB), and nothing after.
std::vector<uint8_t> pngCutAfterHeader(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putBe32(out, 13);
    const size_t chunk = out.size();
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    putBe32(out, width);
    putBe32(out, height);
    out.insert(out.end(), {8, 2, 0, 0, 0});
    putBe32(out, pngCrc(out.data() + chunk, out.size() - chunk));
    return out;
}

// An uncompressed 32-bit TGA header of the stated size, and a few pixels.
std::vector<uint8_t> tgaHeader(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putLe16(out, width);
    putLe16(out, height);
    out.push_back(32);
    out.push_back(8 | 0x20);
    out.insert(out.end(), 64, 0x80);
    return out;
}

// ---- Conversion and the size limit ---------------------------------------

class TextureImageTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    Texture texture;
};

TEST_F(TextureImageTest, TrueColourImagesBecomeRgbaOfTheSameSize)
{
    saveBmp24("rgb24.bmp", 7, 5, coordinatePattern);
    saveBmp16("rgb16.bmp", 7, 5, [](int x, int y) { return Rgba{uint8_t(x * 32), uint8_t(y * 40), 248, 255}; });

    ASSERT_EQ(texture.loadImage("rgb24.bmp", nullptr), 0);
    ASSERT_TRUE(isRgba8888(texture.image));
    EXPECT_EQ(texture.image->w, 7);
    EXPECT_EQ(texture.image->h, 5);
    const uint8_t* p = rgbaBytes(texture.image, 6, 4);
    EXPECT_EQ(p[0], 6);
    EXPECT_EQ(p[1], 4);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
    EXPECT_STREQ(texture.fileName.text(), "rgb24.bmp");

    ASSERT_EQ(texture.loadImage("rgb16.bmp", nullptr), 0);
    ASSERT_TRUE(isRgba8888(texture.image));
    EXPECT_EQ(texture.image->w, 7);
    EXPECT_EQ(texture.image->h, 5);
    const Rgba c = pixelAt(texture.image, 3, 2);
    EXPECT_NEAR(c.r, 96, 8);  // five bits per channel in the file
    EXPECT_NEAR(c.g, 80, 8);
    EXPECT_NEAR(c.b, 248, 8);
    EXPECT_EQ(c.a, 255);
    EXPECT_STREQ(texture.fileName.text(), "rgb16.bmp");
}

TEST_F(TextureImageTest, EightBitImagesStayEightBit)
{
    const SDL_Color palette[3] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    saveBmp8("paletted.bmp", 6, 3, palette, 3, [](int x, int) { return uint8_t(x % 3); });
    ASSERT_EQ(texture.loadImage("paletted.bmp", nullptr), 0);
    ASSERT_EQ(texture.image->format->BytesPerPixel, 1);
    EXPECT_EQ(texture.image->w, 6);
    EXPECT_EQ(static_cast<const uint8_t*>(texture.image->pixels)[2], 2);
}

TEST_F(TextureImageTest, SizeIsLimitedPerAxisByNearestSampling)
{
    const struct {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {600, 400, 512, 400}, {300, 200, 300, 200}, {1024, 256, 512, 256},
        {2048, 2048, 512, 512}, {3, 700, 3, 512}, {600, 3, 512, 3}, {3, 600, 3, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        saveBmp24("big.bmp", c.width, c.height, coordinatePattern);
        ASSERT_EQ(texture.loadImage("big.bmp", nullptr), 0);
        ASSERT_TRUE(isRgba8888(texture.image));
        ASSERT_EQ(texture.image->w, c.expectedWidth);
        ASSERT_EQ(texture.image->h, c.expectedHeight);
        // Destination (x, y) samples source ((x * step) >> 16, (y * step) >> 16).
        const uint32_t stepX = (uint32_t(c.width) << 16) / c.expectedWidth;
        const uint32_t stepY = (uint32_t(c.height) << 16) / c.expectedHeight;
        for (int y = 0; y < c.expectedHeight; y += 37)
            for (int x = 0; x < c.expectedWidth; x += 23) {
                const Rgba expected = coordinatePattern(int((x * stepX) >> 16), int((y * stepY) >> 16));
                const uint8_t* p = rgbaBytes(texture.image, x, y);
                ASSERT_EQ(p[0], expected.r) << x << "," << y;
                ASSERT_EQ(p[1], expected.g) << x << "," << y;
                ASSERT_EQ(p[2], expected.b) << x << "," << y;
                ASSERT_EQ(p[3], 255);
            }
    }
    // 2048 -> 512 takes every fourth pixel of every fourth row, first ones first.
    saveBmp24("big.bmp", 2048, 2048, coordinatePattern);
    ASSERT_EQ(texture.loadImage("big.bmp", nullptr), 0);
    const Rgba last = coordinatePattern(2044, 2044);
    const uint8_t* p = rgbaBytes(texture.image, 511, 511);
    EXPECT_EQ(p[0], last.r);
    EXPECT_EQ(p[2], last.b);
    EXPECT_EQ(rgbaBytes(texture.image, 0, 0)[0], 0);
}

TEST_F(TextureImageTest, ReducedPalettedImageKeepsItsColours)
{
    SDL_Color palette[4] = {{10, 20, 30, 0}, {200, 0, 50, 0}, {0, 128, 255, 0}, {255, 255, 0, 0}};
    saveBmp8("wide.bmp", 700, 8, palette, 4, [](int x, int y) { return uint8_t((x + y) % 4); });
    ASSERT_EQ(texture.loadImage("wide.bmp", nullptr), 0);
    ASSERT_EQ(texture.image->format->BytesPerPixel, 1);
    ASSERT_EQ(texture.image->w, 512);
    const uint32_t step = (700u << 16) / 512;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 512; x += 7) {
            const SDL_Color& expected = palette[(((x * step) >> 16) + y) % 4];
            const Rgba c = pixelAt(texture.image, x, y);
            ASSERT_EQ(c.r, expected.r) << x << "," << y;
            ASSERT_EQ(c.g, expected.g) << x << "," << y;
            ASSERT_EQ(c.b, expected.b) << x << "," << y;
        }
}

TEST_F(TextureImageTest, AlphaIsKeptUnlessTheImageIsReduced)
{
    const PixelPattern translucent = [](int x, int) { return Rgba{90, 60, 30, uint8_t(x * 10)}; };
    saveTga32("small.tga", 20, 4, translucent);
    ASSERT_EQ(texture.loadImage("small.tga", nullptr), 0);
    ASSERT_TRUE(isRgba8888(texture.image));
    EXPECT_EQ(rgbaBytes(texture.image, 7, 1)[3], 70);
    EXPECT_EQ(rgbaBytes(texture.image, 7, 1)[0], 90);

    saveTga32("wide.tga", 600, 4, translucent);
    ASSERT_EQ(texture.loadImage("wide.tga", nullptr), 0);
    ASSERT_EQ(texture.image->w, 512);
    for (int x = 0; x < 512; x += 11) {
        ASSERT_EQ(rgbaBytes(texture.image, x, 2)[3], 255) << x;
        ASSERT_EQ(rgbaBytes(texture.image, x, 2)[0], 90) << x;
    }
}

// ---- Failed and refused loads --------------------------------------------

TEST_F(TextureImageTest, FailedDecodeKeepsThePreviousImage)
{
    saveBmp24("good.bmp", 4, 4, coordinatePattern);
    writeTextFile("bad.bmp", "BM but nothing more");
    ASSERT_EQ(texture.loadImage("good.bmp", nullptr), 0);
    SDL_Surface* before = texture.image;

    std::ostringstream log;
    EXPECT_EQ(texture.loadImage("bad.bmp", &log), -1);
    EXPECT_EQ(log.str(), "Error: cannot load image 'bad.bmp'\n");
    EXPECT_EQ(texture.image, before);
    EXPECT_STREQ(texture.fileName.text(), "good.bmp");

    EXPECT_EQ(texture.loadImage(nullptr, &log), -1);  // no name at all
    EXPECT_EQ(texture.image, before);

    texture.freeImage();
    EXPECT_EQ(texture.image, nullptr);
    texture.freeImage();  // twice is harmless
}

// Damaged or absurd files are refused with their log line, before any
// conversion and without the allocation an absurd header asks for, and the
// record keeps the image it had.
TEST_F(TextureImageTest, DamagedAndOversizedImagesAreRefused)
{
    saveBmp24("whole.bmp", 4, 4, coordinatePattern);
    const std::vector<uint8_t> whole = readBinaryFile("whole.bmp");
    auto cut = [&](size_t length) { return std::vector<uint8_t>(whole.begin(), whole.begin() + length); };
    const std::string cannotLoad = "Error: cannot load image '";
    // A refusal for the declared size gives it on a second line.
    auto tooLarge = [&](const char* name, const char* size) {
        return cannotLoad + name + "'\n  (it declares " + size +
               " pixels; at most 16383 a side and 16777216 in all are loaded)\n";
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string line;
    } cases[] = {
        {"cut14.bmp", cut(14), cannotLoad + "cut14.bmp'\n"},
        {"cut20.bmp", cut(20), cannotLoad + "cut20.bmp'\n"},
        {"cut54.bmp", cut(54), cannotLoad + "cut54.bmp'\n"},
        {"huge.bmp", bmpCutAfterHeader(16383, 43690), tooLarge("huge.bmp", "16383 x 43690")},
        {"zero-width.bmp", bmpCutAfterHeader(0, 4), cannotLoad + "zero-width.bmp'\n"},
        {"header-only.png", pngCutAfterHeader(4, 4), cannotLoad + "header-only.png'\n"},
        {"huge.png", pngCutAfterHeader(30000, 30000), tooLarge("huge.png", "30000 x 30000")},
        {"absurd.tga", tgaHeader(65535, 65535), tooLarge("absurd.tga", "65535 x 65535")},
    };
    ASSERT_EQ(texture.loadImage("whole.bmp", nullptr), 0);
    SDL_Surface* before = texture.image;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBinaryFile(c.name, c.bytes);
        std::ostringstream log;
        EXPECT_EQ(texture.loadImage(c.name, &log), -1);
        EXPECT_EQ(log.str(), c.line);
        EXPECT_EQ(texture.image, before);
        EXPECT_STREQ(texture.fileName.text(), "whole.bmp");
    }
}

}  // namespace
