// Applying shaders to GL state, and the layers' reapply (send everything)
// and capture (read GL state back). Every call goes through the functions of
// gl/gl_state_cache.h, which compare with its record, send and record; this
// file only decides what each layer asks for.
//
// Without GL_ARB_multitexture's entry point only the active unit exists for
// this code: texturing is switched there, and a multitexture layer sets up
// its unit 0 on it, which is what a single-unit driver can show.
#include "shader/shader.h"

#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "shader/shader_layer.h"

namespace {

constexpr unsigned kUnits0And1 = kTextureUnit0Bit | kTextureUnit1Bit;

// A layer whose set-up was sent sends only its binds, unless caching is off.
bool setUpSent(bool configured) { return configured && glStateCaching(); }

// Units a multitexture layer drives: all it has, up to the tracked ones,
// with the entry point; only unit 0 on the active unit without it.
uint32_t drivenUnits(const MultitextureLayer& layer)
{
    const uint32_t limit = renderDevice.multitextureReady() ? kTrackedTextureUnits : 1;
    return layer.unitCount < limit ? layer.unitCount : limit;
}

unsigned multitextureMask() { return renderDevice.multitextureReady() ? kUnits0And1 : kTextureUnit0Bit; }

}  // namespace

void Shader::apply()
{
    setBlending(usesBlend);
    if (!usesColor)
        clearLayerColour();
    if (!usesTexture)
        setTextureUnits(0);
    for (uint32_t i = 0; i < layerCount; ++i)
        layers[i]->apply();
}

void BlendLayer::apply() { setBlendFunction(srcFactor, dstFactor); }

void BlendLayer::reapply() { apply(); }

void BlendLayer::capture() { readBlendFunction(srcFactor, dstFactor); }

void ColorLayer::apply() { setLayerColour(color); }

void ColorLayer::reapply() { apply(); }

void ColorLayer::capture() {}

// Unit 0 is taken to be the active unit (kActiveUnit0).
void TextureLayer::apply()
{
    setTextureUnits(kTextureUnit0Bit);
    if (setUpSent(configured)) {
        bindTexture(kActiveUnit0, glTexture);
        return;
    }
    sendTextureSetUp(kActiveUnit0, *this);
    configured = true;
}

// reapply and capture bind as well; the record learns of it so that a later
// apply does not take a stale binding for its own.
void TextureLayer::reapply()
{
    setTextureUnits(kTextureUnit0Bit);
    sendTextureSetUp(kActiveUnit0, *this);
    configured = true;
}

void TextureLayer::capture()
{
    reselectUnit0();
    if (configured)
        readTextureSetUp(kActiveUnit0, *this);
}

void MultitextureLayer::apply()
{
    setTextureUnits(multitextureMask());
    const uint32_t n = drivenUnits(*this);
    // From the last unit down, so unit 0 is active afterwards whenever any
    // unit was selected.
    if (setUpSent(configured)) {
        for (uint32_t i = n; i-- > 0;)
            bindTexture(selectedUnit(i), units[i].glTexture);
    } else {
        for (uint32_t i = n; i-- > 0;)
            sendTextureSetUp(selectedUnit(i), units[i]);
        configured = true;
    }
    noteUnitsSelected();
}

void MultitextureLayer::reapply()
{
    setTextureUnits(multitextureMask());
    const uint32_t n = drivenUnits(*this);
    for (uint32_t i = 0; i < n; ++i)
        sendTextureSetUp(selectedUnit(i), units[i]);
    configured = true;
    noteUnitsSelected();
}

// Each unit is read back on its own unit: the environment belongs to the
// unit, and binding every unit's texture on one unit would change that
// unit's binding behind the record's back.
void MultitextureLayer::capture()
{
    if (!configured)
        return;
    const uint32_t n = drivenUnits(*this);
    for (uint32_t i = 0; i < n; ++i)
        readTextureSetUp(selectedUnit(i), units[i]);
    if (n != 0)
        noteUnitsSelected();
}
