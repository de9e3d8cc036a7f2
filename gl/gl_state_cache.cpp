// The GL state cache, its switch, the reset after a new context, the
// texture-unit switch that keeps the cache, and the frame's own state.
#include "gl/gl_state_cache.h"

#include <cstdlib>
#include <cstring>

#include <GL/glext.h>

#include "gl/render_device.h"

GlStateCache glStateCache;

const float kOpaqueWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

// The program's holders of GL names: the layer registry, the resource set
// and the trail image, with room to spare.
constexpr uint32_t kMaxContextHolders = 8;

// Plain data, zero before any constructor runs, so that holders may register
// from static initialisation in any order.
struct ContextHolders {
    GlContextForget forget[kMaxContextHolders];
    uint32_t count;
};
ContextHolders contextHolders;

enum class Caching : uint8_t { Unread, On, Off };
Caching caching = Caching::Unread;

Caching cachingFromSetting()
{
    const char* value = std::getenv(kGlStateCacheSetting);
    return value != nullptr && std::strcmp(value, "0") == 0 ? Caching::Off : Caching::On;
}

void selectUnit(uint32_t unit) { renderDevice.activeTexture(GL_TEXTURE0_ARB + unit); }

void switchCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void switchTexturing(bool on) { switchCapability(GL_TEXTURE_2D, on); }

}  // namespace

bool glStateCaching()
{
    if (caching == Caching::Unread)
        caching = cachingFromSetting();
    return caching == Caching::On;
}

void setGlStateCaching(bool on) { caching = on ? Caching::On : Caching::Off; }

void forgetOnNewContext(GlContextForget forget)
{
    for (uint32_t i = 0; i < contextHolders.count; ++i)
        if (contextHolders.forget[i] == forget)
            return;
    if (contextHolders.count < kMaxContextHolders)
        contextHolders.forget[contextHolders.count++] = forget;
}

void glContextMade()
{
    glStateCache = GlStateCache{};
    for (uint32_t i = 0; i < contextHolders.count; ++i)
        contextHolders.forget[i]();
}

bool multitextureReady()
{
    return renderDevice.multitextureAvailable != 0 && renderDevice.activeTexture != nullptr;
}

void setTextureUnits(unsigned mask)
{
    // With caching off every unit acted on counts as different.
    const unsigned was =
        glStateCaching() ? glStateCache.enabledUnits : ~mask & (kTextureUnit0Bit | kTextureUnit1Bit);
    if (!multitextureReady()) {
        if (mask != was)
            switchTexturing(mask != 0);
        glStateCache.enabledUnits = mask;
        return;
    }
    if ((mask ^ was) & kTextureUnit1Bit) {
        selectUnit(1);
        if (mask & kTextureUnit1Bit) {
            glEnable(GL_TEXTURE_2D);  // unit 1 stays the active unit
        } else {
            glDisable(GL_TEXTURE_2D);
            selectUnit(0);
        }
    }
    if ((mask ^ was) & kTextureUnit0Bit) {
        selectUnit(0);
        switchTexturing((mask & kTextureUnit0Bit) != 0);
    }
    glStateCache.enabledUnits = mask;
}

void setBlending(bool on) { switchCapability(GL_BLEND, on); }

void setBlendFunction(GLenum source, GLenum destination) { glBlendFunc(source, destination); }

void setDepthTest(bool on) { switchCapability(GL_DEPTH_TEST, on); }

void setCurrentColour(float red, float green, float blue) { glColor3f(red, green, blue); }

void setPolygonOutlines(bool on) { glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL); }
