#include "gl/render_device.h"

#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "core/startup_order.h"
#include "core/word_list.h"
#include "gl/gl_state_cache.h"
#include "gl/viewport_quad.h"

MORVA_STARTUP(MORVA_ORDER_RENDER_DEVICE) RenderDevice renderDevice;

namespace {

struct GlErrorText {
    GLenum code;
    const char* text;
};

const GlErrorText kGlErrorTexts[] = {
    {GL_INVALID_ENUM, "GLenum argument out of range."},
    {GL_INVALID_VALUE, "numeric argument out of range."},
    {GL_INVALID_OPERATION, "operation illegal in current state."},
    {GL_STACK_OVERFLOW, "command would cause a stack overflow."},
    {GL_STACK_UNDERFLOW, "command would cause a stack underflow."},
    {GL_OUT_OF_MEMORY, "not enough memory left to execute command."},
};

const char* glErrorText(GLenum code)
{
    for (const GlErrorText& entry : kGlErrorTexts)
        if (entry.code == code)
            return entry.text;
    return "unknown error.";
}

// Texturing is only ever switched on on units 0 and 1 (the shaders' state
// cache acts on no others), and either may be the active unit after a
// multitexture shader; unit 0 last, so that it is left active.
constexpr uint32_t kTexturedUnits[] = {1, 0};

}  // namespace

RenderDevice::~RenderDevice()
{
    SDL_Quit();
}

void RenderDevice::reportGlError(GLenum code)
{
    std::fprintf(stderr, "OpenGL error code %u : %s\n", static_cast<unsigned>(code), glErrorText(code));
    std::fflush(stderr);
}

bool RenderDevice::windowFits(uint32_t width, uint32_t height)
{
    GLint largest[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    if (width <= static_cast<uint32_t>(largest[0]) && height <= static_cast<uint32_t>(largest[1]))
        return true;
    std::fprintf(stderr, "morva: a window of %u x %u pixels is larger than the GL can draw (at most %d x %d)\n",
                 static_cast<unsigned>(width), static_cast<unsigned>(height), largest[0], largest[1]);
    std::fflush(stderr);
    return false;
}

void RenderDevice::fadeScreen(float alpha, GLbitfield clearMask)
{
    glClear(clearMask);
    glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT);
    setDepthTest(false);
    glDisable(GL_LIGHTING);
    disableTexturing();
    const float black[4] = {0.0f, 0.0f, 0.0f, alpha};
    ViewportQuad quad;
    quad.colour = black;
    drawViewportQuad(quad);
    // Back on, as the fade has always left it; the frame switches it off
    // again straight after (GL_DEPTH_TEST is outside the pushed attributes).
    setDepthTest(true);
    glPopAttrib();
}

// The fade's black quad must be untextured on every unit, or a unit left on
// by a multitexture shader would scale the quad's alpha and spoil the fade.
void RenderDevice::disableTexturing()
{
    if (!multitextureReady()) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    for (uint32_t unit : kTexturedUnits) {
        selectUnit(unit);
        glDisable(GL_TEXTURE_2D);
    }
}

bool RenderDevice::hasExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return listsWord(extensions, name);
}

bool RenderDevice::loadMultitexture(void* (*lookup)(const char* name))
{
    if (lookup != nullptr && hasExtension("GL_ARB_multitexture")) {
        void* entry = lookup("glActiveTextureARB");
        if (entry != nullptr) {
            activeTexture = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(entry);
            multitextureAvailable = 1;
        }
    }
    return multitextureAvailable != 0;
}
