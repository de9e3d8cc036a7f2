// What the tests read of a picture on real Mesa: the back buffer of the
// current context (or one pixel of it) as tightly packed RGBA bytes, and how
// much of it is lit. Header-only; the tests that use it already link GL.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

using Pixels = std::vector<unsigned char>;

// The back buffer's pixels in [x, x + width) x [y, y + height), bottom row
// first, four bytes each with no row padding.
inline Pixels readBackBuffer(int x, int y, int width, int height)
{
    Pixels pixels(size_t(width) * size_t(height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// One pixel of the back buffer, red, green, blue, alpha.
inline Pixels readBackPixel(int x, int y) { return readBackBuffer(x, y, 1, 1); }

// Pixels with some colour channel at least this bright.
inline size_t litPixelCount(const Pixels& pixels, int threshold)
{
    size_t lit = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        lit += std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) >= threshold;
    return lit;
}

// The same, as a fraction of all the pixels.
inline double litFraction(const Pixels& pixels, int threshold)
{
    return pixels.empty() ? 0.0 : double(litPixelCount(pixels, threshold)) / double(pixels.size() / 4);
}
