#include "resources/resource_set.h"

#include <ostream>
#include <sstream>
#include <string>

#include "core/startup_order.h"
#include "core/text_file.h"

MORVA_STARTUP(MORVA_ORDER_RESOURCE_SET) ResourceSet resources;

namespace {

constexpr size_t kSceneLineSize = 4096;  // a line holds at most 4095 characters
// All the two line reads can take: each line's characters, a carriage
// return and the newline.
constexpr size_t kSceneBytesRead = 2 * (kSceneLineSize + 1);

// The start of the scene data file as a stream, or false when it is no
// regular file (a FIFO or device named here would stall start-up).
bool openSceneFile(const char* path, std::istringstream& stream)
{
    std::string text;
    if (path == nullptr || !readRegularFileStart(path, text, kSceneBytesRead))
        return false;
    stream.str(text);
    return true;
}

void logFailure(std::ostream* log, SceneFailure failure, const char* name)
{
    const SceneFailureLine& line = kSceneFailureLines[failure];
    if (log != nullptr)
        *log << line.opening << name << line.closing << '\n' << std::flush;
}

}  // namespace

void ResourceSet::startPrefetch(const char* directory, const char* path, size_t moreHeapBytes)
{
    const std::string below = directory != nullptr ? directory : "";
    const std::string scenePath = pathBelow(below, path);
    std::istringstream stream;
    char line[kSceneLineSize];
    if (openSceneFile(scenePath.c_str(), stream) && readLine(stream, line, sizeof line))
        prefetch.start(below, line, moreHeapBytes);
}

int ResourceSet::load(const char* path, std::ostream* log)
{
    prefetch.finish();
    const int status = loadFiles(path, log);
    prefetch.clear();
    return status;
}

int ResourceSet::loadFiles(const char* path, std::ostream* log)
{
    texturePoolStatus = kTexturePoolOk;
    std::istringstream stream;
    if (!openSceneFile(path, stream)) {
        logFailure(log, kSceneDataFileFailed, path != nullptr ? path : "");
        return kSceneCannotOpen;
    }

    // One buffer serves both lines; a line that cannot be read is empty.
    char line[kSceneLineSize];
    if (!readLine(stream, line, sizeof line))
        line[0] = '\0';
    int status = textures.load(line, log, &prefetch);
    texturePoolStatus = status;
    if (status != 0) {
        logFailure(log, kSceneTexturePoolFailed, line);
        return status;
    }

    if (!readLine(stream, line, sizeof line))
        line[0] = '\0';
    // The shader pool logs nothing here: the load log of a scene is the
    // texture pool's lines and this loader's, and a shader pool failure
    // already has its line below. The pool's own progress line ("Loading
    // ... ok, 32 textures loaded", which counts shaders as textures) would
    // be new output on the saver's standard output.
    status = shaders.load(line, nullptr);
    if (status != 0) {
        logFailure(log, kSceneShaderPoolFailed, line);
        return status;
    }
    return kSceneOk;
}

TextureUploadStatus ResourceSet::upload()
{
    const TextureUploadStatus status = textures.uploadAll();
    if (status != kTextureUploadOk)
        return status;
    shaders.resolveTextures(textures);
    return kTextureUploadOk;
}
