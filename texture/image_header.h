// The size an image file states in its header, read before the file is
// decoded. A decoder allocates the whole pixel array its header asks for
// before it reads a single pixel, so a header claiming an absurd size is
// refused here, without that allocation. Only headers that hold the size at
// a fixed place are read: BMP and PNG, known by their first bytes, and TGA,
// which has no signature and is known by its name ending in ".tga", as the
// decoder knows it (and tries first). For any other file the size is
// unknown here and is checked once the file is decoded.
#pragma once

#include <cstdint>

struct DeclaredImageSize {
    bool known = false;  // the header was one of the kinds above, read whole
    int64_t width = 0;   // as stated, sign dropped (a BMP's negative height
    int64_t height = 0;  // only means its rows run top to bottom)
};

DeclaredImageSize readDeclaredImageSize(const char* fileName);

// Whether width x height pixels of 4 bytes fit in a signed 32-bit byte
// count, the largest surface SDL 1.2 can make and convert.
bool fitsAsRgba(int64_t width, int64_t height);
