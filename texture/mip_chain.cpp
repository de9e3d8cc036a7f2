/*
 * The sizes and offsets of the levels are laid out first, so that a single allocation holds them,
 * and each level is then averaged from the one before it, the first from the caller's image.
 * Levels go through halveBoth until a side reaches 1, then through halveLine. The chain's levels
 * and base size are filled in last, after the pixels are written.
 */
#include "texture/mip_chain.h"

#include <algorithm>
#include <new>

namespace {

// Borrowed pixels, either the caller's image or a level already written into the chain; rows start
// mipRowBytes apart.
struct LevelView {
    const uint8_t* pixels;
    int width;
    int height;
};

// Both sides above 1: each texel is the rounded mean of a 2 x 2 block.
void halveBoth(const LevelView& from, int bytesPerPixel, uint8_t* to)
{
    const size_t fromRow = mipRowBytes(from.width, bytesPerPixel);
    const int width = from.width / 2, height = from.height / 2;
    const size_t toRow = mipRowBytes(width, bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        const uint8_t* top = from.pixels + size_t(2 * y) * fromRow;
        const uint8_t* bottom = top + fromRow;
        uint8_t* out = to + size_t(y) * toRow;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < bytesPerPixel; ++c) {
                const size_t left = size_t(2 * x) * size_t(bytesPerPixel) + size_t(c);
                const size_t right = left + size_t(bytesPerPixel);
                // The sum is taken in int, so four 255s do not overflow; a sum of 2 gives 1, a sum
                // of 1 gives 0.
                out[c] = uint8_t((top[left] + top[right] + bottom[left] + bottom[right] + 2) / 4);
            }
            out += bytesPerPixel;
        }
    }
}

// One side is 1: each texel is the mean of two neighbours along the other,
// rounded down.
void halveLine(const LevelView& from, int bytesPerPixel, uint8_t* to)
{
    const size_t fromRow = mipRowBytes(from.width, bytesPerPixel);
    const bool oneRow = from.height == 1;
    const int count = (oneRow ? from.width : from.height) / 2;
    // In a single column each texel is a row of its own, so it takes 4 bytes even at 1 byte a
    // texel.
    const size_t toStep = oneRow ? size_t(bytesPerPixel) : mipRowBytes(1, bytesPerPixel);
    const size_t fromStep = oneRow ? size_t(bytesPerPixel) : fromRow;
    for (int i = 0; i < count; ++i) {
        const uint8_t* first = from.pixels + size_t(2 * i) * fromStep;
        const uint8_t* second = first + fromStep;
        uint8_t* out = to + size_t(i) * toStep;
        for (int c = 0; c < bytesPerPixel; ++c)
            out[c] = uint8_t((first[c] + second[c]) / 2);
    }
}

}  // namespace

bool buildMipChain(const uint8_t* pixels, int width, int height, int bytesPerPixel, MipChain& chain)
{
    // This frees the chain's old bytes, so pixels must not point into them.
    chain.clear();
    if (pixels == nullptr || bytesPerPixel < 1 || bytesPerPixel > 4 || !isPowerOfTwo(width) ||
        !isPowerOfTwo(height) || (width == 1 && height == 1))
        return false;

    std::vector<MipLevel> levels;
    size_t total = 0;
    // An 8 x 2 image of 1 byte a texel gives 4 x 1, 2 x 1 and 1 x 1 at offsets 0, 4 and 8, 12
    // bytes in all.
    for (int w = width, h = height; w > 1 || h > 1;) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        levels.push_back({w, h, total});
        total += mipRowBytes(w, bytesPerPixel) * size_t(h);
    }
    try {
        // Sized once, before the loop below keeps pointers into it; growing it later could leave
        // them dangling.
        chain.bytes.resize(total);
    } catch (const std::bad_alloc&) {
        chain.clear();
        return false;
    }

    LevelView from{pixels, width, height};
    for (const MipLevel& level : levels) {
        uint8_t* to = chain.bytes.data() + level.offset;
        if (from.width > 1 && from.height > 1)
            halveBoth(from, bytesPerPixel, to);
        else
            halveLine(from, bytesPerPixel, to);
        from = {to, level.width, level.height};
    }
    chain.levels = std::move(levels);
    chain.baseWidth = width;
    chain.baseHeight = height;
    chain.bytesPerPixel = bytesPerPixel;
    return true;
}
