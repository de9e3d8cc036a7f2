// Small image and text fixtures written by the tests themselves: a private
// temporary directory that is the current directory while a test runs, and
// image files of the pixel formats the loader has to normalise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

// Creates a fresh temporary directory and makes it current; the destructor
// goes back and removes it with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

void writeTextFile(const std::string& name, const std::string& content);
void writeBinaryFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBinaryFile(const std::string& name);
// Little-endian fields, as BMP and TGA headers hold them (the low 16 or 32
// bits of value).
void putLe16(std::vector<uint8_t>& out, uint32_t value);
void putLe32(std::vector<uint8_t>& out, uint32_t value);
// A big-endian 32-bit field, as PNG holds them, and PNG's CRC-32 of bytes.
void putBe32(std::vector<uint8_t>& out, uint32_t value);
uint32_t pngCrc(const uint8_t* bytes, size_t size);
// The 54-byte headers (file and BITMAPINFOHEADER) of an uncompressed BMP of
// the stated size and depth, whose rows are padded to four bytes.
std::vector<uint8_t> bmpHeader(int32_t width, int32_t height, uint16_t bitsPerPixel);

// Colour of a fixture pixel; every image kind below fills itself from one.
struct Rgba {
    uint8_t r, g, b, a;
};
using PixelPattern = std::function<Rgba(int x, int y)>;

// A pattern whose colour tells where it was sampled (x and y modulo 256 in
// red and green, their high bits in blue), to check resampling positions.
Rgba coordinatePattern(int x, int y);

// 24-bit BMP through SDL_SaveBMP.
void saveBmp24(const std::string& name, int width, int height, const PixelPattern& pattern);
// 16-bit (X1R5G5B5) BMP, written by hand: SDL_SaveBMP would widen it to 24.
void saveBmp16(const std::string& name, int width, int height, const PixelPattern& pattern);
// 8-bit palettised BMP through SDL_SaveBMP; pixel value = index(x, y).
void saveBmp8(const std::string& name, int width, int height, const SDL_Color* palette,
              int paletteSize, const std::function<uint8_t(int x, int y)>& index);
// 32-bit TGA with an alpha channel (BMP through SDL would drop the alpha).
void saveTga32(const std::string& name, int width, int height, const PixelPattern& pattern);

// A 256-entry grey ramp palette (entry i is i, i, i).
const SDL_Color* greyPalette();

// The colour at (x, y) of a surface, read through its own pixel format.
Rgba pixelAt(const SDL_Surface* surface, int x, int y);
