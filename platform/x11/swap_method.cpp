/*
 * Finds out and influences how GLX swaps buffers: whether a visual swaps by copying, whether
 * another visual differs only in doing so, whether the back buffer survives a swap, and how many
 * refreshes a swap waits. Each question first checks that the extension it depends on is listed
 * and otherwise falls back to a cautious answer. Visuals are matched to framebuffer configurations
 * through a list fetched anew for each question, so no state is kept between calls.
 */
#include "platform/x11/swap_method_internal.h"

#include <GL/gl.h>
#include <GL/glxext.h>

#include <cstring>

#include "core/word_list.h"

#ifndef GLX_SWAP_METHOD_OML
// These names are defined here only when the GL headers lack them.
#define GLX_SWAP_METHOD_OML 0x8060
#define GLX_SWAP_COPY_OML 0x8062
#endif
#ifndef GLX_BACK_BUFFER_AGE_EXT
#define GLX_BACK_BUFFER_AGE_EXT 0x20F4
#endif
#ifndef GLX_SWAP_INTERVAL_EXT
#define GLX_SWAP_INTERVAL_EXT 0x20F1
#endif
#ifndef GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB
#define GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB 0x20B2
#endif

namespace {

// Everything of a configuration that drawing can see, apart from how it swaps.
constexpr int kComparedAttributes[] = {
    GLX_BUFFER_SIZE,      GLX_LEVEL,          GLX_DOUBLEBUFFER,     GLX_STEREO,
    GLX_AUX_BUFFERS,      GLX_RED_SIZE,       GLX_GREEN_SIZE,       GLX_BLUE_SIZE,
    GLX_ALPHA_SIZE,       GLX_DEPTH_SIZE,     GLX_STENCIL_SIZE,     GLX_ACCUM_RED_SIZE,
    GLX_ACCUM_GREEN_SIZE, GLX_ACCUM_BLUE_SIZE, GLX_ACCUM_ALPHA_SIZE, GLX_RENDER_TYPE,
    GLX_DRAWABLE_TYPE,    GLX_X_RENDERABLE,   GLX_X_VISUAL_TYPE,    GLX_CONFIG_CAVEAT,
    GLX_TRANSPARENT_TYPE, GLX_SAMPLE_BUFFERS, GLX_SAMPLES,          GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB};

bool extensionListed(Display* display, int screen, const char* name)
{
    return listsWord(glXQueryExtensionsString(display, screen), name);
}

int attribute(Display* display, GLXFBConfig config, int name)
{
    // A failed query reads as 0. An attribute the server does not know therefore compares equal
    // for two configurations and does not keep them apart.
    int value = 0;
    return glXGetFBConfigAttrib(display, config, name, &value) == Success ? value : 0;
}

// Owns the array from glXGetFBConfigs and frees it once; a copy would free it a second time, so
// copying is deleted. If the call fails, list stays null and the searches must run on a count of
// 0.
struct Configs {
    GLXFBConfig* list = nullptr;
    int count = 0;
    Configs(Display* display, int screen) { list = glXGetFBConfigs(display, screen, &count); }
    ~Configs()
    {
        if (list != nullptr)
            XFree(list);
    }
    Configs(const Configs&) = delete;
    Configs& operator=(const Configs&) = delete;

    GLXFBConfig forVisual(Display* display, VisualID visual) const
    {
        for (int i = 0; i < count; ++i)
            if (VisualID(attribute(display, list[i], GLX_VISUAL_ID)) == visual)
                return list[i];
        // Null when no configuration has this visual; the callers test for it before reading
        // attributes.
        return nullptr;
    }
};

// The swap method is deliberately not among the compared attributes, so two configurations that
// differ in it still count as the same.
bool sameButSwap(Display* display, GLXFBConfig a, GLXFBConfig b)
{
    for (int name : kComparedAttributes)
        if (attribute(display, a, name) != attribute(display, b, name))
            return false;
    return true;
}

}  // namespace

// Returns the visual of a configuration like the chosen one that swaps by copying. The chosen
// visual itself comes back when it already does so, when there is no twin or when the extension is
// missing, so the result can be used without a check.
VisualID copySwapTwin(Display* display, int screen, VisualID chosen)
{
    if (!extensionListed(display, screen, "GLX_OML_swap_method"))
        return chosen;
    const Configs configs(display, screen);
    const GLXFBConfig own = configs.forVisual(display, chosen);
    if (own == nullptr || attribute(display, own, GLX_SWAP_METHOD_OML) == GLX_SWAP_COPY_OML)
        return chosen;
    for (int i = 0; i < configs.count; ++i) {
        const GLXFBConfig c = configs.list[i];
        const VisualID visual = VisualID(attribute(display, c, GLX_VISUAL_ID));
        // A configuration without an X visual, for example one for pbuffers only, reads as 0 and
        // cannot serve a window.
        if (visual != 0 && attribute(display, c, GLX_SWAP_METHOD_OML) == GLX_SWAP_COPY_OML &&
            sameButSwap(display, own, c))
            return visual;
    }
    return chosen;
}

bool visualSwapsByCopy(Display* display, int screen, VisualID visual)
{
    if (!extensionListed(display, screen, "GLX_OML_swap_method"))
        return false;
    const Configs configs(display, screen);
    const GLXFBConfig own = configs.forVisual(display, visual);
    return own != nullptr && attribute(display, own, GLX_SWAP_METHOD_OML) == GLX_SWAP_COPY_OML;
}

// Needs a current context that draws to the drawable. Unless the visual is known to copy, it finds
// out by a real swap, which clears the back buffer and puts a black frame on display, so call it
// before anything worth keeping is drawn.
bool backBufferKeptAcrossSwaps(Display* display, int screen, GLXDrawable drawable,
                               VisualID visual)
{
    if (visualSwapsByCopy(display, screen, visual))
        return true;
    if (!extensionListed(display, screen, "GLX_EXT_buffer_age"))
        return false;
    // Saves the clear colour and the scissor state, both changed for a clear of the whole buffer,
    // and restores them before the swap.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    glXSwapBuffers(display, drawable);
    unsigned int age = 0;
    glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
    // Age 1 means the back buffer holds the frame just swapped. Two buffers that change places
    // give 2, the frame before it, and 0 means the contents are undefined.
    return age == 1;
}

namespace {

// The entry points of the swap-control extensions. Their addresses are
// looked up whether the GL has them or not (a dispatching GL hands out a
// stub for any name), so they are called only when the extension is listed.
using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);
using GetSwapIntervalMesa = int (*)();
using SwapIntervalSgi = int (*)(int);

// The address comes back as a generic function pointer, so the type given must match the real
// signature; nothing checks it.
template <typename Function>
Function entryPoint(const char* name)
{
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

// True only when the interval is known or reported to be set. The first listed extension decides:
// if it fails, the later ones are not tried.
bool setSwapWait(Display* display, int screen, GLXDrawable drawable, int interval)
{
    if (extensionListed(display, screen, "GLX_EXT_swap_control")) {
        const auto set = entryPoint<SwapIntervalExt>("glXSwapIntervalEXT");
        if (set == nullptr)
            return false;
        set(display, drawable, interval);
        // The EXT call returns nothing, so the drawable is asked which interval it now has.
        unsigned int now = 0;
        glXQueryDrawable(display, drawable, GLX_SWAP_INTERVAL_EXT, &now);
        return int(now) == interval;
    }
    if (extensionListed(display, screen, "GLX_MESA_swap_control")) {
        const auto set = entryPoint<SwapIntervalMesa>("glXSwapIntervalMESA");
        const auto get = entryPoint<GetSwapIntervalMesa>("glXGetSwapIntervalMESA");
        // Here 0 means success. The interval is read back too when the getter exists; otherwise
        // the setter's word is taken.
        return set != nullptr && set(unsigned(interval)) == 0 && (get == nullptr || get() == interval);
    }
    // SGI's cannot be asked for 0, nor says what it did.
    if (interval > 0 && extensionListed(display, screen, "GLX_SGI_swap_control")) {
        const auto set = entryPoint<SwapIntervalSgi>("glXSwapIntervalSGI");
        return set != nullptr && set(interval) == 0;
    }
    return false;
}
