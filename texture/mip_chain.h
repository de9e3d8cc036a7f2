// MipChain: the reduced levels (1 to the last) of one 8-bit texture image,
// made on whatever thread decodes the image, because GLU's
// gluBuild2DMipmaps gets such an image's narrow levels wrong (below). Every
// other level is exactly the one GLU makes from the same unsigned-byte
// image, so the texture is GLU's but for the levels GLU misreads:
//   - a level halves each side (a side of 1 stays 1) until both are 1;
//   - while both sides are above 1, a texel is the mean of a 2 x 2 block of
//     the level above, rounded to nearest ((a + b + c + d + 2) / 4);
//   - once one side is 1, a texel is the mean of two, rounded down
//     ((a + b) / 2).
// Only images whose sides are both powers of two have a chain: GLU first
// rescales any other image, and such an image is left to GLU itself.
//
// Where an 8-bit level is narrower than 4 texels its rows need padding, and
// there GLU is wrong: it hands GL its unpadded rows under the default
// alignment, so GL reads those levels past the end of GLU's buffer (and GLU
// misreads a first level whose rows are padded). The chain gives such
// levels their true means instead. Images of 4 bytes a texel (the RGBA the
// loader makes of everything not flagged grey) have no such levels and are
// left to GLU.
//
// Rows of the image are read as GL reads them with its default unpack
// alignment of 4 (which nothing in the program changes): each row starts a
// multiple of 4 bytes after the last. The chain's own rows are laid out the
// same way, so every level uploads with that same default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MipLevel {
    int width = 0;
    int height = 0;
    size_t offset = 0;  // of its first byte in MipChain::bytes
};

struct MipChain {
    int baseWidth = 0;        // the image the chain was made from
    int baseHeight = 0;
    int bytesPerPixel = 0;
    std::vector<MipLevel> levels;  // level 1 first; empty when there is no chain
    std::vector<uint8_t> bytes;    // every level's rows, one level after the other

    bool empty() const { return levels.empty(); }
    const uint8_t* pixels(const MipLevel& level) const { return bytes.data() + level.offset; }
    // Whether the chain was made from an image of this size and layout.
    bool madeFor(int width, int height, int bytes) const
    {
        return !levels.empty() && baseWidth == width && baseHeight == height && bytesPerPixel == bytes;
    }
    void clear() { *this = MipChain(); }
};

// Bytes from one row's start to the next's at the default unpack alignment.
constexpr size_t mipRowBytes(int width, int bytesPerPixel)
{
    return (size_t(width) * size_t(bytesPerPixel) + 3) & ~size_t(3);
}

inline bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Makes the chain of an image of 1 to 4 bytes a pixel whose rows lie as
// described above. Returns false, with the chain left empty, when a side is
// not a power of two, the image is a single texel (it has no further level)
// or the memory cannot be had.
bool buildMipChain(const uint8_t* pixels, int width, int height, int bytesPerPixel, MipChain& chain);
