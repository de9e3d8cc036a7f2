// ResourceSet: the one process-wide container of loaded scene resources, a
// texture pool and a shader pool, filled from the two-line scene data file
// (texture pool file name, shader pool file name) and uploaded once the GL
// context exists.
#pragma once

#include <iosfwd>

#include "shader/shader_pool.h"
#include "texture/texture_pool.h"

// Status of ResourceSet::load: kSceneOk, kSceneCannotOpen for the data file
// itself, or the failing pool's status unchanged. Callers only test for
// non-zero, so the value 1 is shared with kTexturePoolCannotOpen and
// kShaderMissingOpenBrace; the log line (kSceneFailureLines) tells the three
// apart.
constexpr int kSceneOk = 0;
constexpr int kSceneCannotOpen = 1;

// The ways a scene load fails, each with its own log line.
enum SceneFailure : int {
    kSceneDataFileFailed = 0,  // cannot be opened; the status is kSceneCannotOpen
    kSceneTexturePoolFailed,   // the status is the texture pool's
    kSceneShaderPoolFailed,    // the status is the shader pool's
    kSceneFailureCount
};

// A failure's log line: opening, then the path or pool file name, then
// the closing character.
struct SceneFailureLine {
    SceneFailure failure;
    const char* opening;
    char closing;
};

extern const SceneFailureLine kSceneFailureLines[kSceneFailureCount];

class ResourceSet {
public:
    TexturePool textures;  // constructed first, destroyed last
    ShaderPool shaders;
    // The texture pool's status in the last load (kTexturePoolOk when it
    // loaded, or was not reached), which the load's own status does not
    // tell apart from the shader pool's.
    int texturePoolStatus = kTexturePoolOk;

    // kSceneOk; kSceneCannotOpen when the scene data file cannot be
    // opened; otherwise the texture pool's or the shader pool's own status.
    int load(const char* path, std::ostream* log);
    // Uploads every texture, then gives the shaders their GL texture names.
    // kTextureUploadOk, or kTextureUploadGlError at the first texture that
    // meets a GL error (reported; the shaders are then left unresolved).
    int upload();
};

extern ResourceSet resources;
