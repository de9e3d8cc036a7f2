// The preview's PNG writer, read back by SDL_image's PNG decoder: sizes that
// need several stored blocks and rows that are not a multiple of four bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include "hosts/preview/png_writer.h"

namespace {

struct PngCase {
    int width, height;
};

// The sum wraps modulo 256: x 300, y 226, channel 2 gives 5240, stored as 120. The channel offsets
// make swapped colours show up as wrong pixels.
uint8_t patternAt(int x, int y, int channel) { return uint8_t(x * 7 + y * 13 + channel * 101); }

}  // namespace

TEST(PngWriter, DecodesToTheSamePixels)
{
    // One pixel; an odd row length; more than one 65535-byte stored block.
    const PngCase cases[] = {{1, 1}, {5, 3}, {301, 227}};
    // With a filter byte per row, the largest case holds 227 * (1 + 903) = 205208 bytes, so it
    // needs at least four stored blocks.
    for (const PngCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> rgb(size_t(c.width) * size_t(c.height) * 3);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    rgb[(size_t(y) * size_t(c.width) + size_t(x)) * 3 + size_t(ch)] = patternAt(x, y, ch);
        const std::string path = testing::TempDir() + "morva_png_writer_test.png";
        ASSERT_TRUE(writePng(path.c_str(), c.width, c.height, rgb.data()));

        SDL_Surface* image = IMG_Load(path.c_str());
        ASSERT_NE(image, nullptr) << IMG_GetError();
        // The loops below index by the case's size, so a smaller image must stop the test here or
        // they would read past its pixels.
        ASSERT_EQ(image->w, c.width);
        ASSERT_EQ(image->h, c.height);
        size_t wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Rows are stepped by pitch, since a surface may pad them: 5 pixels of 3 bytes
                // take 15.
                const uint8_t* p = static_cast<const uint8_t*>(image->pixels) + y * image->pitch +
                                   x * image->format->BytesPerPixel;
                // Joins the pixel's bytes lowest first, as a little-endian host stores them, for
                // SDL_GetRGB to split by the surface's own format.
                Uint32 value = 0;
                for (int b = 0; b < image->format->BytesPerPixel; ++b)
                    value |= Uint32(p[b]) << (8 * b);
                Uint8 r, g, b;
                SDL_GetRGB(value, image->format, &r, &g, &b);
                // Adds at most one per pixel, so a bad image gives one failure with a count.
                wrong += r != patternAt(x, y, 0) || g != patternAt(x, y, 1) || b != patternAt(x, y, 2);
            }
        EXPECT_EQ(wrong, 0u);
        SDL_FreeSurface(image);
        std::remove(path.c_str());
    }
}

TEST(PngWriter, RefusesAnEmptyImageAndAnUnwritablePath)
{
    const uint8_t pixel[3] = {1, 2, 3};
    EXPECT_FALSE(writePng((testing::TempDir() + "empty.png").c_str(), 0, 1, pixel));
    // The image itself is valid here, leaving the path as the reason to refuse.
    EXPECT_FALSE(writePng("/nonexistent-directory/out.png", 1, 1, pixel));
}
