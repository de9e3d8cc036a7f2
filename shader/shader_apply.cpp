// Applying shaders to GL state through the GlStateCache (gl/), and the
// layers' reapply (send everything) and capture (read GL state back).
//
// Without GL_ARB_multitexture's entry point only the active unit exists for
// this code: texturing is switched there, and a multitexture layer sets up
// its unit 0 on it, which is what a single-unit driver can show.
#include "shader/shader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "shader/shader_layer.h"

namespace {

constexpr unsigned kUnits0And1 = kTextureUnit0Bit | kTextureUnit1Bit;

void selectUnit(uint32_t unit) { renderDevice.activeTexture(GL_TEXTURE0_ARB + unit); }

// Texture object parameters, then the environment of the active unit.
template <typename TextureSettings>
void setUpTexture(const TextureSettings& t)
{
    glBindTexture(GL_TEXTURE_2D, t.glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, t.envMode);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, t.envColor);
}

template <typename TextureSettings>
void readBackTexture(TextureSettings& t)
{
    glBindTexture(GL_TEXTURE_2D, t.glTexture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    t.magFilter = value;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    t.minFilter = value;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    t.wrapS = value;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    t.wrapT = value;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    t.envMode = value;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, t.envColor);
}

void noteBound(uint32_t unit, uint32_t glTexture)
{
    glStateCache.boundTexture[unit] = static_cast<int32_t>(glTexture);
}

// With caching off nothing counts as bound.
bool isBound(uint32_t unit, uint32_t glTexture)
{
    return glStateCaching() && glStateCache.boundTexture[unit] == static_cast<int32_t>(glTexture);
}

// A layer whose set-up was sent sends only its binds, unless caching is off.
bool setUpSent(bool configured) { return configured && glStateCaching(); }

// Units a multitexture layer drives: all it has, up to the tracked ones,
// with the entry point; only unit 0 on the active unit without it.
uint32_t drivenUnits(const MultitextureLayer& layer)
{
    const uint32_t limit = multitextureReady() ? kTrackedTextureUnits : 1;
    return layer.unitCount < limit ? layer.unitCount : limit;
}

// Without the entry point the active unit stands for unit 0.
void selectUnitIfReady(uint32_t unit)
{
    if (multitextureReady())
        selectUnit(unit);
}

unsigned multitextureMask() { return multitextureReady() ? kUnits0And1 : kTextureUnit0Bit; }

// Selects unit i (where units can be selected) and sends its whole set-up.
void setUpUnit(uint32_t i, const TextureUnit& unit)
{
    selectUnitIfReady(i);
    setUpTexture(unit);
    noteBound(i, unit.glTexture);
}

// After a multitexture layer the active unit may not be unit 0 any more.
void noteUnitsSelected()
{
    if (multitextureReady())
        glStateCache.unitSelectionDirty = true;
}

}  // namespace

// The colour reset is no cached skip but what a shader means: the caller's
// colour stands unless a colour layer replaced it, caching or not.
void Shader::apply()
{
    setBlending(usesBlend);
    if (!usesColor && glStateCache.colorDirty) {
        glColor4fv(kOpaqueWhite);
        glStateCache.colorDirty = false;
    }
    if (!usesTexture && (glStateCache.enabledUnits != 0 || !glStateCaching()))
        setTextureUnits(0);
    for (uint32_t i = 0; i < layerCount; ++i)
        layers[i]->apply();
}

void BlendLayer::apply() { setBlendFunction(srcFactor, dstFactor); }

void BlendLayer::reapply() { apply(); }

void BlendLayer::capture()
{
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    srcFactor = value;
    glGetIntegerv(GL_BLEND_DST, &value);
    dstFactor = value;
}

void ColorLayer::apply()
{
    glColor4fv(color);
    glStateCache.colorDirty = true;
}

void ColorLayer::reapply() { apply(); }

void ColorLayer::capture() {}

// Unit 0 is taken to be the active unit: every multitexture apply ends on it
// or is followed by a switch of unit 1 that returns to it.
void TextureLayer::apply()
{
    setTextureUnits(kTextureUnit0Bit);
    if (setUpSent(configured)) {
        if (!isBound(0, glTexture)) {
            glBindTexture(GL_TEXTURE_2D, glTexture);
            noteBound(0, glTexture);
        }
        return;
    }
    setUpTexture(*this);
    noteBound(0, glTexture);
    configured = true;
}

// reapply and capture bind as well; the cache learns of it so that a later
// apply does not take a stale binding for its own.
void TextureLayer::reapply()
{
    setTextureUnits(kTextureUnit0Bit);
    setUpTexture(*this);
    noteBound(0, glTexture);
    configured = true;
}

void TextureLayer::capture()
{
    if (glStateCache.unitSelectionDirty && multitextureReady()) {
        selectUnit(0);
        glStateCache.unitSelectionDirty = false;
    }
    if (!configured)
        return;
    readBackTexture(*this);
    noteBound(0, glTexture);
}

void MultitextureLayer::apply()
{
    setTextureUnits(multitextureMask());
    const uint32_t n = drivenUnits(*this);
    // From the last unit down, so unit 0 is active afterwards whenever any
    // unit was selected.
    if (setUpSent(configured)) {
        for (uint32_t i = n; i-- > 0;) {
            if (isBound(i, units[i].glTexture))
                continue;
            selectUnitIfReady(i);
            glBindTexture(GL_TEXTURE_2D, units[i].glTexture);
            noteBound(i, units[i].glTexture);
        }
    } else {
        for (uint32_t i = n; i-- > 0;)
            setUpUnit(i, units[i]);
        configured = true;
    }
    noteUnitsSelected();
}

void MultitextureLayer::reapply()
{
    setTextureUnits(multitextureMask());
    const uint32_t n = drivenUnits(*this);
    for (uint32_t i = 0; i < n; ++i)
        setUpUnit(i, units[i]);
    configured = true;
    noteUnitsSelected();
}

// Each unit is read back on its own unit: the environment belongs to the
// unit, and binding every unit's texture on one unit would change that
// unit's binding behind the cache's back.
void MultitextureLayer::capture()
{
    if (!configured)
        return;
    const uint32_t n = drivenUnits(*this);
    for (uint32_t i = 0; i < n; ++i) {
        selectUnitIfReady(i);
        readBackTexture(units[i]);
        noteBound(i, units[i].glTexture);
    }
    if (n != 0)
        noteUnitsSelected();
}
