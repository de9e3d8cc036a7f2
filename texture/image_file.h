// Decoding one image file of a scene, bounded by the project rather than by
// the decoders. Only the formats the project stands behind are decoded, each
// by SDL_image's own reader for it, chosen from the file's first bytes (BMP
// by "BM", PNG by its signature) or, for TGA, which has no signature, by a
// name ending in ".tga"; every other file (GIF, XPM, JPEG, PCX, ...) is
// refused. BMP is taken uncompressed only (1 to 32 bits a pixel, bit fields
// included); TGA colour-mapped, true-colour or grey, raw or run-length.
//
// Before a reader runs, the header's declared size is checked against the
// limit below, and the file against what its header declares: an
// uncompressed BMP or raw TGA must hold every row, and a run-length TGA's
// packets must reach its last pixel (SDL_image's TGA reader would fill what
// is missing with zeros). A reader allocates the whole image before it reads
// a pixel, so nothing is allocated for a file that cannot be loaded, and no
// file, however it is made, costs more than a small multiple of an image at
// the limit. The file is read whole, bounded, before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

// The largest image decoded. Every texture is reduced to the GL's texture
// limit anyway (the scene's own are 512 x 512). A side of 16383 is the widest
// whose RGBA rows an SDL 1.2 surface holds: its pitch is 16 bits, and a row
// of 16384 RGBA pixels (65536 bytes) makes the readers and the conversion
// fail; the same bound holds for the height, so that one sentence states it.
// 16 M pixels (64 MiB as RGBA) is eight times the largest texture a
// 4096-limited GL keeps.
constexpr int64_t kMaxImageSide = 16383;
constexpr int64_t kMaxImagePixels = int64_t(1) << 24;

struct DecodedImage {
    SDL_Surface* surface = nullptr;  // owned by the caller; null when refused
    std::string refusal;             // when refused: the load log's lines, each ending in '\n'
};

// Reads and decodes the file; name is what the log calls it (null: ""). A
// decoded surface has pixels, a positive size within the limit and 8, 15,
// 16, 24 or 32 bits a pixel; any other outcome is a refusal whose first line
// is "Error: cannot load image '<name>'", followed, when the declared size is
// beyond the limit, by a line that gives it.
DecodedImage decodeImageFile(const char* fileName);
// The same for a file's bytes already in memory, named as the file is.
DecodedImage decodeImageBytes(const uint8_t* bytes, size_t length, const char* name);
