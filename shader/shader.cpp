// Shader construction, copying, layer list and texture resolution.
#include "shader/shader.h"

#include <algorithm>
#include <new>

#include "core/cexception.h"
#include "shader/layer_registry.h"
#include "shader/shader_parser_internal.h"

namespace {

ShaderLayer** newReferenceArray(uint32_t n)
{
    return guarded(new (std::nothrow) ShaderLayer*[n]);
}

}  // namespace

Shader::Shader() { ensureLineBuffer(); }

Shader::~Shader() { delete[] layers; }

Shader& Shader::operator=(const Shader& b)
{
    if (&b == this)
        return *this;
    // Only the references are copied. The layers are not appended to the registry again, which
    // would make it delete each of them twice.
    ShaderLayer** copy = b.layerCount != 0 ? newReferenceArray(b.layerCount) : nullptr;
    std::copy_n(b.layers, b.layerCount, copy);
    delete[] layers;
    layers = copy;
    layerCount = b.layerCount;
    // The copy gets no spare room: one of 5 layers has capacity 5, so its next addLayer grows it
    // to 10.
    layerCapacity_ = b.layerCount;
    name.assign(b.name.text());
    usesBlend = b.usesBlend;
    usesTexture = b.usesTexture;
    usesColor = b.usesColor;
    return *this;
}

void Shader::addLayer(ShaderLayer* layer)
{
    if (layerCount == layerCapacity_) {
        // For a shader that starts empty the capacities run 4, 8, 16: the fifth layer moves 4
        // references into an array of 8.
        const uint32_t capacity = layerCapacity_ < 4 ? 4 : layerCapacity_ * 2;
        ShaderLayer** grown = newReferenceArray(capacity);
        std::copy_n(layers, layerCount, grown);
        delete[] layers;
        layers = grown;
        layerCapacity_ = capacity;
    }
    layers[layerCount++] = layer;
    // The registry now deletes this layer at its end, so the same layer must go through addLayer
    // only once, whichever shader it is added to.
    layerRegistry.append(layer);

    // Multitexture layers set nothing here; the parser marks them texturing.
    switch (layer->kind()) {
    case kBlendLayerKind: usesBlend = true; break;
    case kTextureLayerKind: usesTexture = true; break;
    case kColorLayerKind: usesColor = true; break;
    default: break;
    }
}

void Shader::resolveTextures(const TexturePool& pool)
{
    for (uint32_t i = 0; i < layerCount; ++i)
        layers[i]->resolveTextures(pool);
}
