// GlStateCache: what shader application last sent to GL, so that the
// per-frame work is a blend switch and a comparison per texture layer.
// It is only right while every change of this state goes through the shader
// code (texture upload binds directly, but before the first apply).
#pragma once

#include <cstdint>

// Texture units whose state the shader code tracks; a multitexture layer
// drives at most this many.
constexpr uint32_t kTrackedTextureUnits = 4;

// Bits of a texture-unit mask (setTextureUnits, GlStateCache::enabledUnits).
constexpr unsigned kTextureUnit0Bit = 1u;
constexpr unsigned kTextureUnit1Bit = 2u;

struct GlStateCache {
    uint32_t enabledUnits = 0;        // bit i: 2D texturing on unit i (0 and 1 acted on)
    bool unitSelectionDirty = false;  // a multitexture layer may have left unit 0 inactive
    int32_t boundTexture[kTrackedTextureUnits] = {-1, -1, -1, -1};  // -1: unknown
    bool colorDirty = false;          // a ColorLayer changed the current colour
};

extern GlStateCache glStateCache;

// The colour a shader without a colour layer restores: opaque white.
extern const float kOpaqueWhite[4];

// Enables 2D texturing on exactly the units whose bits are set, as far as the
// cache knows. Without the multitexture entry point only the active unit is
// switched, on for any non-zero mask.
void setTextureUnits(unsigned mask);

// True when GL_ARB_multitexture's glActiveTextureARB can be called.
bool multitextureReady();
