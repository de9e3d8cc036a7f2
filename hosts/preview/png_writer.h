// A minimal PNG writer: 8-bit RGB, no filtering, the image data in stored
// (uncompressed) deflate blocks, so it needs no compression library. Files
// are larger than a compressor would make them, and every decoder reads them.
#pragma once

#include <cstdint>

// Writes width x height RGB pixels, rows top first, three bytes a pixel with
// no padding. Returns false when the file cannot be written.
bool writePng(const char* path, int width, int height, const uint8_t* rgb);
