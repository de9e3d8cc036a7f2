// morva-scenegen: writes the shipped caustics scene, the folder
// "###morva!_data###" with its scene data file, pool files and frames, into
// the directory given on the command line. The build runs it; the options
// are there for trying out a look without editing the defaults.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/scenegen/scene_writer.h"

namespace {

// The defaults in the text are read from a freshly built CausticSettings, so the help follows the
// header when a default there changes. The stream is the caller's choice: stdout when help was
// asked for, stderr after a usage mistake.
void printUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: morva-scenegen [options] <output-dir>\n"
                 "Writes <output-dir>/%s/ with the caustics scene.\n"
                 "  --exposure <gain>     tone-map gain on the gathered light (default %g)\n"
                 "  --depth <texels>      water depth above the floor (default %g)\n"
                 "  --wave-height <scale> amplitude of the waves (default %g)\n",
                 scenegen::kSceneFolder, double(scenegen::CausticSettings{}.exposure),
                 double(scenegen::CausticSettings{}.floorDepth),
                 double(scenegen::CausticSettings{}.waveHeight));
}

// Accepts text when strtod consumes the whole of it and the number lies above 0 and at most 1e6:
// "0.45" passes, while "", "0.45x" and "-1" fail. Writing !(v > 0) instead of v <= 0 also turns
// away NaN, and the upper limit turns away infinity. On failure value keeps what it had.
bool parsePositive(const char* text, float& value)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v > 0) || v > 1e6)
        return false;
    value = float(v);
    return true;
}

}  // namespace

// Exit status: 0 for success or --help, 1 when the scene could not be written, 2 for a usage
// mistake.
int main(int argc, char** argv)
{
    scenegen::CausticSettings settings;
    const char* outputDir = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        float* option = nullptr;
        if (std::strcmp(arg, "--exposure") == 0)
            option = &settings.exposure;
        else if (std::strcmp(arg, "--depth") == 0)
            option = &settings.floorDepth;
        else if (std::strcmp(arg, "--wave-height") == 0)
            option = &settings.waveHeight;
        else if (std::strcmp(arg, "--help") == 0) {
            printUsage(stdout);
            return 0;
        }
        // A matched option points at its settings field, so one branch parses the value for all
        // three.
        if (option) {
            if (i + 1 >= argc || !parsePositive(argv[i + 1], *option)) {
                std::fprintf(stderr, "morva-scenegen: %s needs a positive number\n", arg);
                return 2;
            }
            // Steps over the value just parsed, which would otherwise be taken for the output
            // directory.
            ++i;
        } else if (!outputDir && arg[0] != '-') {
            outputDir = arg;
        } else {
            printUsage(stderr);
            return 2;
        }
    }
    if (!outputDir) {
        printUsage(stderr);
        return 2;
    }

    std::string error;
    if (!scenegen::writeScene(outputDir, settings, error)) {
        std::fprintf(stderr, "morva-scenegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
