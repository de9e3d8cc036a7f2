// The one owner of the GL state that outlives a single call: the record of
// what shader application last sent to GL (GlStateCache, written only here),
// the functions that compare with the record, send and record (texture
// units, binds, texture set-ups, the layers' colour), the switch that turns
// the cache's skipping off, the reset that follows every new GL context, and
// the state changes the frame makes on its own (blending, depth test,
// colour, polygon mode, the scissor that fences a view in).
//
// Invariants: the record is only right while every change of the state it
// records goes through these functions (the trail image and the overlays
// restore what they change through the attribute stack). A new context
// knows nothing of what was sent to the last one, so every place that makes
// a context current for drawing calls glContextMade() before drawing.
//
// Sections:
//   The record
//   The caching switch
//   A new context
//   Texture units
//   Textures on units
//   The layers' colour
//   The frame's own state
#pragma once

#include <cstdint>

#include <GL/gl.h>

// ---- The record ----------------------------------------------------------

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
    bool scissored = false;           // the scissor test is on (fenceViewport)
};

// What the record holds now, to look at (tests, diagnostics); only the
// functions below change it.
const GlStateCache& glStateRecord();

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

// A GL context was made current for drawing: the record goes back to what a
// fresh context holds. Nothing is deleted in GL: the old names belong to the
// old context. The holders of GL names above this layer forget theirs in
// the saver core's one reset (useNewGlContext, shell/saver_core.h).
void glContextMade();

// ---- Texture units -------------------------------------------------------

// Enables 2D texturing on exactly the units whose bits are set, as far as the
// record knows (with caching off, every unit acted on is switched). Without
// the multitexture entry point only the active unit is switched, on for any
// non-zero mask.
void setTextureUnits(unsigned mask);

// A multitexture layer has selected units: the active unit may not be unit
// 0 any more (noted only where units can be selected at all).
void noteUnitsSelected();

// Makes unit 0 active again if a multitexture layer may have left another
// unit active.
void reselectUnit0();

// ---- Textures on units ---------------------------------------------------

// What a texture layer, or one unit of a multitexture layer, gives its
// texture: the object's filters and wrap modes, then the environment of the
// unit it is used on.
struct TextureSetUp {
    uint32_t glTexture = 0;  // 0 until the texture is known
    int32_t magFilter = GL_LINEAR;
    int32_t minFilter = GL_NEAREST_MIPMAP_LINEAR;
    int32_t wrapS = GL_REPEAT;
    int32_t wrapT = GL_REPEAT;
    int32_t envMode = GL_MODULATE;
    float envColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Where a texture call lands. With `select`, unit `index` is made active
// first where units can be selected (without the entry point the active unit
// stands for unit 0); without it the call goes to the active unit, which the
// caller knows to be unit `index`. Either way the record is of unit `index`.
struct TextureUnitChoice {
    uint32_t index;
    bool select;
};

// The active unit, known to be unit 0: every multitexture apply ends on it
// or is followed by a switch of unit 1 that returns to it.
constexpr TextureUnitChoice kActiveUnit0{0, false};
constexpr TextureUnitChoice selectedUnit(uint32_t index) { return {index, true}; }

// Binds texture on the unit unless the record shows it bound there already
// (with caching off nothing counts as bound); the unit is only selected when
// the bind is sent.
void bindTexture(TextureUnitChoice unit, uint32_t texture);
// Sends the whole set-up, bind included, whatever the record shows.
void sendTextureSetUp(TextureUnitChoice unit, const TextureSetUp& setUp);
// Binds setUp.glTexture and reads its parameters and the unit's environment
// back into setUp.
void readTextureSetUp(TextureUnitChoice unit, TextureSetUp& setUp);
// Binds a texture that is being created, on whichever unit is active; which
// one that is goes unrecorded, so every unit's binding becomes unknown.
void bindTextureForUpload(uint32_t texture);

// ---- The layers' colour --------------------------------------------------

// A colour layer's colour (red, green, blue, alpha): always sent, and
// recorded as replacing the caller's.
void setLayerColour(const float* rgba);
// A shader without a colour layer: opaque white again if a colour layer
// replaced the colour since, caching or not (this is what the shader means,
// not a skip), otherwise the caller's colour stands.
void clearLayerColour();

// ---- The frame's own state -----------------------------------------------
// Each is always sent, cache or not: the frame fixes these calls and their
// order (the fade relies on them), and none of them is state the cache
// records.

void setBlending(bool on);
void setBlendFunction(GLenum source, GLenum destination);
// Reads the blend factors GL holds now.
void readBlendFunction(int32_t& source, int32_t& destination);
void setDepthTest(bool on);
void setCurrentColour(float red, float green, float blue);
// Outlines (GL_LINE) or filled polygons (GL_FILL), both faces.
void setPolygonOutlines(bool on);
// A view that shares its drawable is fenced in by the scissor: the box is
// sent and the test switched on every time. One that has the drawable to
// itself switches the test off, which is sent only when the record says it
// is on, so a lone window's frames make no scissor call at all.
void fenceViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void unfenceViewport();
