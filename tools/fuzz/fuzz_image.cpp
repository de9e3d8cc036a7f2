// Fuzzes image loading: every input is written to a file in a private
// temporary directory and loaded as a texture's image twice, once under a
// ".bmp" name (the loader tells BMP and PNG by their first bytes and refuses
// anything else) and once under a ".tga" name (TGA has no signature and is
// known by its name). Seeds are small valid BMP, PNG and TGA files, raw and
// run-length. What a successful load promises is checked: an image within
// the texture limit, RGBA or 8-bit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <SDL.h>

#include "fuzz_sandbox.h"
#include "gl/render_device.h"
#include "texture/texture.h"

namespace {

void writeInput(const char* name, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void loadAndCheck(const char* name)
{
    // A stream without a buffer formats every message and writes nowhere.
    std::ostream sink(nullptr);
    Texture texture;
    if (texture.loadImage(name, &sink) != 0)
        return;
    const SDL_Surface* image = texture.image;
    if (image == nullptr || image->w <= 0 || image->h <= 0 ||
        uint32_t(image->w) > renderDevice.maxTextureWidth || uint32_t(image->h) > renderDevice.maxTextureHeight)
        std::abort();
    const int bytes = image->format->BytesPerPixel;
    if (bytes != 4 && bytes != 1)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_sandbox::create(argc, argv, "fuzz-image", [] {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kNames[] = {"input.bmp", "input.tga"};
    fuzz_sandbox::enter();
    for (const char* name : kNames) {
        writeInput(name, data, size);
        loadAndCheck(name);
    }
    fuzz_sandbox::leave();
    return 0;
}
