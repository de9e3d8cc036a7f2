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
#include <string>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "texture/resource_set.h"

namespace {

// A name that no input can be expected to produce, so neither pool reader
// is handed the fuzz input itself.
const char* const InputName = "fuzz-scene-data-input.7d21";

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

// The private directory is current only while an input is loaded: libFuzzer
// itself reads and writes corpus and crash files relative to where it was
// started.
char privateDirectory[] = "/tmp/morva-fuzz-scene-data-XXXXXX";
int startDirectory = -1;

void enterPrivateDirectory()
{
    if (chdir(privateDirectory) != 0)
        std::abort();
}

void leavePrivateDirectory()
{
    if (fchdir(startDirectory) != 0)
        std::abort();
}

void removePrivateDirectory()
{
    for (const char* name : {InputName, "a.bmp", "p", "p ", "q", "s", "t"}) {
        const std::string path = std::string(privateDirectory) + "/" + name;
        std::remove(path.c_str());
    }
    rmdir(privateDirectory);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startDirectory = open(".", O_RDONLY | O_DIRECTORY);
    if (startDirectory < 0 || mkdtemp(privateDirectory) == nullptr || chdir(privateDirectory) != 0) {
        std::perror("fuzz_scene_data: private directory");
        std::abort();
    }
    // Nothing a loader does may wait for a terminal.
    if (std::freopen("/dev/null", "r", stdin) == nullptr)
        std::abort();
    makeSceneFiles();
    leavePrivateDirectory();
    std::atexit(removePrivateDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterPrivateDirectory();
    FILE* file = std::fopen(InputName, "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // A stream without a buffer formats every message and writes nowhere.
    std::ostream sink(nullptr);
    ResourceSet set;
    set.load(InputName, &sink);
    leavePrivateDirectory();
    return 0;
}
