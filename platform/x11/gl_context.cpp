// Sections:
//   Describing and matching formats
//   Pixel formats
//   GL contexts
#include "platform/gl_context.h"

#include <GL/glx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/x11/swap_method_internal.h"
#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_errors_internal.h"

// Picks a GLX visual for a window, ties GL contexts to it and presents the result, addressing
// formats by 1-based numbers into one sorted list of visuals. A caller chooses a number, sets it
// on the window, creates a context and makes it current; the context and swap calls return failure
// for a window that has no format yet. Each context record keeps the visual it was created with,
// so that it can be matched against a window's visual before GLX is asked to bind the two.
struct RenderContext {
    GLXContext context = nullptr;
    VisualID visual = 0;
};

namespace {

// Every context created and not yet deleted. Callers hold raw pointers, so membership here is
// tested before a record is read.
std::vector<RenderContext*> contexts;
// Set only after GLX has accepted the binding. GL's current context belongs to a thread, and so
// does this record of it.
thread_local RenderContext* currentContext = nullptr;

// ---- Describing and matching formats ------------------------------------

// The screen's visuals in a fixed order; a pixel format's number is its
// 1-based position here.
const std::vector<XVisualInfo>& pixelFormats(XConnection& x)
{
    // Filled once and kept, so numbers already handed out stay valid. An empty result is not
    // remembered: the next call asks the server again.
    static std::vector<XVisualInfo> formats;
    if (formats.empty()) {
        XVisualInfo wanted = {};
        wanted.screen = x.screen;
        int count = 0;
        XVisualInfo* found = XGetVisualInfo(x.display, VisualScreenMask, &wanted, &count);
        formats.assign(found, found + count);
        if (found != nullptr)
            XFree(found);
        // Sorting by visual ID makes the numbering independent of the order in which the server
        // lists its visuals.
        std::sort(formats.begin(), formats.end(),
                  [](const XVisualInfo& a, const XVisualInfo& b) { return a.visualid < b.visualid; });
    }
    return formats;
}

// The cause beside the caller's message: one line on standard error.
void tellNoPixelFormat(XConnection& x)
{
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(x.display, &errorBase, &eventBase))
        std::fprintf(stderr, "morva: the X display %s has no GLX extension\n", DisplayString(x.display));
    else
        std::fprintf(stderr, "morva: no visual of the X display %s has GL with RGBA colour\n",
                     DisplayString(x.display));
    std::fflush(stderr);
}

// Position of the lowest set bit: 0xFF0000 is shifted sixteen times before its low bit is 1,
// giving 16. A zero mask gives 0; without that test the loop would never end.
uint8_t maskShift(unsigned long mask)
{
    uint8_t shift = 0;
    while (mask != 0 && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// glXGetConfig returns 0 on success, so any other result, like a lost connection, reads as the
// value 0. An attribute that cannot be read therefore looks like a missing feature or zero bits.
int glxValue(XConnection& x, XVisualInfo& visual, int attribute)
{
    int value = 0;
    if (connectionLost() || glXGetConfig(x.display, &visual, attribute, &value) != 0)
        return 0;
    return value;
}

// Takes the visual by value because glXGetConfig wants a non-const pointer, while the callers pass
// entries of the shared list.
PixelFormatDescriptor describe(XConnection& x, XVisualInfo visual)
{
    PixelFormatDescriptor d;
    d.size = sizeof(PixelFormatDescriptor);
    d.version = 1;
    d.flags = PFD_DRAW_TO_WINDOW;
    const bool gl = glxValue(x, visual, GLX_USE_GL) != 0;
    const bool rgba = visual.c_class == TrueColor || visual.c_class == DirectColor;
    if (gl) {
        d.flags |= PFD_SUPPORT_OPENGL;
        if (glxValue(x, visual, GLX_DOUBLEBUFFER))
            d.flags |= PFD_DOUBLEBUFFER;
        if (glxValue(x, visual, GLX_STEREO))
            d.flags |= PFD_STEREO;
    }
    d.pixelType = rgba ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    if (gl) {
        d.redBits = static_cast<uint8_t>(glxValue(x, visual, GLX_RED_SIZE));
        d.greenBits = static_cast<uint8_t>(glxValue(x, visual, GLX_GREEN_SIZE));
        d.blueBits = static_cast<uint8_t>(glxValue(x, visual, GLX_BLUE_SIZE));
        d.alphaBits = static_cast<uint8_t>(glxValue(x, visual, GLX_ALPHA_SIZE));
        d.accumRedBits = static_cast<uint8_t>(glxValue(x, visual, GLX_ACCUM_RED_SIZE));
        d.accumGreenBits = static_cast<uint8_t>(glxValue(x, visual, GLX_ACCUM_GREEN_SIZE));
        d.accumBlueBits = static_cast<uint8_t>(glxValue(x, visual, GLX_ACCUM_BLUE_SIZE));
        d.accumAlphaBits = static_cast<uint8_t>(glxValue(x, visual, GLX_ACCUM_ALPHA_SIZE));
        d.depthBits = static_cast<uint8_t>(glxValue(x, visual, GLX_DEPTH_SIZE));
        d.stencilBits = static_cast<uint8_t>(glxValue(x, visual, GLX_STENCIL_SIZE));
        d.auxBuffers = static_cast<uint8_t>(glxValue(x, visual, GLX_AUX_BUFFERS));
        const int level = glxValue(x, visual, GLX_LEVEL);
        // The layer's sign is all that survives: above the main plane is 1, below it is 0xFF,
        // which is -1 in an unsigned byte. mismatch compares this field for equality.
        d.layerType = static_cast<uint8_t>(level > 0 ? 1 : level < 0 ? 0xFF : PFD_MAIN_PLANE);
    } else if (rgba) {
        // Without GL there are no GLX sizes to read, so the channel masks are counted: 0xF800,
        // 0x07E0 and 0x001F give 5, 6 and 5 bits, hence 16 colour bits.
        d.redBits = static_cast<uint8_t>(__builtin_popcountl(visual.red_mask));
        d.greenBits = static_cast<uint8_t>(__builtin_popcountl(visual.green_mask));
        d.blueBits = static_cast<uint8_t>(__builtin_popcountl(visual.blue_mask));
    }
    // Colour bits count the colour planes without alpha, as for RGBA formats.
    d.colorBits = rgba ? static_cast<uint8_t>(d.redBits + d.greenBits + d.blueBits)
                       : static_cast<uint8_t>(visual.depth);
    d.accumBits = static_cast<uint8_t>(d.accumRedBits + d.accumGreenBits + d.accumBlueBits +
                                       d.accumAlphaBits);
    d.redShift = maskShift(visual.red_mask);
    d.greenShift = maskShift(visual.green_mask);
    d.blueShift = maskShift(visual.blue_mask);
    return d;
}

// How far a format is from a request; requirements not met give -1.
long mismatch(const PixelFormatDescriptor& have, const PixelFormatDescriptor& want,
              const XVisualInfo& visual)
{
    // Only these four flags are binding; any other flag in the request is ignored. A surplus flag
    // does not disqualify a format.
    const uint32_t required = want.flags & (PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO |
                                            PFD_DRAW_TO_WINDOW);
    if ((have.flags & required) != required || have.pixelType != want.pixelType ||
        have.layerType != want.layerType)
        return -1;
    // Short of a request costs more than a surplus; a request of 0 wants none.
    auto distance = [](int haveBits, int wantBits) {
        return haveBits >= wantBits ? haveBits - wantBits : 4 * (wantBits - haveBits);
    };
    // The weights rank colour first, then alpha, depth and stencil, then the rest. For a request
    // of 24 colour and 24 depth bits with no alpha, a format with 24 colour, 16 depth and 8 alpha
    // bits costs 10 * (8 + 32) = 400, whereas one with 16 colour bits costs 32000 for its colour
    // alone.
    long cost = 1000L * distance(have.colorBits, want.colorBits);
    cost += 10L * (distance(have.alphaBits, want.alphaBits) +
                   distance(have.depthBits, want.depthBits) +
                   distance(have.stencilBits, want.stencilBits));
    cost += distance(have.accumBits, want.accumBits) + distance(have.auxBuffers, want.auxBuffers);
    // An unrequested back buffer is tolerated, and the single point merely decides between formats
    // that are otherwise equal.
    if (!(want.flags & PFD_DOUBLEBUFFER) && (have.flags & PFD_DOUBLEBUFFER))
        cost += 1;
    if (visual.c_class == DirectColor)
        cost += 1;  // a colormap of its own to manage, for nothing
    return cost;
}

// The order matters: isWindow vets the pointer before pixelFormat is read through it.
bool windowHasFormat(DeviceContext* context)
{
    return context != nullptr && context->window != nullptr && isWindow(context->window) &&
           context->window->pixelFormat != 0;
}

}  // namespace

// ---- Pixel formats ------------------------------------------------------

int choosePixelFormat(DeviceContext* context, const PixelFormatDescriptor& request)
{
    XConnection* x = existingXConnection();
    if (context == nullptr || x == nullptr)
        return 0;
    const auto& formats = pixelFormats(*x);
    int best = 0;
    // -1 means nothing acceptable has been seen yet. The strict comparison below lets the first of
    // equally cheap formats win, which is the one with the lowest visual ID.
    long bestCost = -1;
    for (size_t i = 0; i < formats.size(); ++i) {
        const long cost = mismatch(describe(*x, formats[i]), request, formats[i]);
        if (cost >= 0 && (bestCost < 0 || cost < bestCost)) {
            best = static_cast<int>(i) + 1;
            bestCost = cost;
        }
    }
    if (connectionLost())
        return 0;  // its line has been written
    if (best == 0)
        tellNoPixelFormat(*x);
    // The same format, but one whose swap copies the back buffer to the
    // front, where the GL offers it: the trails then need no copy of their own.
    if (best != 0) {
        // The twin comes back as a visual ID and must be turned into a list number again. If no
        // entry has that ID, the loop falls through and the original choice stands.
        const VisualID twin = copySwapTwin(x->display, x->screen, formats[best - 1].visualid);
        for (size_t i = 0; i < formats.size(); ++i)
            if (formats[i].visualid == twin)
                return static_cast<int>(i) + 1;
    }
    return best;
}

// Returns the number of formats, so a caller can enumerate them from 1 upwards. A null description
// asks for the count alone, but the format number must still be in range.
int describePixelFormat(DeviceContext* context, int format, PixelFormatDescriptor* description)
{
    XConnection* x = existingXConnection();
    if (context == nullptr || x == nullptr)
        return 0;
    const auto& formats = pixelFormats(*x);
    if (format < 1 || static_cast<size_t>(format) > formats.size())
        return 0;
    if (description != nullptr)
        *description = describe(*x, formats[format - 1]);
    return static_cast<int>(formats.size());
}

bool setPixelFormat(DeviceContext* context, int format, const PixelFormatDescriptor&)
{
    XConnection* x = existingXConnection();
    if (context == nullptr || context->window == nullptr || !isWindow(context->window) ||
        x == nullptr)
        return false;
    PlatformWindow& window = *context->window;
    // A window's format is set once. Repeating the same number succeeds and changes nothing; a
    // different number is refused.
    if (window.pixelFormat != 0)
        return window.pixelFormat == format;
    const auto& formats = pixelFormats(*x);
    if (format < 1 || static_cast<size_t>(format) > formats.size())
        return false;
    const XVisualInfo& visual = formats[format - 1];
    // An X window's visual is fixed when it is created, so a window made with
    // another one is made again (it has not been shown yet, as a rule).
    if (visual.visualid != window.visual.visualid && !recreateXWindow(window, visual))
        return false;
    // Recorded last, so a failed recreation leaves the format at 0 and the GL calls keep refusing
    // the window.
    window.pixelFormat = format;
    return true;
}

// ---- GL contexts --------------------------------------------------------

RenderContext* createGlContext(DeviceContext* context)
{
    XConnection* x = existingXConnection();
    if (!windowHasFormat(context) || x == nullptr)
        return nullptr;
    XVisualInfo visual = context->window->visual;
    XErrorTrap trap(x->display);
    GLXContext glx = glXCreateContext(x->display, &visual, nullptr, True);
    // A request the server rejects can still leave a non-null handle on the client side, so both
    // the trap and the pointer are checked, and such a handle is destroyed.
    if (trap.failed() || glx == nullptr) {
        if (glx != nullptr)
            glXDestroyContext(x->display, glx);
        return nullptr;
    }
    auto* created = new RenderContext{glx, visual.visualid};
    contexts.push_back(created);
    return created;
}

bool makeGlContextCurrent(DeviceContext* context, RenderContext* renderContext)
{
    XConnection* x = existingXConnection();
    // A null context releases the current one, and the device context is then not looked at.
    // Without a connection only the record is cleared.
    if (renderContext == nullptr) {
        if (currentContext != nullptr && x != nullptr && !glXMakeCurrent(x->display, None, nullptr))
            return false;
        currentContext = nullptr;
        return true;
    }
    // The list is searched before renderContext is dereferenced, so a pointer to a deleted context
    // is refused without being read. GLX also requires the context and the window to agree on the
    // visual.
    if (x == nullptr || !windowHasFormat(context) ||
        std::find(contexts.begin(), contexts.end(), renderContext) == contexts.end() ||
        renderContext->visual != context->window->visual.visualid)
        return false;
    XErrorTrap trap(x->display);
    const bool made =
        glXMakeCurrent(x->display, context->window->xWindow, renderContext->context) == True;
    // On failure currentContext keeps its previous value.
    if (trap.failed() || !made)
        return false;
    currentContext = renderContext;
    return true;
}

bool deleteGlContext(RenderContext* renderContext)
{
    auto found = std::find(contexts.begin(), contexts.end(), renderContext);
    XConnection* x = existingXConnection();
    // After a lost connection the driver is asked nothing more: only the
    // record is left to free.
    if (renderContext == nullptr || found == contexts.end() || (x == nullptr && !connectionLost()))
        return false;
    // Released first, because GLX puts off destroying a context that is still current, and
    // currentContext would otherwise point at freed memory.
    if (currentContext == renderContext)
        makeGlContextCurrent(nullptr, nullptr);
    if (x != nullptr)
        glXDestroyContext(x->display, renderContext->context);
    contexts.erase(found);
    delete renderContext;
    return true;
}

bool probeBackBufferKept(DeviceContext* context)
{
    XConnection* x = existingXConnection();
    // Having a format is not enough here: the calling thread must also have made a context current
    // through makeGlContextCurrent.
    if (!windowHasFormat(context) || x == nullptr || currentContext == nullptr)
        return false;
    const PlatformWindow& window = *context->window;
    return backBufferKeptAcrossSwaps(x->display, window.visual.screen, window.xWindow,
                                     window.visual.visualid);
}

bool setSwapInterval(DeviceContext* context, int interval)
{
    XConnection* x = existingXConnection();
    if (!windowHasFormat(context) || x == nullptr || currentContext == nullptr ||
        context->window->xWindow == 0)
        return false;
    const PlatformWindow& window = *context->window;
    return setSwapWait(x->display, window.visual.screen, window.xWindow, interval);
}

bool swapBuffers(DeviceContext* context)
{
    XConnection* x = existingXConnection();
    // No current context is demanded, since GLX swaps by window. The X window is checked
    // separately because the record can outlive it, with xWindow at 0.
    if (!windowHasFormat(context) || x == nullptr || context->window->xWindow == 0)
        return false;
    glXSwapBuffers(x->display, context->window->xWindow);
    // True means the swap was requested, not that it has reached the screen.
    return true;
}

// Needs neither a connection nor a current context. GLX may return a non-null address for a
// function the driver does not support, so the pointer alone proves nothing about availability.
void* glProcAddress(const char* name)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}
