// Fuzzes the scene data file reader. Every input is the scene data file,
// written into a private temporary directory that is the current directory.
// That directory also holds a small texture pool file "p" with its images
// and a shader pool file "s", which seed inputs name, so that whole loads
// and the failure paths after either pool are reached.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <SDL.h>

#include "fuzz_sandbox.h"
#include "resources/resource_set.h"
#include "shader/layer_registry.h"

namespace {

void writeFile(const char* name, const char* text)
{
    FILE* file = std::fopen(name, "w");
    if (file == nullptr)
        std::abort();
    std::fputs(text, file);
    std::fclose(file);
}

void makeSceneFiles()
{
    SDL_Surface* image = SDL_CreateRGBSurface(0, 4, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_SaveBMP(image, "a.bmp");
    SDL_FreeSurface(image);
    writeFile("p", "2\na.bmp mipmap\na.bmp\n");
    writeFile("p ", "1\na.bmp\n");
    writeFile("q", "3\na.bmp\n");
    writeFile("s",
              "caustics00\n{\n"
              "texture: 1, linear_mipmap_linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n"
              "blend: src_alpha, one\n"
              "color: <1, 1, 1, 0.5>\n"
              "}\n"
              "caustics01\n{\n"
              "multitexture: 2, 0, linear, linear, clamp, clamp, replace, <0, 0, 0, 0>,"
              " 1, nearest, nearest, repeat, repeat, blend, <1, 0, 0, 1>\n"
              "}\n");
    writeFile("t", "broken\n{\ntexture: 0\n}\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_sandbox::create(argc, argv, "fuzz-scene-data", makeSceneFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* input = fuzz_sandbox::enterWithInput(data, size);

    // Layers live in the registry until program end; give back this input's
    // ones once its shader pool is gone, so that a long run does not pile
    // them up.
    const uint32_t registered = layerRegistry.count;
    {
        // A stream without a buffer formats every message and writes nowhere.
        std::ostream sink(nullptr);
        ResourceSet set;
        set.load(input, &sink);
    }
    layerRegistry.deleteLayersAfter(registered);
    fuzz_sandbox::leave();
    return 0;
}
