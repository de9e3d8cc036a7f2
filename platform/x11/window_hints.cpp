// What the window manager is told about a window: its name and class, the
// close protocol, the size the program chose, no decorations for a popup
// (Motif hints), and its EWMH state ("above" for topmost, full-screen for a
// popup over the whole screen). Override-redirect windows get the name,
// class and protocols only.
#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_errors_internal.h"

namespace {

// Before the window is mapped its _NET_WM_STATE is a property the client
// writes in full, from the window's own record, so a window recreated for a
// pixel format keeps every state it had.
void writeWmStateProperty(XConnection& x, const PlatformWindow& w)
{
    if (connectionLost())
        return;
    Atom states[2];
    int count = 0;
    if (w.topmost)
        states[count++] = x.netWmStateAbove;
    if (wantsFullscreen(x, w))
        states[count++] = x.netWmStateFullscreen;
    XChangeProperty(x.display, w.xWindow, x.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), count);
}

// Whether the window's property, a list of atoms, holds the atom (false for
// a window that is gone). The list is read up to `longest` atoms.
bool atomListHolds(XConnection& x, Window window, Atom property, Atom atom, long longest)
{
    if (connectionLost())
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    XErrorTrap trap(x.display);
    const int status = XGetWindowProperty(x.display, window, property, 0, longest, False, XA_ATOM,
                                          &type, &format, &count, &remaining, &data);
    bool found = false;
    if (status == Success && type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    if (data != nullptr)
        XFree(data);
    return found && !trap.failed();
}

// Whether the running window manager lists the atom in _NET_SUPPORTED.
bool managerSupports(XConnection& x, Atom atom)
{
    if (connectionLost())
        return false;
    constexpr long kLongestSupportedList = 4096;
    return atomListHolds(x, x.root, XInternAtom(x.display, "_NET_SUPPORTED", False), atom,
                         kLongestSupportedList);
}

// The monitors that bound all of them, by their Xinerama indices (how window
// managers count monitors), and the rectangle they bound.
struct MonitorSpan {
    long indices[4] = {};  // the topmost, bottommost, leftmost and rightmost
    int left = 0, top = 0, right = 0, bottom = 0;
};

// False unless there are at least two monitors.
bool boundingMonitors(Display* display, MonitorSpan& span)
{
    if (connectionLost())
        return false;
    int eventBase = 0, errorBase = 0, count = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display))
        return false;
    XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
    if (screens == nullptr)
        return false;
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int i = 1; i < count; ++i) {
        const XineramaScreenInfo& s = screens[i];
        if (s.y_org < screens[top].y_org)
            top = i;
        if (s.y_org + s.height > screens[bottom].y_org + screens[bottom].height)
            bottom = i;
        if (s.x_org < screens[left].x_org)
            left = i;
        if (s.x_org + s.width > screens[right].x_org + screens[right].width)
            right = i;
    }
    span.indices[0] = top;
    span.indices[1] = bottom;
    span.indices[2] = left;
    span.indices[3] = right;
    span.top = screens[top].y_org;
    span.bottom = screens[bottom].y_org + screens[bottom].height;
    span.left = screens[left].x_org;
    span.right = screens[right].x_org + screens[right].width;
    XFree(screens);
    return count >= 2;
}

// What the window manager does with a request shows only in the properties
// and the frame it changes, and no event of the saver's own says when: so
// they are looked at until the condition holds, for at most a time far
// beyond what a busy manager takes. True when it held in time.
using ManagerClock = std::chrono::steady_clock;
template <typename Condition>
bool pollManager(Condition condition)
{
    constexpr auto kAnswerTime = std::chrono::seconds(5);
    constexpr auto kPollPeriod = std::chrono::milliseconds(10);
    const ManagerClock::time_point deadline = ManagerClock::now() + kAnswerTime;
    while (!condition()) {
        if (ManagerClock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollPeriod);
    }
    return true;
}

Atom fullscreenMonitorsAtom(XConnection& x)
{
    if (connectionLost())
        return None;
    return XInternAtom(x.display, "_NET_WM_FULLSCREEN_MONITORS", False);
}

// The monitors the window's _NET_WM_FULLSCREEN_MONITORS names, which the
// manager writes once it has taken a request; false while it has none.
bool fullscreenMonitorsOf(XConnection& x, Window window, long indices[4])
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    XErrorTrap trap(x.display);
    const int status = XGetWindowProperty(x.display, window, fullscreenMonitorsAtom(x), 0, 4, False,
                                          XA_CARDINAL, &type, &format, &count, &remaining, &data);
    const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 4 &&
                       data != nullptr;
    if (found)
        std::copy_n(reinterpret_cast<const long*>(data), 4, indices);
    if (data != nullptr)
        XFree(data);
    return found && !trap.failed();
}

// Whether the X window, wherever the manager's frame puts it, lies over the
// whole rectangle.
bool windowOver(XConnection& x, Window window, const MonitorSpan& span)
{
    XErrorTrap trap(x.display);
    XWindowAttributes attributes = {};
    int left = 0, top = 0;
    Window child = 0;
    if (!XGetWindowAttributes(x.display, window, &attributes) ||
        !XTranslateCoordinates(x.display, window, x.root, 0, 0, &left, &top, &child))
        return false;
    return !trap.failed() && left <= span.left && top <= span.top &&
           left + attributes.width >= span.right && top + attributes.height >= span.bottom;
}

}  // namespace

bool fullscreenKeptToOneMonitor(XConnection& x)
{
    MonitorSpan span;
    return boundingMonitors(x.display, span) &&
           (x.fullscreenMonitorsIgnored || !managerSupports(x, fullscreenMonitorsAtom(x)));
}

bool spanAllMonitors(XConnection& x, const PlatformWindow& w)
{
    if (connectionLost())
        return false;
    if (!w.managed || !w.visible)
        return false;
    const Atom fullscreenMonitors = fullscreenMonitorsAtom(x);
    MonitorSpan span;
    if (!boundingMonitors(x.display, span) || !managerSupports(x, fullscreenMonitors))
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.xWindow;
    event.xclient.message_type = fullscreenMonitors;
    event.xclient.format = 32;
    for (int i = 0; i < 4; ++i)
        event.xclient.data.l[i] = span.indices[i];
    event.xclient.data.l[4] = 1;  // from a normal application
    XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    return true;
}

// A manager takes the two requests in the order they were sent, the monitors
// first: so once the window's state says full-screen, a manager that took
// the monitors has written them too (a short grace covers one that writes
// the state before it reads the next request).
bool managerSpannedAllMonitors(XConnection& x, const PlatformWindow& w)
{
    MonitorSpan span;
    if (!boundingMonitors(x.display, span))
        return true;
    constexpr auto kMonitorsAfterState = std::chrono::milliseconds(250);
    bool spanned = false;
    bool stateSeen = false;
    ManagerClock::time_point stateSeenAt;
    pollManager([&] {
        long held[4] = {};
        const bool named = fullscreenMonitorsOf(x, w.xWindow, held);
        spanned = named && std::equal(held, held + 4, span.indices) && windowOver(x, w.xWindow, span);
        if (spanned)
            return true;
        if (!named && !stateSeen && hasWmState(x, w.xWindow, x.netWmStateFullscreen)) {
            stateSeen = true;
            stateSeenAt = ManagerClock::now();
        }
        return stateSeen && ManagerClock::now() - stateSeenAt >= kMonitorsAfterState;
    });
    return spanned;
}

bool waitForWmState(XConnection& x, const PlatformWindow& w, Atom state, bool on)
{
    return pollManager([&] { return hasWmState(x, w.xWindow, state) == on; });
}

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
// size. A manager that would keep a full-screen window to one of several
// monitors is left to place it as asked instead: a plain window over the
// whole screen, "above" the others when topmost.
bool wantsFullscreen(XConnection& x, const PlatformWindow& w)
{
    return w.managed && (w.style & WS_POPUP) && coversScreen(x, w) && !fullscreenKeptToOneMonitor(x);
}

// Before the window is mapped the property is written directly; afterwards
// the window manager is asked.
void setWmState(XConnection& x, const PlatformWindow& w, Atom state, bool on)
{
    if (connectionLost())
        return;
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
    if (connectionLost())
        return false;
    constexpr long kLongestStateList = 32;
    return atomListHolds(x, window, x.netWmState, state, kLongestStateList);
}

void describeToWindowManager(XConnection& x, const PlatformWindow& w)
{
    if (connectionLost())
        return;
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
