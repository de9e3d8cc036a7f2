// ResourceSet: the one process-wide container of loaded scene resources, a
// texture pool and a shader pool, filled from the two-line scene data file
// (texture pool file name, shader pool file name) and uploaded once the GL
// context exists.
#pragma once

#include <iosfwd>

#include "shader/shader_pool.h"
#include "texture/texture_pool.h"

class ResourceSet {
public:
    TexturePool textures;  // constructed first, destroyed last
    ShaderPool shaders;

    // 0 on success; 1 when the scene data file cannot be opened; otherwise
    // the texture pool's or the shader pool's own status, unchanged.
    int load(const char* path, std::ostream* log);
    // Uploads every texture, then gives the shaders their GL texture names.
    void upload();
};

extern ResourceSet resources;
