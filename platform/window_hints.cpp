// What the window manager is told about a window: its name and class, the
// close protocol, the size the program chose, no decorations for a popup
// (Motif hints), and its EWMH state ("above" for topmost, full-screen for a
// popup over the whole screen). Override-redirect windows get the name,
// class and protocols only.
#include <X11/Xatom.h>

#include <algorithm>
#include <string>

#include "platform/window.h"
#include "platform/window_internal.h"
#include "platform/x_errors_internal.h"

namespace {

// Before the window is mapped its _NET_WM_STATE is a property the client
// writes in full, from the window's own record, so a window recreated for a
// pixel format keeps every state it had.
void writeWmStateProperty(XConnection& x, const PlatformWindow& w)
{
    Atom states[2];
    int count = 0;
    if (w.topmost)
        states[count++] = x.netWmStateAbove;
    if (wantsFullscreen(x, w))
        states[count++] = x.netWmStateFullscreen;
    XChangeProperty(x.display, w.xWindow, x.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), count);
}

}  // namespace

bool coversScreen(XConnection& x, const PlatformWindow& w)
{
    // The saver's own rectangle falls a pixel or two short of the screen.
    const int screenWidth = DisplayWidth(x.display, x.screen);
    const int screenHeight = DisplayHeight(x.display, x.screen);
    return w.x <= 0 && w.y <= 0 && w.x + w.width >= screenWidth - 2 &&
           w.y + w.height >= screenHeight - 2;
}

// A popup placed over the whole screen. Only full-screen windows are stacked
// above panels and docks, and the manager then gives it the screen's exact
// size.
bool wantsFullscreen(XConnection& x, const PlatformWindow& w)
{
    return w.managed && (w.style & WS_POPUP) && coversScreen(x, w);
}

// Before the window is mapped the property is written directly; afterwards
// the window manager is asked.
void setWmState(XConnection& x, const PlatformWindow& w, Atom state, bool on)
{
    if (!w.managed)
        return;
    if (!w.visible) {
        writeWmStateProperty(x, w);
        return;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.xWindow;
    event.xclient.message_type = x.netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    event.xclient.data.l[1] = static_cast<long>(state);
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

bool hasWmState(XConnection& x, Window window, Atom state)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    XErrorTrap trap(x.display);
    const int status = XGetWindowProperty(x.display, window, x.netWmState, 0, 32, False, XA_ATOM,
                                          &type, &format, &count, &remaining, &data);
    bool found = false;
    if (status == Success && type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom* states = reinterpret_cast<const Atom*>(data);
        found = std::find(states, states + count, state) != states + count;
    }
    if (data != nullptr)
        XFree(data);
    return found && !trap.failed();
}

void describeToWindowManager(XConnection& x, const PlatformWindow& w)
{
    XStoreName(x.display, w.xWindow, w.title.c_str());
    XClassHint hint;
    std::string resourceName = "morva";
    hint.res_name = resourceName.data();
    std::string resourceClass = w.className;
    hint.res_class = resourceClass.data();
    XSetClassHint(x.display, w.xWindow, &hint);
    Atom protocols[] = {x.wmDeleteWindow};
    XSetWMProtocols(x.display, w.xWindow, protocols, 1);
    if (!w.managed)
        return;
    XSizeHints size = {};
    size.flags = USPosition | USSize;
    size.x = w.x;
    size.y = w.y;
    size.width = w.width;
    size.height = w.height;
    XSetWMNormalHints(x.display, w.xWindow, &size);
    if (w.style & WS_POPUP) {
        // Motif hints: flags = decorations, decorations = none.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(x.display, w.xWindow, x.motifWmHints, x.motifWmHints, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    }
    writeWmStateProperty(x, w);
}
