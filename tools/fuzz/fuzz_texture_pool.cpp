// Fuzzes the texture pool file reader. Every input is written to a file in
// a private temporary directory, which is the current directory: the only
// other files there are a few small images that seed inputs name, so that
// image loading, flags and the 8-bit conversion are reached as well, and
// the refusal of a damaged image and of an oversized one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <SDL.h>

#include "fuzz_sandbox.h"
#include "texture/texture_pool.h"

namespace {

void saveImage(SDL_Surface* surface, const char* name)
{
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->pitch; ++x)
            static_cast<Uint8*>(surface->pixels)[y * surface->pitch + x] = Uint8(x * 7 + y * 13);
    SDL_SaveBMP(surface, name);
    SDL_FreeSurface(surface);
}

// A copy of the first bytes of a file: an image cut inside its header.
void saveCut(const char* from, const char* to, size_t length)
{
    unsigned char bytes[64] = {};
    FILE* in = std::fopen(from, "rb");
    if (in == nullptr)
        std::abort();
    const size_t got = std::fread(bytes, 1, length < sizeof bytes ? length : sizeof bytes, in);
    std::fclose(in);
    FILE* out = std::fopen(to, "wb");
    if (out == nullptr)
        std::abort();
    std::fwrite(bytes, 1, got, out);
    std::fclose(out);
}

// The 54-byte header of a 24-bit BMP claiming 16383 x 43690 pixels, and
// nothing more: too large to convert, and refused before it is decoded.
void saveOversizedHeader(const char* name)
{
    const unsigned char header[54] = {
        'B', 'M', 0x36, 0, 0, 0x80, 0, 0, 0, 0, 0x36, 0, 0, 0,  // file header
        40, 0, 0, 0, 0xFF, 0x3F, 0, 0, 0xAA, 0xAA, 0, 0,       // size, width, height
        1, 0, 24, 0,                                            // planes, bits per pixel
    };
    FILE* out = std::fopen(name, "wb");
    if (out == nullptr)
        std::abort();
    std::fwrite(header, 1, sizeof header, out);
    std::fclose(out);
}

void makeImages()
{
    SDL_Surface* grey = SDL_CreateRGBSurface(0, 6, 5, 8, 0, 0, 0, 0);
    SDL_Color ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 0};
    SDL_SetColors(grey, ramp, 0, 256);
    saveImage(grey, "g.bmp");
    SDL_Surface* wide = SDL_CreateRGBSurface(0, 520, 3, 8, 0, 0, 0, 0);
    SDL_SetColors(wide, ramp, 0, 256);
    saveImage(wide, "w.bmp");
    saveImage(SDL_CreateRGBSurface(0, 7, 3, 24, 0xFF, 0xFF00, 0xFF0000, 0), "c.bmp");
    saveImage(SDL_CreateRGBSurface(0, 3, 600, 24, 0xFF, 0xFF00, 0xFF0000, 0), "t.bmp");
    saveCut("c.bmp", "d.bmp", 20);
    saveOversizedHeader("h.bmp");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_sandbox::create(argc, argv, "fuzz-texture-pool", makeImages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* input = fuzz_sandbox::enterWithInput(data, size);

    // A stream without a buffer formats every message and writes nowhere.
    std::ostream sink(nullptr);
    TexturePool pool;
    const int status = pool.load(input, &sink);
    // What a successful load promises: at least one texture, every one
    // with an image within the limit, 8-bit only where flagged grey.
    if (status == kTexturePoolOk && pool.count == 0)
        std::abort();
    for (uint32_t i = 0; status == kTexturePoolOk && i < pool.count; ++i) {
        const Texture& record = pool.records[i];
        if (record.image == nullptr || record.image->w > 512 || record.image->h > 512)
            std::abort();
        const int bytes = record.image->format->BytesPerPixel;
        if (bytes != 4 && !(bytes == 1 && record.grey))
            std::abort();
    }
    fuzz_sandbox::leave();
    return 0;
}
