// The open windows: creating a top-level window of a registered class (an
// X window on the default visual until a pixel format asks for another),
// showing and hiding it, destroying it, and the style bookkeeping. Owns the
// list of open windows every other window file walks.
//
// Sections:
//   The X window of a record
//   The open windows
//   Creating, showing and destroying
//   Styles
#include "platform/window.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/window_internal.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_errors_internal.h"
#include "platform/x11/x_visual_internal.h"

namespace {

constexpr long kWindowEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                               ButtonReleaseMask | PointerMotionMask | StructureNotifyMask |
                               FocusChangeMask | VisibilityChangeMask;

std::vector<PlatformWindow*> windows;

// ---- The X window of a record -------------------------------------------

bool createXWindow(XConnection& x, PlatformWindow& w, const XVisualInfo& visual)
{
    XErrorTrap trap(x.display);
    if (connectionLost())
        return false;
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(x.display, x.root, visual.visual, AllocNone);
    attributes.background_pixel = 0;  // black, so nothing flashes before the first frame
    attributes.border_pixel = 0;
    attributes.event_mask = kWindowEvents;
    attributes.override_redirect = w.managed ? False : True;
    const Window xWindow = XCreateWindow(
        x.display, x.root, w.x, w.y, static_cast<unsigned>(std::max(1, w.width)),
        static_cast<unsigned>(std::max(1, w.height)), 0, visual.depth, InputOutput, visual.visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect, &attributes);
    if (trap.failed()) {
        if (!connectionLost())
            XFreeColormap(x.display, attributes.colormap);
        return false;
    }
    w.xWindow = xWindow;
    w.colormap = attributes.colormap;
    w.visual = visual;
    describeToWindowManager(x, w);
    applyCursor(x, w);
    return true;
}

void destroyXWindow(XConnection& x, PlatformWindow& w)
{
    if (connectionLost()) {  // the server freed them with the connection
        w.xWindow = 0;
        w.colormap = 0;
        return;
    }
    if (w.xWindow != 0)
        XDestroyWindow(x.display, w.xWindow);
    if (w.colormap != 0)
        XFreeColormap(x.display, w.colormap);
    w.xWindow = 0;
    w.colormap = 0;
}

XVisualInfo defaultVisual(XConnection& x)
{
    if (connectionLost())
        return XVisualInfo{};
    XVisualInfo visual = {};
    findVisual(x.display, x.screen, XVisualIDFromVisual(DefaultVisual(x.display, x.screen)),
               visual);
    return visual;
}

}  // namespace

// ---- The open windows ---------------------------------------------------

const std::vector<PlatformWindow*>& openWindows()
{
    return windows;
}

PlatformWindow* windowForXWindow(Window xWindow)
{
    for (PlatformWindow* w : windows)
        if (w->xWindow == xWindow)
            return w;
    return nullptr;
}

void forgetXWindows()
{
    for (PlatformWindow* w : windows) {
        w->xWindow = 0;
        w->colormap = 0;
    }
}

void closeAllWindows()
{
    // A procedure may destroy its window (the default does), so walk a copy.
    const std::vector<PlatformWindow*> open = windows;
    for (PlatformWindow* w : open)
        sendMessage(w, WM_CLOSE, 0, 0);
}

bool recreateXWindow(PlatformWindow& w, const XVisualInfo& visual)
{
    XConnection* x = existingXConnection();
    if (x == nullptr)
        return false;
    const bool wasVisible = w.visible;
    {
        // The old window's own end: its DestroyNotify names an id no record
        // holds any more, so it is not taken for another client's doing.
        XErrorTrap trap(x->display);
        destroyXWindow(*x, w);
        if (trap.failed()) {
            w.destroyedElsewhere = !connectionLost();
            return false;
        }
    }
    w.visible = false;
    if (!createXWindow(*x, w, visual))
        return false;
    if (wasVisible) {
        mapAndWait(x->display, w.xWindow);
        w.visible = true;
    }
    return true;
}

// ---- Creating, showing and destroying -----------------------------------

WindowHandle createWindow(uint32_t extendedStyle, const char* className, const char* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, ModuleHandle)
{
    (void)parent;  // every window of this layer is top-level
    const WindowClassRecord* record = className != nullptr ? findWindowClass(className) : nullptr;
    if (record == nullptr)
        return nullptr;
    XOpening opening = XOpening::Opened;
    XConnection* connection = xConnection(&opening);
    if (connection == nullptr) {
        // The cause beside the caller's message; none when the program is
        // ending anyway, or the lost connection has had its line.
        const char* display = xDisplayName(nullptr);
        if (opening == XOpening::Interrupted || connectionLost())
            return nullptr;
        if (display[0] == '\0')
            std::fprintf(stderr, "morva: no X display: DISPLAY is not set\n");
        else if (opening == XOpening::Mute)
            std::fprintf(stderr, "morva: the X display %s does not answer\n", display);
        else
            std::fprintf(stderr, "morva: cannot open the X display %s\n", display);
        std::fflush(stderr);
        return nullptr;
    }
    // Held keys repeat as presses alone, so a repeat is told by the previous
    // key state rather than by a release in between.
    XkbSetDetectableAutoRepeat(connection->display, True, nullptr);

    auto w = std::make_unique<PlatformWindow>();
    w->className = record->name;
    w->procedure = record->procedure;
    w->title = title != nullptr ? title : "";
    w->style = style;
    w->extendedStyle = extendedStyle;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->topmost = (extendedStyle & WS_EX_TOPMOST) != 0;
    w->managed =
        !(style & WS_POPUP) || windowManagerRunning(connection->display, connection->root);
    w->ownContext.window = w.get();
    if (!createXWindow(*connection, *w, defaultVisual(*connection)))
        return nullptr;
    windows.push_back(w.get());
    PlatformWindow* created = w.release();
    if (style & WS_VISIBLE)
        showWindow(created, SW_SHOW);
    return created;
}

bool windowDestroyedElsewhere(WindowHandle window)
{
    if (!isWindow(window))
        return false;
    XConnection* x = existingXConnection();
    if (!window->destroyedElsewhere && x != nullptr && window->xWindow != 0) {
        XErrorTrap trap(x->display);
        XWindowAttributes attributes;
        XGetWindowAttributes(x->display, window->xWindow, &attributes);
        if (trap.failed() && !connectionLost()) {
            window->destroyedElsewhere = true;
            window->xWindow = 0;
        }
    }
    return window->destroyedElsewhere;
}

bool isWindow(WindowHandle window)
{
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool destroyWindow(WindowHandle window)
{
    XConnection* x = existingXConnection();
    // After a lost connection the server has freed the X window already:
    // only the record is left to free.
    if (!isWindow(window) || (x == nullptr && !connectionLost()))
        return false;
    sendMessage(window, WM_DESTROY, 0, 0);
    if (x != nullptr) {
        destroyXWindow(*x, *window);
        XSync(x->display, False);
    }
    windows.erase(std::find(windows.begin(), windows.end(), window));
    discardQueuedMessages(window);
    delete window;
    return true;
}

bool showWindow(WindowHandle window, int command)
{
    XConnection* x = existingXConnection();
    if (!isWindow(window) || x == nullptr)
        return false;
    const bool wasVisible = window->visible;
    if (command == SW_HIDE) {
        if (wasVisible) {
            window->visible = false;
            XUnmapWindow(x->display, window->xWindow);
            XFlush(x->display);
            sendMessage(window, WM_SHOWWINDOW, 0, 0);
        }
        return wasVisible;
    }
    if (!wasVisible) {
        mapAndWait(x->display, window->xWindow);
        window->visible = true;
        sendMessage(window, WM_SHOWWINDOW, 1, 0);
        if (!window->shownOnce) {
            window->shownOnce = true;
            sendMessage(window, WM_ACTIVATE, packWParam(WA_ACTIVE, 0), 0);
            sendSize(window, SIZE_RESTORED, window->width, window->height);
            sendMessage(window, WM_MOVE, 0, packLParam(window->x, window->y));
        }
    }
    return wasVisible;
}

// ---- Styles -------------------------------------------------------------

int32_t windowLong(WindowHandle window, int index)
{
    if (!isWindow(window))
        return 0;
    if (index == GWL_STYLE)
        return static_cast<int32_t>(window->style);
    if (index == GWL_EXSTYLE)
        return static_cast<int32_t>(window->extendedStyle);
    return 0;
}

int32_t setWindowLong(WindowHandle window, int index, int32_t value)
{
    const int32_t previous = windowLong(window, index);
    if (!isWindow(window))
        return 0;
    // Styles are bookkeeping here: no frame is ever drawn, so changing them
    // changes nothing on screen.
    if (index == GWL_STYLE)
        window->style = static_cast<uint32_t>(value);
    else if (index == GWL_EXSTYLE)
        window->extendedStyle = static_cast<uint32_t>(value);
    return previous;
}
