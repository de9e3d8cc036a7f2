// Shader: a named, ordered list of layers that together make up one material.
// The shader owns its array of layer references and its name; the layers
// themselves belong to the LayerRegistry, so copies of a shader share them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>

#include "core/byte_string.h"
#include "shader/shader_layer.h"
#include "shader/shader_status.h"

class TexturePool;

class Shader {
public:
    Shader();
    Shader(const Shader&) = delete;
    // Takes b's layer references (shared, not copied), name and flags.
    Shader& operator=(const Shader& b);
    virtual ~Shader();

    // Takes a heap layer, appends it and hands it to the LayerRegistry.
    void addLayer(ShaderLayer* layer);
    void resolveTextures(const TexturePool& pool);
    // Makes this shader's GL state current (blend switch, colour reset,
    // texturing, then each layer's apply).
    void apply();
    // Reads one shader from the stream into this new, empty shader. The log
    // is passed along and not written here.
    ShaderPoolStatus parse(FILE* stream, std::ostream* log);

    bool usesBlend = false;
    bool usesTexture = false;
    bool usesColor = false;
    ByteString name;
    uint32_t layerCount = 0;
    ShaderLayer** layers = nullptr;  // layerCount references, in order added

private:
    // The reference array grows geometrically so that a body of many layers
    // costs linear time; layerCount stays exact.
    uint32_t layerCapacity_ = 0;
};
