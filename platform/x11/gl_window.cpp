/*
 * Opens a double-buffered RGBA window on the default screen, binds a GLX context to it, and later
 * swaps and releases it. Opening leaves that context current on the calling thread, so drawing can
 * follow directly, with a swap ending each frame. The caller owns the returned pointer until
 * closing, which also cleans up a failed opening.
 */
#include "platform/gl_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

#include "platform/x11/swap_method_internal.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_visual_internal.h"

// Zero or null marks a resource not yet created, which lets closeGlWindow release a half-built
// window.
struct GlWindow {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    bool backBufferKept = false;
};

GlWindow* openGlWindow(int width, int height, const char* title)
{
    Display* display = openXDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "gl window: cannot open the X display\n");
        return nullptr;
    }
    XVisualInfo visual = {};
    if (!chooseRgbaVisual(display, DefaultScreen(display), RgbaBuffering::DoubleOnly, visual)) {
        std::fprintf(stderr, "gl window: no double-buffered RGBA visual\n");
        closeXDisplay(display);
        return nullptr;
    }
    auto* gl = new GlWindow;
    gl->display = display;
    const Window root = RootWindow(display, visual.screen);
    // The chosen visual may differ from the root's, and a window needs a colormap that matches its
    // visual.
    gl->colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    XSetWindowAttributes set = {};
    set.colormap = gl->colormap;
    set.event_mask = StructureNotifyMask;
    gl->window = XCreateWindow(display, root, 0, 0, width, height, 0, visual.depth, InputOutput,
                               visual.visual, CWColormap | CWEventMask, &set);
    XStoreName(display, gl->window, title);
    gl->context = glXCreateContext(display, &visual, nullptr, True);
    if (gl->context == nullptr) {
        std::fprintf(stderr, "gl window: cannot create a GLX context\n");
        closeGlWindow(gl);
        return nullptr;
    }
    // The first frame drawn into an unmapped window would be lost.
    mapAndWait(display, gl->window);
    glXMakeCurrent(display, gl->window, gl->context);
    gl->backBufferKept =
        backBufferKeptAcrossSwaps(display, visual.screen, gl->window, visual.visualid);
    return gl;
}

bool glWindowKeepsBackBuffer(const GlWindow* gl) { return gl != nullptr && gl->backBufferKept; }

// Unlike the query and the close, this needs a non-null window.
void swapGlWindow(GlWindow* gl)
{
    glXSwapBuffers(gl->display, gl->window);
}

void closeGlWindow(GlWindow* gl)
{
    if (gl == nullptr)
        return;
    if (gl->context != nullptr) {
        // A context that is still current is not destroyed until it is released, so unbind it
        // first.
        glXMakeCurrent(gl->display, None, nullptr);
        glXDestroyContext(gl->display, gl->context);
    }
    if (gl->window != 0)
        XDestroyWindow(gl->display, gl->window);
    if (gl->colormap != 0)
        XFreeColormap(gl->display, gl->colormap);
    // Every release above goes through this connection, so it closes last.
    closeXDisplay(gl->display);
    delete gl;
}
