#include "resources/resource_set.h"

#include <ostream>
#include <sstream>
#include <string>

#include <SDL_thread.h>
#include <pthread.h>

#include "core/startup_order.h"
#include "core/text_file.h"

MORVA_STARTUP(MORVA_ORDER_RESOURCE_SET) ResourceSet resources;

namespace {

// What tools such as top and perf show for the helper.
constexpr char kLoadThreadName[] = "morva-load";

int runLoadThread(void* set)
{
    static_cast<ResourceSet*>(set)->runLoad();
    return 0;
}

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

int ResourceSet::load(const char* path, std::ostream* log) { return loadFiles(path, log); }

ResourceSet::~ResourceSet()
{
    // A program that ends before set-up took the load still waits for it:
    // the helper works on these very pools.
    if (loader_ != nullptr)
        SDL_WaitThread(loader_, nullptr);
}

bool ResourceSet::startLoad(const char* path)
{
    if (loader_ != nullptr || path == nullptr)
        return false;
    loadPath_ = path;
    loadLog_.str(std::string());
    // An SDL thread: SDL 1.2 keeps an error message per thread only for the
    // threads it made, and the image decoders judge a file by it; it also
    // comes with every signal blocked, so termination signals stay with the
    // thread that waits for them.
    loader_ = SDL_CreateThread(&runLoadThread, this);
    return loader_ != nullptr;
}

void ResourceSet::runLoad()
{
    pthread_setname_np(pthread_self(), kLoadThreadName);
    loadStatus_ = load(loadPath_.c_str(), &loadLog_);
}

int ResourceSet::finishLoad(std::ostream* log)
{
    if (loader_ == nullptr)
        return kSceneCannotOpen;
    SDL_WaitThread(loader_, nullptr);
    loader_ = nullptr;
    if (log != nullptr) {
        const std::string text = loadLog_.str();
        log->write(text.data(), std::streamsize(text.size()));
        log->flush();
    }
    loadLog_.str(std::string());
    return loadStatus_;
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
    int status = textures.load(line, log);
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
