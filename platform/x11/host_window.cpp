// Sections:
//   Errors on the host's connection
//   Finding or making the window
//   Adopting a window and reading its state
//   The keeping child
//   Opening and binding GL
//   Following the window and showing frames
//   Closing
//   Geometry
#include "platform/host_window.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/x11/swap_method_internal.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_errors_internal.h"
#include "platform/x11/x_visual_internal.h"

struct HostWindow {
    Display* display = nullptr;
    Window window = 0;         // the host's window, or our own
    Window drawable = 0;       // what GL draws into: the keeping child, else window
    Window child = 0;          // the keeping child over a host's window, or 0
    Colormap childColormap = 0;
    bool keepBackBuffer = false;  // the request asked for the child where it helps
    bool own = false;          // created here, so destroyed here
    Colormap colormap = 0;     // own window only
    Atom wmDeleteWindow = 0;   // own window only
    XVisualInfo visual = {};
    GLXContext context = nullptr;
    bool doubleBuffered = true;
    int glxErrorBase = 0;
    int errorCount = 0;           // X errors other than the window's own end
    bool quiet = false;           // errors are counted, not said (binding, closing)
    int reportedKinds = 0;        // how many of reported[] are filled
    XErrorEvent reported[8] = {}; // kinds already said once
    HostWindowSize size;
    bool gone = false;            // destroyed, by the host or by the server
    bool closeRequested = false;  // own window: closed through the window manager
};

namespace {

// ---- Errors on the host's connection ------------------------------------

// GLX protocol error numbers, counted from the extension's error base.
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadCurrentDrawable = 11;
constexpr int kGlxBadWindow = 12;

bool meansWindowGone(const HostWindow& w, const XErrorEvent& error)
{
    if (error.resourceid != w.window && (w.child == 0 || error.resourceid != w.child))
        return false;
    if (error.error_code == BadWindow || error.error_code == BadDrawable)
        return true;
    const int glxError = error.error_code - w.glxErrorBase;
    return w.glxErrorBase != 0 && (glxError == kGlxBadDrawable || glxError == kGlxBadWindow ||
                                   glxError == kGlxBadCurrentDrawable);
}

// A request that fails on one frame fails on every frame after it: each
// kind of error (code and request) is said the first time only. Past the
// last slot, new kinds are no longer said either.
bool firstOfItsKind(HostWindow& w, const XErrorEvent& error)
{
    for (int i = 0; i < w.reportedKinds; ++i) {
        const XErrorEvent& seen = w.reported[i];
        if (seen.error_code == error.error_code && seen.request_code == error.request_code &&
            seen.minor_code == error.minor_code)
            return false;
    }
    constexpr int kSlots = sizeof w.reported / sizeof w.reported[0];
    if (w.reportedKinds == kSlots)
        return false;
    w.reported[w.reportedKinds++] = error;
    return true;
}

// Xlib's own handler ends the process on any error. A host may destroy its
// window at any moment, so the requests already on their way fail: that is
// the window going away, not a reason to die. Anything else is said once
// and survived. An error while the context is being bound means the window
// cannot be drawn in, which attachGlContext says in a line of its own; what
// fails while everything is released at the end is of no more use to anyone.
void noteXError(void* owner, Display* display, const XErrorEvent& error)
{
    HostWindow& w = *static_cast<HostWindow*>(owner);
    if (meansWindowGone(w, error)) {
        w.gone = true;
        return;
    }
    ++w.errorCount;
    if (w.quiet || !firstOfItsKind(w, error))
        return;
    char text[160] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    std::fprintf(stderr, "morva: X error: %s (request %d.%d, resource 0x%lx)\n", text,
                 error.request_code, error.minor_code, error.resourceid);
}

void watch(HostWindow* w)
{
    XErrorListener listener;
    listener.take = noteXError;
    listener.owner = w;
    listenToXErrors(w->display, listener);
}

// ---- Finding or making the window ---------------------------------------

// A desktop that draws its icons in a window over the root marks that
// window with __SWM_VROOT; a saver asked for the root draws there, or the
// desktop would cover it.
Window virtualRoot(Display* display, Window root)
{
    const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = root;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return root;
    for (unsigned int i = 0; i < count && found == root; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &remaining, &data) == Success &&
            type == XA_WINDOW && format == 32 && items == 1 && data != nullptr)
            found = *reinterpret_cast<Window*>(data);
        if (data != nullptr)
            XFree(data);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// A -geometry size or place goes to the window manager as the user's own
// choice, which it honours.
void placeOwnWindow(Display* display, Window window, const HostWindowRequest& request)
{
    const HostGeometry& g = request.geometry;
    if (!g.hasSize && !g.hasPosition)
        return;
    XSizeHints hints = {};
    hints.width = g.hasSize ? g.width : request.width;
    hints.height = g.hasSize ? g.height : request.height;
    hints.flags = g.hasSize ? USSize : 0;
    if (g.hasPosition) {
        const int screen = DefaultScreen(display);
        hints.x = g.fromRight ? DisplayWidth(display, screen) - hints.width + g.x : g.x;
        hints.y = g.fromBottom ? DisplayHeight(display, screen) - hints.height + g.y : g.y;
        hints.flags |= USPosition;
        XMoveWindow(display, window, hints.x, hints.y);
    }
    XSetWMNormalHints(display, window, &hints);
}

// Takes input, shows nothing: no visual, colour map or background.
void createInputOnlyWindow(HostWindow& w, const HostWindowRequest& request)
{
    XSetWindowAttributes set = {};
    set.event_mask = StructureNotifyMask;
    w.window = XCreateWindow(w.display, DefaultRootWindow(w.display), 0, 0,
                             static_cast<unsigned>(request.width),
                             static_cast<unsigned>(request.height), 0, 0, InputOnly,
                             CopyFromParent, CWEventMask, &set);
    w.own = true;
    XMapWindow(w.display, w.window);
}

// Black behind the first frame and in the strips a resize uncovers, rather
// than whatever was on the screen there.
bool createOwnWindow(HostWindow& w, const HostWindowRequest& request)
{
    Display* display = w.display;
    const int screen = DefaultScreen(display);
    if (request.inputOnly) {
        createInputOnlyWindow(w, request);
        return true;
    }
    XVisualInfo visual = {};
    if (request.screenVisual) {
        if (!findVisual(display, screen, XVisualIDFromVisual(DefaultVisual(display, screen)), visual))
            return false;
    } else if (!chooseRgbaVisual(display, screen, RgbaBuffering::DoubleOrSingle, visual)) {
        std::fprintf(stderr, "morva: the display has no RGBA GL visual\n");
        return false;
    }
    const Window root = RootWindow(display, screen);
    const HostGeometry& g = request.geometry;
    const int width = g.hasSize ? g.width : request.width;
    const int height = g.hasSize ? g.height : request.height;
    w.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    XSetWindowAttributes set = {};
    set.colormap = w.colormap;
    set.background_pixel = BlackPixel(display, screen);
    set.border_pixel = 0;
    set.event_mask = StructureNotifyMask;
    w.window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, visual.depth, InputOutput,
                             visual.visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask,
                             &set);
    w.own = true;

    XStoreName(display, w.window, request.title);
    XClassHint classHint = {};
    char name[] = "morva";
    std::string className = request.className;
    classHint.res_name = name;
    classHint.res_class = className.data();
    XSetClassHint(display, w.window, &classHint);
    // Window tools (xkill, xdotool, pagers) find the process by it.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, w.window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    placeOwnWindow(display, w.window, request);
    // Closing it from the window manager ends the program instead of
    // killing its connection.
    w.wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, w.window, &w.wmDeleteWindow, 1);
    XMapWindow(display, w.window);
    return true;
}

// ---- Adopting a window and reading its state ----------------------------

// The host's window: follow its size and its destruction. Our event mask is
// our own on the server, so the host's events are not disturbed.
bool adoptWindow(HostWindow& w, Window window)
{
    w.window = window;
    XSelectInput(w.display, window, StructureNotifyMask);
    XSync(w.display, False);
    if (w.gone) {
        std::fprintf(stderr, "morva: there is no window 0x%lx\n", window);
        return false;
    }
    return true;
}

bool readWindowState(HostWindow& w)
{
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(w.display, w.window, &attributes) || w.gone) {
        std::fprintf(stderr, "morva: there is no window 0x%lx\n", w.window);
        return false;
    }
    w.drawable = w.window;
    w.size.width = attributes.width;
    w.size.height = attributes.height;
    // GL binds to it without complaint, then every frame fails on the server.
    if (attributes.c_class == InputOnly && !w.own) {
        std::fprintf(stderr, "morva: window 0x%lx is InputOnly: nothing can be drawn in it\n",
                     w.window);
        return false;
    }

    if (!findVisual(w.display, XScreenNumberOfScreen(attributes.screen),
                    XVisualIDFromVisual(attributes.visual), w.visual)) {
        std::fprintf(stderr, "morva: the visual of window 0x%lx is unknown\n", w.window);
        return false;
    }
    return true;
}

int glxValue(HostWindow& w, int attribute)
{
    int value = 0;
    return glXGetConfig(w.display, &w.visual, attribute, &value) == 0 ? value : 0;
}

// ---- The keeping child --------------------------------------------------

// The child covers all of the host's window from its top left corner; X
// makes no window of no area, and a host's window may have none yet.
unsigned childExtent(int extent) { return extent > 0 ? static_cast<unsigned>(extent) : 1u; }

void sizeChild(HostWindow& w)
{
    if (w.child != 0)
        XResizeWindow(w.display, w.child, childExtent(w.size.width), childExtent(w.size.height));
}

// A child of the root is a top-level window: override-redirect keeps a
// window manager from framing or moving it, and at the bottom of the stack
// it stays where drawing on the root shows, beneath every other window. It
// selects no input, so clicks and keys go on to the host's window, and it
// takes the host's cursor. Black is what the first frame starts from, so
// nothing else shows before it.
Window createChild(HostWindow& w, const XVisualInfo& twin)
{
    w.childColormap = XCreateColormap(w.display, w.window, twin.visual, AllocNone);
    XSetWindowAttributes set = {};
    set.colormap = w.childColormap;
    set.background_pixel = BlackPixel(w.display, twin.screen);
    set.border_pixel = 0;
    set.override_redirect = True;
    const Window child = XCreateWindow(
        w.display, w.window, 0, 0, childExtent(w.size.width), childExtent(w.size.height), 0,
        twin.depth, InputOutput, twin.visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWOverrideRedirect, &set);
    XLowerWindow(w.display, child);
    XMapWindow(w.display, child);
    return child;
}

void dropChild(HostWindow& w)
{
    if (w.child != 0 && !w.gone)
        XDestroyWindow(w.display, w.child);
    if (w.childColormap != 0)
        XFreeColormap(w.display, w.childColormap);
    w.child = 0;
    w.childColormap = 0;
    w.drawable = w.window;
}

// Where the host's visual does not swap by copy and the GL has its twin
// that does. A child the server refuses leaves GL on the host's window, as
// without a twin.
void layKeepingChild(HostWindow& w)
{
    XVisualInfo twin = {};
    if (!findKeepingTwin(w.display, w.visual.screen, w.visual, twin))
        return;
    // Until it is made, an error about the new window is not the host's
    // window going, nor worth a line: it only means there is no child.
    const int errorsBefore = w.errorCount;
    w.quiet = true;
    const Window child = createChild(w, twin);
    XSync(w.display, False);
    const bool made = !w.gone && w.errorCount == errorsBefore;
    if (!made) {
        XDestroyWindow(w.display, child);
        dropChild(w);  // the colour map
        XSync(w.display, False);
    }
    w.quiet = false;
    if (!made)
        return;
    w.child = child;
    w.drawable = child;
    w.visual = twin;
}

}  // namespace

// ---- Opening and binding GL ---------------------------------------------

HostWindow* openHostWindow(const HostWindowRequest& request)
{
    XOpening opening = XOpening::Opened;
    Display* display = openXDisplay(request.displayName, &opening);
    if (display == nullptr) {
        const char* name = xDisplayName(request.displayName);
        if (opening == XOpening::Mute)
            std::fprintf(stderr, "morva: the X display %s does not answer\n", name);
        else
            std::fprintf(stderr, "morva: cannot open the X display%s%s\n", *name ? " " : "", name);
        return nullptr;
    }
    // -sync: each request waits for the server, so an X error is reported
    // at the call that caused it (slow; for finding faults).
    if (request.synchronous)
        XSynchronize(display, True);
    auto* w = new HostWindow;
    w->display = display;
    w->keepBackBuffer = request.keepBackBuffer;
    int eventBase = 0;
    if (!glXQueryExtension(display, &w->glxErrorBase, &eventBase))
        w->glxErrorBase = 0;
    watch(w);

    bool found = false;
    switch (request.target) {
    case HostTarget::OwnWindow:
        found = createOwnWindow(*w, request);
        break;
    case HostTarget::RootWindow:
        found = adoptWindow(*w, virtualRoot(display, DefaultRootWindow(display)));
        break;
    case HostTarget::GivenWindow:
        found = adoptWindow(*w, static_cast<Window>(request.windowId));
        break;
    }
    if (!found || !readWindowState(*w)) {
        closeHostWindow(w);
        return nullptr;
    }
    return w;
}

bool attachGlContext(HostWindow* w)
{
    if (!glxValue(*w, GLX_USE_GL) || !glxValue(*w, GLX_RGBA)) {
        std::fprintf(stderr, "morva: the visual of window 0x%lx cannot draw RGBA with GL\n",
                     w->window);
        return false;
    }
    w->doubleBuffered = glxValue(*w, GLX_DOUBLEBUFFER) != 0;
    if (w->keepBackBuffer && !w->own && w->doubleBuffered)
        layKeepingChild(*w);
    w->context = glXCreateContext(w->display, &w->visual, nullptr, True);
    if (w->context == nullptr) {
        std::fprintf(stderr, "morva: cannot create a GLX context for window 0x%lx\n", w->window);
        return false;
    }
    // The server answers a binding it cannot honour with an error, which
    // arrives only after a round trip.
    const int errorsBefore = w->errorCount;
    w->quiet = true;
    const bool bound = glXMakeCurrent(w->display, w->drawable, w->context);
    XSync(w->display, False);
    w->quiet = false;
    if (!bound || w->gone || w->errorCount != errorsBefore) {
        std::fprintf(stderr, "morva: cannot draw into window 0x%lx\n", w->window);
        return false;
    }
    // Without a back buffer the frames are built where they are seen; the
    // trails still work, as nothing is cleared either way.
    if (!w->doubleBuffered) {
        glDrawBuffer(GL_FRONT);
        glReadBuffer(GL_FRONT);
    }
    return true;
}

bool hostWindowKeepsBackBuffer(HostWindow* w)
{
    return w->doubleBuffered &&
           backBufferKeptAcrossSwaps(w->display, w->visual.screen, w->drawable, w->visual.visualid);
}

// ---- Following the window and showing frames ----------------------------

uint64_t hostWindowId(const HostWindow* w) { return w->window; }

uint64_t hostDrawableId(const HostWindow* w) { return w->drawable; }

HostWindowSize hostWindowSize(const HostWindow* w) { return w->size; }

bool pumpHostWindow(HostWindow* w)
{
    // XPending reads what has arrived (errors included) without waiting.
    while (!w->gone && !w->closeRequested && XPending(w->display) > 0) {
        XEvent event;
        XNextEvent(w->display, &event);
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.window == w->window) {
                w->size.width = event.xconfigure.width;
                w->size.height = event.xconfigure.height;
                sizeChild(*w);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == w->window)
                w->gone = true;
            break;
        case ClientMessage:
            if (w->own && event.xclient.window == w->window && event.xclient.format == 32 &&
                static_cast<Atom>(event.xclient.data.l[0]) == w->wmDeleteWindow)
                w->closeRequested = true;
            break;
        default:
            break;
        }
    }
    return !w->gone && !w->closeRequested;
}

bool waitForHostWindowEvents(HostWindow* w, int timeoutMs)
{
    return waitForXInput(w->display, timeoutMs);
}

bool presentHostFrame(HostWindow* w)
{
    if (w->gone)
        return false;
    if (w->doubleBuffered)
        glXSwapBuffers(w->display, w->drawable);
    else
        glFlush();
    return !w->gone;
}

// ---- Closing ------------------------------------------------------------

void closeHostWindow(HostWindow* w)
{
    if (w == nullptr)
        return;
    w->quiet = true;
    if (w->context != nullptr) {
        glXMakeCurrent(w->display, None, nullptr);
        glXDestroyContext(w->display, w->context);
    }
    dropChild(*w);
    if (w->own && w->window != 0 && !w->gone)
        XDestroyWindow(w->display, w->window);
    if (w->colormap != 0)
        XFreeColormap(w->display, w->colormap);
    // The last requests may still fail on a window the host has just
    // destroyed: let them come back while our handler is in place.
    XSync(w->display, False);
    closeXDisplay(w->display);
    delete w;
}

// ---- Geometry -----------------------------------------------------------

bool parseHostGeometry(const char* text, HostGeometry& g)
{
    if (text == nullptr || *text == '\0')
        return false;
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    const int given = XParseGeometry(text, &x, &y, &width, &height);
    if (given == NoValue)
        return false;
    HostGeometry parsed;
    if (given & (WidthValue | HeightValue)) {
        if (!(given & WidthValue) || !(given & HeightValue) || width == 0 || height == 0)
            return false;
        parsed.hasSize = true;
        parsed.width = static_cast<int>(width);
        parsed.height = static_cast<int>(height);
    }
    if (given & (XValue | YValue)) {
        parsed.hasPosition = true;
        parsed.x = x;
        parsed.y = y;
        parsed.fromRight = (given & XNegative) != 0;
        parsed.fromBottom = (given & YNegative) != 0;
    }
    g = parsed;
    return true;
}
