/*
 * Creates an X window with a current GLX context and tears both down again. openGlWindow() picks a
 * visual, makes the colormap, window and context on it, then maps the window, waits, binds the
 * context and probes the back buffer, in that order. The handle owns its display connection, and
 * closeGlWindow() serves both normal closing and a failed context.
 */
#include "platform/gl_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

#include "platform/swap_method.h"

struct GlWindow {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    bool backBufferKept = false;
};

namespace {

// Waits until the server has mapped the window, so that the first frame
// drawn into it is not lost.
void waitForMap(Display* display, Window window)
{
    // Needs StructureNotifyMask selected on the window before it is mapped, or the wait would not
    // end. Other structure events taken on the way, such as ConfigureNotify, are discarded.
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
}

}  // namespace

GlWindow* openGlWindow(int width, int height, const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "gl window: cannot open the X display\n");
        return nullptr;
    }
    // GLX_RGBA and GLX_DOUBLEBUFFER stand alone, each size is followed by its minimum in bits, and
    // None ends the list.
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                        GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) {
        std::fprintf(stderr, "gl window: no double-buffered RGBA visual\n");
        XCloseDisplay(display);
        return nullptr;
    }
    // The same visual, swapping by copy where the GL offers that.
    XVisualInfo wanted = {};
    wanted.visualid = copySwapTwin(display, visual->screen, visual->visualid);
    wanted.screen = visual->screen;
    int found = 0;
    // Turns the id into a full XVisualInfo; when the lookup finds nothing, the visual chosen first
    // stays in use.
    if (XVisualInfo* twin =
            XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &found)) {
        XFree(visual);
        visual = twin;
    }
    auto* gl = new GlWindow;
    gl->display = display;
    const Window root = RootWindow(display, visual->screen);
    // A window whose visual differs from its parent's cannot inherit the parent's colormap, so it
    // gets its own.
    gl->colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes set = {};
    set.colormap = gl->colormap;
    set.event_mask = StructureNotifyMask;
    gl->window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                               visual->visual, CWColormap | CWEventMask, &set);
    XStoreName(display, gl->window, title);
    gl->context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    if (gl->context == nullptr) {
        std::fprintf(stderr, "gl window: cannot create a GLX context\n");
        closeGlWindow(gl);
        return nullptr;
    }
    XMapWindow(display, gl->window);
    waitForMap(display, gl->window);
    glXMakeCurrent(display, gl->window, gl->context);
    gl->backBufferKept =
        backBufferKeptAcrossSwaps(display, DefaultScreen(display), gl->window, wanted.visualid);
    return gl;
}

bool glWindowKeepsBackBuffer(const GlWindow* gl) { return gl != nullptr && gl->backBufferKept; }

void swapGlWindow(GlWindow* gl)
{
    glXSwapBuffers(gl->display, gl->window);
}

void closeGlWindow(GlWindow* gl)
{
    if (gl == nullptr)
        return;
    if (gl->context != nullptr) {
        // GLX puts off destroying a context that is still current, so it is released first.
        glXMakeCurrent(gl->display, None, nullptr);
        glXDestroyContext(gl->display, gl->context);
    }
    if (gl->window != 0)
        XDestroyWindow(gl->display, gl->window);
    if (gl->colormap != 0)
        XFreeColormap(gl->display, gl->colormap);
    // Comes last, as the calls above need the connection.
    XCloseDisplay(gl->display);
    delete gl;
}
