// Shader layers: each one piece of fixed-function GL 1.x state that a shader
// sets before geometry is drawn. A texture with its filters, wrap modes and
// environment (TextureLayer), several textures on consecutive units
// (MultitextureLayer), a blend function (BlendLayer) or a current colour
// (ColorLayer). Layers are created on the heap, handed to Shader::addLayer and
// from then on owned by the LayerRegistry; shaders only refer to them.
#pragma once

#include <cstdint>
#include <cstdio>

#include <GL/gl.h>

#include "core/byte_string.h"
#include "gl/gl_state_cache.h"

class TexturePool;

// What kind() answers; 1 to 3 belong to no class.
constexpr int kBlendLayerKind = 0;
constexpr int kTextureLayerKind = 4;
constexpr int kMultitextureLayerKind = 5;
constexpr int kColorLayerKind = 6;

class ShaderLayer {
public:
    ShaderLayer() = default;
    // Slots 0 to 6 in this order; the destructor has a body all the same.
    virtual ~ShaderLayer() = 0;
    // Sets the layer's GL state through gl/gl_state_cache.h. Texture and
    // multitexture layers skip what its record shows as sent (their set-up
    // once sent, a binding already in place); blend and colour layers always
    // send their one call.
    virtual void apply() = 0;
    // Sets all of the layer's GL state unconditionally.
    virtual void reapply() = 0;
    // Reads the current GL state back into the layer's fields (a colour
    // layer reads nothing).
    virtual void capture() = 0;
    // Replaces out with the layer's line in shader pool syntax, unindented.
    virtual void toText(ByteString& out) const = 0;
    // Writes the layer's line, indented, without a line feed.
    virtual void write(FILE* stream) const = 0;
    // Turns texture indices into GL texture names.
    virtual void resolveTextures(const TexturePool& pool) = 0;
    virtual int kind() const;

    int32_t textureIndex = 0;  // used by TextureLayer only
};

class BlendLayer : public ShaderLayer {
public:
    void apply() override;
    void reapply() override;
    void capture() override;
    void toText(ByteString& out) const override;
    void write(FILE* stream) const override;
    void resolveTextures(const TexturePool& pool) override;

    int32_t srcFactor = GL_ONE;
    int32_t dstFactor = GL_ZERO;
};

class ColorLayer : public ShaderLayer {
public:
    ColorLayer();
    ColorLayer(const ColorLayer& other);
    ColorLayer& operator=(const ColorLayer& other) { assign(other); return *this; }
    ~ColorLayer() override;

    void apply() override;
    void reapply() override;
    void capture() override;
    void toText(ByteString& out) const override;
    void write(FILE* stream) const override;
    void resolveTextures(const TexturePool& pool) override;
    int kind() const override;
    // Copies the four values into this layer's own array.
    virtual void assign(const ColorLayer& other);

    void setColor(float r, float g, float b, float a);

    float* color;  // owned, four floats: red, green, blue, alpha
};

// Its settings (TextureSetUp, gl/) are what it sends; the magnification
// filter comes first there, the text forms put the minification filter
// first.
class TextureLayer : public ShaderLayer, public TextureSetUp {
public:
    void apply() override;
    void reapply() override;
    void capture() override;
    void toText(ByteString& out) const override;
    void write(FILE* stream) const override;
    void resolveTextures(const TexturePool& pool) override;
    int kind() const override;

    bool configured = false;  // parameters and environment sent to GL once
};

// One texture unit of a MultitextureLayer: unit i drives GL texture unit i.
struct TextureUnit : TextureSetUp {
    int32_t textureIndex = 0;
};

class MultitextureLayer : public ShaderLayer {
public:
    MultitextureLayer() = default;
    MultitextureLayer(const MultitextureLayer& other);
    MultitextureLayer& operator=(const MultitextureLayer& other) { assign(other); return *this; }
    ~MultitextureLayer() override;

    void apply() override;
    void reapply() override;
    void capture() override;
    void toText(ByteString& out) const override;
    void write(FILE* stream) const override;
    void resolveTextures(const TexturePool& pool) override;
    int kind() const override;
    // Copies configured, unitCount and the units into an array of its own.
    virtual void assign(const MultitextureLayer& other);

    // Frees the units and makes n units with their defaults.
    void setUnitCount(uint32_t n);

    bool configured = false;  // for all units together
    TextureUnit* units = nullptr;  // owned, unitCount entries
    uint32_t unitCount = 0;
};
