// The one owner of the GL state that outlives a single call: what shader
// application last sent to GL (GlStateCache), the switch that turns the
// cache's skipping off, the reset that follows every new GL context, and the
// state changes the frame makes on its own (blending, depth test, colour,
// polygon mode).
//
// Invariants: the cache is only right while every change of the state it
// records goes through this owner or the shader code (texture upload binds
// directly, but before the first apply; the trail image and the overlays
// restore what they change through the attribute stack). A new context
// knows nothing of what was sent to the last one, so every place that makes
// a context current for drawing calls glContextMade() before drawing.
#pragma once

#include <cstdint>

#include <GL/gl.h>

// Texture units whose state the shader code tracks; a multitexture layer
// drives at most this many.
constexpr uint32_t kTrackedTextureUnits = 4;

// Bits of a texture-unit mask (setTextureUnits, GlStateCache::enabledUnits).
constexpr unsigned kTextureUnit0Bit = 1u;
constexpr unsigned kTextureUnit1Bit = 2u;

// Its initial values are what a fresh context holds: texturing off on every
// unit, unit 0 active, the current colour opaque white, no binding known.
struct GlStateCache {
    uint32_t enabledUnits = 0;        // bit i: 2D texturing on unit i (0 and 1 acted on)
    bool unitSelectionDirty = false;  // a multitexture layer may have left unit 0 inactive
    int32_t boundTexture[kTrackedTextureUnits] = {-1, -1, -1, -1};  // -1: unknown
    bool colorDirty = false;          // a ColorLayer changed the current colour
};

extern GlStateCache glStateCache;

// The colour a shader without a colour layer restores: opaque white.
extern const float kOpaqueWhite[4];

// ---- The caching switch --------------------------------------------------

// The environment setting that turns the cache's skipping off: "0" makes
// every apply send everything, as a proof that caching changes no pixel.
constexpr char kGlStateCacheSetting[] = "MORVA_GL_STATE_CACHE";

// Whether applies may skip what the cache shows as sent. Read from
// MORVA_GL_STATE_CACHE on first use; on unless it is "0".
bool glStateCaching();
// Overrides the setting (tests draw the same frames both ways).
void setGlStateCaching(bool on);

// ---- A new context -------------------------------------------------------

// What forgets, in a holder above this layer, the GL names and the record of
// state it sent to the previous context (the shader layers' set-up, the
// texture records' names, the trail image).
using GlContextForget = void (*)();

// Registers a holder's forget function; the program's global holders do it
// once, during static initialisation, from the file that defines them.
// Registering the same function twice keeps one.
void forgetOnNewContext(GlContextForget forget);

// A GL context was made current for drawing: the cache goes back to what a
// fresh context holds, and every registered holder forgets, in the order of
// registration. Nothing is deleted in GL: the old names belong to the old
// context.
void glContextMade();

// ---- Texture units -------------------------------------------------------

// Enables 2D texturing on exactly the units whose bits are set, as far as the
// cache knows (with caching off, every unit acted on is switched). Without
// the multitexture entry point only the active unit is switched, on for any
// non-zero mask.
void setTextureUnits(unsigned mask);

// True when GL_ARB_multitexture's glActiveTextureARB can be called.
bool multitextureReady();

// ---- The frame's own state -----------------------------------------------
// Each is always sent, cache or not: the frame fixes these calls and their
// order (the fade relies on them), and none of them is state the cache
// records.

void setBlending(bool on);
void setBlendFunction(GLenum source, GLenum destination);
void setDepthTest(bool on);
void setCurrentColour(float red, float green, float blue);
// Outlines (GL_LINE) or filled polygons (GL_FILL), both faces.
void setPolygonOutlines(bool on);
