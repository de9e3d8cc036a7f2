// The GL state cache and the texture-unit switch that keeps it.
#include "gl/gl_state_cache.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl/render_device.h"

GlStateCache glStateCache;

const float kOpaqueWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

void selectUnit(uint32_t unit) { renderDevice.activeTexture(GL_TEXTURE0_ARB + unit); }

}  // namespace

bool multitextureReady()
{
    return renderDevice.multitextureAvailable != 0 && renderDevice.activeTexture != nullptr;
}

void setTextureUnits(unsigned mask)
{
    const unsigned was = glStateCache.enabledUnits;
    if (!multitextureReady()) {
        if (mask != was) {
            if (mask == 0)
                glDisable(GL_TEXTURE_2D);
            else
                glEnable(GL_TEXTURE_2D);
        }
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
        if (mask & kTextureUnit0Bit)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
    }
    glStateCache.enabledUnits = mask;
}
