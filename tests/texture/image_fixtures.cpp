/*
 * Makes image and text files for tests, some byte by byte and some through SDL surfaces, and reads
 * single pixels back so that a decoded image can be compared with the pattern it came from. The
 * put functions append header fields to a byte vector, which writeBinaryFile then writes out
 * whole; the SDL-based savers fill a surface and leave the encoding to SDL_SaveBMP. File names are
 * used as given, so relative ones land in the current directory, which a live ScratchDirectory has
 * moved to its own folder.
 */
#include "image_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "support/temporary_directory.h"

namespace {

// Stores each mapped pixel low byte first, the order in which pixelAt puts it together again, and
// steps rows by pitch because SDL may pad them.
void fillSurface(SDL_Surface* surface, const PixelPattern& pattern)
{
    for (int y = 0; y < surface->h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            const Rgba c = pattern(x, y);
            const Uint32 value = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
            uint8_t* at = row + x * surface->format->BytesPerPixel;
            for (int i = 0; i < surface->format->BytesPerPixel; ++i)
                at[i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
}

}  // namespace

// The casts drop everything above bit 15, so a wider value may be passed: 0x13FFF appends FF 3F.
void putLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

void putBe32(std::vector<uint8_t>& out, uint32_t value)
{
    // The shift must be signed: the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// PNG takes this over a chunk's type and data, not its length; the four bytes IEND alone give
// 0xAE426082.
uint32_t pngCrc(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void writeBinaryFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write fixture " + name);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<uint8_t> readBinaryFile(const std::string& name)
{
    FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr)
        throw std::runtime_error("cannot read fixture " + name);
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

ScratchDirectory::ScratchDirectory()
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        throw std::runtime_error("getcwd failed");
    // Kept before chdir, after which getcwd would no longer give it. If a later step throws, the
    // destructor does not run, but a folder already made is on makeTemporaryDirectory's list for
    // removal at exit.
    previous_ = buffer;
    path_ = makeTemporaryDirectory("morva-texture");
    if (path_.empty())
        throw std::runtime_error("no temporary directory");
    if (chdir(path_.c_str()) != 0)
        throw std::runtime_error("chdir failed");
}

ScratchDirectory::~ScratchDirectory()
{
    // Goes back before deleting, so the process is not left in a removed directory. The error code
    // keeps remove_all from throwing out of a destructor.
    if (chdir(previous_.c_str()) == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void writeTextFile(const std::string& name, const std::string& content)
{
    writeBinaryFile(name, std::vector<uint8_t>(content.begin(), content.end()));
}

Rgba coordinatePattern(int x, int y)
{
    // (300, 520) gives red 44, green 8 and blue 1 | (2 << 4) = 33. Four high bits are kept per
    // axis, so the colours repeat every 4096 pixels.
    return Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                static_cast<uint8_t>(((x >> 8) & 15) | ((y >> 8) << 4)), 255};
}

void saveBmp24(const std::string& name, int width, int height, const PixelPattern& pattern)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(0, width, height, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    fillSurface(surface, pattern);
    SDL_SaveBMP(surface, name.c_str());
    SDL_FreeSurface(surface);
}

std::vector<uint8_t> bmpHeader(int32_t width, int32_t height, uint16_t bitsPerPixel)
{
    // Three pixels at 24 bits take 9 bytes and are padded to 12.
    const uint32_t pitch = (static_cast<uint32_t>(width) * bitsPerPixel / 8 + 3) & ~3u;
    const uint32_t dataSize = pitch * static_cast<uint32_t>(height);
    // The order fixes the offsets: compression lies at byte 30 and the colour count at byte 46,
    // where the hostile image tests overwrite them.
    std::vector<uint8_t> out{'B', 'M'};
    putLe32(out, 54 + dataSize);
    putLe32(out, 0);
    putLe32(out, 54);
    putLe32(out, 40);  // BITMAPINFOHEADER
    putLe32(out, static_cast<uint32_t>(width));
    putLe32(out, static_cast<uint32_t>(height));
    putLe16(out, 1);
    putLe16(out, bitsPerPixel);
    putLe32(out, 0);  // BI_RGB (5-5-5 at 16 bits)
    putLe32(out, dataSize);
    putLe32(out, 2835);  // 72 dots per inch
    putLe32(out, 2835);
    putLe32(out, 0);
    putLe32(out, 0);
    return out;
}

void saveBmp16(const std::string& name, int width, int height, const PixelPattern& pattern)
{
    const uint32_t pitch = (width * 2 + 3) & ~3u;
    std::vector<uint8_t> out = bmpHeader(width, height, 16);
    for (int y = height - 1; y >= 0; --y) {  // bottom-up rows
        for (int x = 0; x < width; ++x) {
            const Rgba c = pattern(x, y);
            // Five bits a channel with red on top: pure red is 31 << 10 = 0x7C00, stored as 00 7C.
            putLe16(out, ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
        }
        for (uint32_t pad = width * 2; pad < pitch; ++pad)
            out.push_back(0);
    }
    writeBinaryFile(name, out);
}

void saveBmp8(const std::string& name, int width, int height, const SDL_Color* palette,
              int paletteSize, const std::function<uint8_t(int x, int y)>& index)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(0, width, height, 8, 0, 0, 0, 0);
    SDL_SetColors(surface, const_cast<SDL_Color*>(palette), 0, paletteSize);
    // Indices go straight into the surface, so two equal palette colours still keep distinct pixel
    // values.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x] = index(x, y);
    SDL_SaveBMP(surface, name.c_str());
    SDL_FreeSurface(surface);
}

void saveTga32(const std::string& name, int width, int height, const PixelPattern& pattern)
{
    std::vector<uint8_t> out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // uncompressed true colour
    putLe16(out, width);
    putLe16(out, height);
    out.push_back(32);
    out.push_back(8 | 0x20);  // 8 alpha bits, top-left origin
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = pattern(x, y);
            out.insert(out.end(), {c.b, c.g, c.r, c.a});
        }
    writeBinaryFile(name, out);
}

const SDL_Color* greyPalette()
{
    static SDL_Color ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(i), static_cast<Uint8>(i), 0};
    return ramp;
}

Rgba pixelAt(const SDL_Surface* surface, int x, int y)
{
    const int bytes = surface->format->BytesPerPixel;
    const uint8_t* at = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<Uint32>(at[i]) << (8 * i);
    Rgba c;
    // For a palettised surface the value is an index that SDL looks up; a format without alpha
    // reads as 255.
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}
