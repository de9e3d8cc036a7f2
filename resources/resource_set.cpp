#include "resources/resource_set.h"

#include <fstream>
#include <ostream>
#include <string>

#include "core/startup_order.h"
#include "core/text_file.h"

MORVA_STARTUP(MORVA_ORDER_RESOURCE_SET) ResourceSet resources;

namespace {

constexpr size_t kSceneLineSize = 4096;  // a line holds at most 4095 characters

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
    std::ifstream stream;
    if (isRegularFile(scenePath.c_str()))
        stream.open(scenePath, std::ios::binary);  // as kDataFileMode
    char line[kSceneLineSize];
    if (stream.is_open() && readLine(stream, line, sizeof line))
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
    // Only regular files: a FIFO or device named here would stall start-up.
    std::ifstream stream;
    if (isRegularFile(path))
        stream.open(path, std::ios::binary);  // as kDataFileMode  // as kDataFileMode
    if (!stream.is_open()) {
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
        stream.close();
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
        stream.close();
        logFailure(log, kSceneShaderPoolFailed, line);
        return status;
    }
    stream.close();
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
