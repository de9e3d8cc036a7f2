// Construction, copying, kinds and texture resolution of the layer classes.
// What the layers do to GL is in shader_apply.cpp, their text forms in
// shader_writer.cpp.
#include "shader/shader_layer.h"

#include <algorithm>
#include <new>

#include "core/cexception.h"
#include "texture/texture_pool.h"

namespace {

// An index that names no texture selects texture 0; an empty pool leaves the
// name as it was.
void resolveTexture(const TexturePool& pool, int32_t textureIndex, uint32_t& glTexture)
{
    if (pool.count == 0)
        return;
    const bool named = textureIndex >= 0 && static_cast<uint32_t>(textureIndex) < pool.count;
    glTexture = pool.records[named ? textureIndex : 0].glName;
}

TextureUnit* newUnits(uint32_t n)
{
    if (n == 0)
        return nullptr;
    return guarded(new (std::nothrow) TextureUnit[n]);
}

}  // namespace

ShaderLayer::~ShaderLayer() = default;

int ShaderLayer::kind() const { return kBlendLayerKind; }

void BlendLayer::resolveTextures(const TexturePool&) {}

ColorLayer::ColorLayer() : color(guarded(new (std::nothrow) float[4]))
{
    setColor(0.0f, 0.0f, 0.0f, 0.0f);
}

ColorLayer::ColorLayer(const ColorLayer& other) : ShaderLayer(other), color(guarded(new (std::nothrow) float[4]))
{
    setColor(other.color[0], other.color[1], other.color[2], other.color[3]);
}

ColorLayer::~ColorLayer() { delete[] color; }

void ColorLayer::assign(const ColorLayer& other)
{
    textureIndex = other.textureIndex;
    setColor(other.color[0], other.color[1], other.color[2], other.color[3]);
}

void ColorLayer::setColor(float r, float g, float b, float a)
{
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

int ColorLayer::kind() const { return kColorLayerKind; }

void ColorLayer::resolveTextures(const TexturePool&) {}

int TextureLayer::kind() const { return kTextureLayerKind; }

void TextureLayer::resolveTextures(const TexturePool& pool)
{
    resolveTexture(pool, textureIndex, glTexture);
}

MultitextureLayer::MultitextureLayer(const MultitextureLayer& other)
    : ShaderLayer(other), configured(other.configured), units(newUnits(other.unitCount)),
      unitCount(other.unitCount)
{
    std::copy_n(other.units, unitCount, units);
}

MultitextureLayer::~MultitextureLayer() { delete[] units; }

void MultitextureLayer::assign(const MultitextureLayer& other)
{
    if (&other == this)
        return;
    // The copy is made before the old array goes, so a failed allocation
    // leaves this layer as it was.
    TextureUnit* copy = newUnits(other.unitCount);
    std::copy_n(other.units, other.unitCount, copy);
    delete[] units;
    units = copy;
    unitCount = other.unitCount;
    configured = other.configured;
    textureIndex = other.textureIndex;
}

void MultitextureLayer::setUnitCount(uint32_t n)
{
    TextureUnit* fresh = newUnits(n);
    delete[] units;
    units = fresh;
    unitCount = n;
}

int MultitextureLayer::kind() const { return kMultitextureLayerKind; }

void MultitextureLayer::resolveTextures(const TexturePool& pool)
{
    for (uint32_t i = 0; i < unitCount; ++i)
        resolveTexture(pool, units[i].textureIndex, units[i].glTexture);
}
