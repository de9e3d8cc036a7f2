// The GL state record and the functions that compare, send and record; its
// caching switch, the reset after a new context, and the frame's own state.
#include "gl/gl_state_cache.h"

#include <cstdlib>
#include <cstring>

#include "gl/render_device.h"

namespace {

// Puts a record of sent GL state between the drawing code and GL, so that repeated texture enables
// and binds can be skipped. A request is compared with the record, the difference is sent, and the
// record is then updated for the next comparison. The caching switch makes those comparisons fail
// on purpose, while the record is still written. After a context change glContextMade() has to
// come first, or requests would be judged against state the new context never received. Blending,
// depth, colour and polygon mode calls at the end pass straight through.
GlStateCache record;

const float kOpaqueWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

enum class Caching : uint8_t { Unread, On, Off };
// Stays Unread until the first glStateCaching(); a setGlStateCaching() before that means the
// environment is never consulted.
Caching caching = Caching::Unread;

Caching cachingFromSetting()
{
    const char* value = std::getenv(kGlStateCacheSetting);
    // Only the exact text "0" switches caching off; an unset or empty variable, or "00", leaves it
    // on.
    return value != nullptr && std::strcmp(value, "0") == 0 ? Caching::Off : Caching::On;
}

void switchCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void switchTexturing(bool on) { switchCapability(GL_TEXTURE_2D, on); }

// Without the entry point the active unit stands for every unit asked for.
void selectChosenUnit(TextureUnitChoice unit)
{
    if (unit.select && renderDevice.multitextureReady())
        renderDevice.selectUnit(unit.index);
}

void noteBound(TextureUnitChoice unit, uint32_t texture)
{
    record.boundTexture[unit.index] = static_cast<int32_t>(texture);
}

// With caching off nothing counts as bound.
bool isBound(TextureUnitChoice unit, uint32_t texture)
{
    // Unknown is -1, not 0, so binding texture 0 in a fresh context is still sent.
    return glStateCaching() && record.boundTexture[unit.index] == static_cast<int32_t>(texture);
}

}  // namespace

const GlStateCache& glStateRecord() { return record; }

// ---- The caching switch --------------------------------------------------

bool glStateCaching()
{
    if (caching == Caching::Unread)
        caching = cachingFromSetting();
    return caching == Caching::On;
}

void setGlStateCaching(bool on) { caching = on ? Caching::On : Caching::Off; }

// ---- A new context -------------------------------------------------------

void glContextMade() { record = GlStateCache{}; }

// ---- Texture units -------------------------------------------------------

void setTextureUnits(unsigned mask)
{
    // With caching off every unit acted on counts as different.
    const unsigned was =
        glStateCaching() ? record.enabledUnits : ~mask & (kTextureUnit0Bit | kTextureUnit1Bit);
    if (!renderDevice.multitextureReady()) {
        // With caching off, was is the complement of mask in the two low bits, so this always
        // holds: mask 1 gives was 2.
        if (mask != was)
            switchTexturing(mask != 0);
        record.enabledUnits = mask;
        return;
    }
    // The exclusive or leaves the bits that change: going from 1 to 3 gives 2, so only unit 1 is
    // touched and it remains active.
    if ((mask ^ was) & kTextureUnit1Bit) {
        renderDevice.selectUnit(1);
        if (mask & kTextureUnit1Bit) {
            glEnable(GL_TEXTURE_2D);  // unit 1 stays the active unit
        } else {
            glDisable(GL_TEXTURE_2D);
            // Later calls with kActiveUnit0 select nothing, so unit 0 must be active again here.
            renderDevice.selectUnit(0);
        }
    }
    if ((mask ^ was) & kTextureUnit0Bit) {
        // Unit 1 may still be active, from the branch above or an earlier call, so unit 0 is
        // selected explicitly.
        renderDevice.selectUnit(0);
        switchTexturing((mask & kTextureUnit0Bit) != 0);
    }
    record.enabledUnits = mask;
}

void noteUnitsSelected()
{
    if (renderDevice.multitextureReady())
        record.unitSelectionDirty = true;
}

void reselectUnit0()
{
    if (record.unitSelectionDirty && renderDevice.multitextureReady()) {
        renderDevice.selectUnit(0);
        record.unitSelectionDirty = false;
    }
}

// ---- Textures on units ---------------------------------------------------

void bindTexture(TextureUnitChoice unit, uint32_t texture)
{
    if (isBound(unit, texture))
        return;
    selectChosenUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    noteBound(unit, texture);
}

// Texture object parameters, then the environment of the active unit.
void sendTextureSetUp(TextureUnitChoice unit, const TextureSetUp& setUp)
{
    selectChosenUnit(unit);
    // The bind must come first: the parameters below go to whichever texture object is bound.
    glBindTexture(GL_TEXTURE_2D, setUp.glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, setUp.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, setUp.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, setUp.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, setUp.wrapT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, setUp.envMode);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, setUp.envColor);
    noteBound(unit, setUp.glTexture);
}

void readTextureSetUp(TextureUnitChoice unit, TextureSetUp& setUp)
{
    selectChosenUnit(unit);
    glBindTexture(GL_TEXTURE_2D, setUp.glTexture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &setUp.magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &setUp.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &setUp.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &setUp.wrapT);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &setUp.envMode);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, setUp.envColor);
    // Reading also rebinds, so the record has to follow or a later bindTexture() could be skipped
    // wrongly.
    noteBound(unit, setUp.glTexture);
}

void bindTextureForUpload(uint32_t texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // If unit 1 was active and its entry still said 5, a later bind of 5 there would be skipped
    // and the uploaded texture used instead.
    for (int32_t& bound : record.boundTexture)
        bound = -1;
}

// ---- The layers' colour --------------------------------------------------

void setLayerColour(const float* rgba)
{
    glColor4fv(rgba);
    record.colorDirty = true;
}

void clearLayerColour()
{
    // The flag keeps a colour from setCurrentColour() alive through shaders that have no colour
    // layer.
    if (!record.colorDirty)
        return;
    glColor4fv(kOpaqueWhite);
    record.colorDirty = false;
}

// ---- The frame's own state -----------------------------------------------

void setBlending(bool on) { switchCapability(GL_BLEND, on); }

void setBlendFunction(GLenum source, GLenum destination) { glBlendFunc(source, destination); }

void readBlendFunction(int32_t& source, int32_t& destination)
{
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
}

void setDepthTest(bool on) { switchCapability(GL_DEPTH_TEST, on); }

// glColor3f also sets alpha to 1. The dirty flag is untouched, so if a layer's colour is still
// pending, the next clearLayerColour() replaces this one with white.
void setCurrentColour(float red, float green, float blue) { glColor3f(red, green, blue); }

void setPolygonOutlines(bool on) { glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL); }

void fenceViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // The box is set before the test goes on, so no drawing is clipped to an older box.
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    record.scissored = true;
}

void unfenceViewport()
{
    if (record.scissored)
        glDisable(GL_SCISSOR_TEST);
    record.scissored = false;
}
