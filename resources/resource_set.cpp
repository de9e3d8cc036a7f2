#include "resources/resource_set.h"

#include <fstream>
#include <ostream>

#include "core/startup_order.h"
#include "core/text_file.h"

MORVA_STARTUP(MORVA_ORDER_RESOURCE_SET) ResourceSet resources;

namespace {

constexpr size_t SceneLineSize = 4096;  // a line holds at most 4095 characters

void logLine(std::ostream* log, const char* text, const char* name, char closing)
{
    if (log != nullptr)
        *log << text << name << closing << '\n' << std::flush;
}

}  // namespace

int ResourceSet::load(const char* path, std::ostream* log)
{
    // Only regular files: a FIFO or device named here would stall start-up.
    std::ifstream stream;
    if (isRegularFile(path))
        stream.open(path);
    if (!stream.is_open()) {
        logLine(log, "Cannot open file\"", path != nullptr ? path : "", '"');
        return 1;
    }

    // One buffer serves both lines; a line that cannot be read is empty.
    char line[SceneLineSize];
    if (!readLine(stream, line, sizeof line))
        line[0] = '\0';
    int status = textures.load(line, log);
    if (status != 0) {
        stream.close();
        logLine(log, "Error loading textures pool file : '", line, '\'');
        return status;
    }

    if (!readLine(stream, line, sizeof line))
        line[0] = '\0';
    status = shaders.load(line, nullptr);
    if (status != 0) {
        stream.close();
        logLine(log, "Error loading shaders pool file : '", line, '\'');
        return status;
    }
    stream.close();
    return 0;
}

void ResourceSet::upload()
{
    textures.uploadAll();
    shaders.resolveTextures(textures);
}
