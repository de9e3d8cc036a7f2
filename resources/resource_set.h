// ResourceSet: the one process-wide container of loaded scene resources, a
// texture pool and a shader pool, filled from the two-line scene data file
// (texture pool file name, shader pool file name) and uploaded once the GL
// context exists.
#pragma once

#include <iosfwd>
#include <sstream>
#include <string>

#include "shader/shader_pool.h"
#include "texture/texture_pool.h"

struct SDL_Thread;

// Status of ResourceSet::load: kSceneOk, kSceneCannotOpen for the data file
// itself, or the failing pool's status unchanged. Callers only test for
// non-zero, so the value 1 is shared with kTexturePoolCannotOpen and
// kShaderMissingOpenBrace; the log line (kSceneFailureLines) tells the three
// apart.
constexpr int kSceneOk = 0;
constexpr int kSceneCannotOpen = 1;

// The ways a scene load fails, as one list: each with its log line, the
// opening, then the path or pool file name, then the closing character.
// X(name, opening, closing)
#define MORVA_SCENE_FAILURES(X)                                                        \
    /* cannot be opened; the status is kSceneCannotOpen */                             \
    X(kSceneDataFileFailed, "Cannot open file\"", '"')                                 \
    /* the status is the texture pool's */                                             \
    X(kSceneTexturePoolFailed, "Error loading textures pool file : '", '\'')           \
    /* the status is the shader pool's */                                              \
    X(kSceneShaderPoolFailed, "Error loading shaders pool file : '", '\'')

enum SceneFailure : int {
#define MORVA_SCENE_FAILURE_VALUE(name, opening, closing) name,
    MORVA_SCENE_FAILURES(MORVA_SCENE_FAILURE_VALUE)
#undef MORVA_SCENE_FAILURE_VALUE
    kSceneFailureCount
};

struct SceneFailureLine {
    SceneFailure failure;
    const char* opening;
    char closing;
};

// In the enum's order, so a failure is its line's index.
constexpr SceneFailureLine kSceneFailureLines[kSceneFailureCount] = {
#define MORVA_SCENE_FAILURE_LINE(name, opening, closing) {name, opening, closing},
    MORVA_SCENE_FAILURES(MORVA_SCENE_FAILURE_LINE)
#undef MORVA_SCENE_FAILURE_LINE
};

class ResourceSet {
public:
    TexturePool textures;  // constructed first, destroyed last
    ShaderPool shaders;
    // The texture pool's status in the last load (kTexturePoolOk when it
    // loaded, or was not reached), which the load's own status does not
    // tell apart from the shader pool's.
    int texturePoolStatus = kTexturePoolOk;

    ResourceSet() = default;
    ~ResourceSet();
    ResourceSet(const ResourceSet&) = delete;
    ResourceSet& operator=(const ResourceSet&) = delete;

    // kSceneOk; kSceneCannotOpen when the scene data file cannot be
    // opened; otherwise the texture pool's or the shader pool's own status.
    int load(const char* path, std::ostream* log);
    // The same load on a helper thread, so that it runs while the program
    // opens its window and starts its GL; its log is kept in memory. False
    // when no thread can be had (the caller then loads itself), or a load is
    // already under way. The helper owns the pools until finishLoad.
    bool startLoad(const char* path);
    bool loadStarted() const { return loader_ != nullptr; }
    // Waits for the load startLoad began, writes its log to `log` byte for
    // byte (nothing when log is null) and returns its status.
    int finishLoad(std::ostream* log);
    // Uploads every texture, then gives the shaders their GL texture names.
    // kTextureUploadOk, or kTextureUploadGlError at the first texture that
    // meets a GL error (reported; the shaders are then left unresolved).
    TextureUploadStatus upload();

    // The helper's work; public only for the thread's entry point.
    void runLoad();

private:
    int loadFiles(const char* path, std::ostream* log);

    SDL_Thread* loader_ = nullptr;
    std::string loadPath_;
    std::ostringstream loadLog_;
    int loadStatus_ = kSceneOk;
};

extern ResourceSet resources;
