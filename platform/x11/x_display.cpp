// Sections:
//   Opening a display and the shared connection
//   The window manager
//   Waiting
#include "platform/x11/x_display_internal.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "platform/x11/termination_internal.h"
#include "platform/x11/x_errors_internal.h"

namespace {

XConnection connection;

bool namesADisplay(const char* name)
{
    return name != nullptr && name[0] != '\0';
}

Bool isMapNotify(Display*, XEvent* event, XPointer window)
{
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window);
}

}  // namespace

// ---- Opening a display and the shared connection ------------------------

Display* openXDisplay(const char* name)
{
    return XOpenDisplay(namesADisplay(name) ? name : nullptr);
}

const char* xDisplayName(const char* name)
{
    return XDisplayName(namesADisplay(name) ? name : nullptr);
}

void closeXDisplay(Display* display)
{
    XCloseDisplay(display);
    stopListeningToXErrors(display);
}

XConnection* xConnection()
{
    if (connection.display != nullptr)
        return &connection;
    Display* display = openXDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    connection.display = display;
    keepConnectionErrors(display);
    connection.screen = DefaultScreen(display);
    connection.root = RootWindow(display, connection.screen);
    connection.wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    connection.wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    connection.netWmState = XInternAtom(display, "_NET_WM_STATE", False);
    connection.netWmStateAbove = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    connection.netWmStateFullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    connection.netActiveWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    connection.motifWmHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    return &connection;
}

XConnection* existingXConnection()
{
    return connection.display != nullptr ? &connection : nullptr;
}

// ---- The window manager -------------------------------------------------

bool windowManagerRunning(Display* display, Window root)
{
    // An EWMH window manager keeps a child window id in this root property
    // (and the same id on that child).
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    XErrorTrap trap(display);
    const int status = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data);
    const bool present = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree(data);
    return present && !trap.failed();
}

// ---- Waiting ------------------------------------------------------------

bool mapAndWait(Display* display, Window window, int timeoutMs)
{
    XMapRaised(display, window);
    XEvent event;
    return waitForXEvent(display, &event, isMapNotify, reinterpret_cast<XPointer>(&window),
                         timeoutMs);
}

bool waitForXEvent(Display* display, XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                   XPointer argument, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    XFlush(display);
    for (;;) {
        if (XCheckIfEvent(display, event, predicate, argument))
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left));
        // Read what arrived into Xlib's queue so the next check sees it.
        XEventsQueued(display, QueuedAfterReading);
    }
}

bool waitForXInput(Display* display, int timeoutMs)
{
    XFlush(display);
    if (XEventsQueued(display, QueuedAlready) > 0 || connectionLost())
        return true;
    pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0},
                             {terminationWakeDescriptor(), POLLIN, 0}};
    const nfds_t count = descriptors[1].fd >= 0 ? 2 : 1;
    const int ready = poll(descriptors, count, std::max(0, timeoutMs));
    if (ready > 0 && (descriptors[0].revents & (POLLIN | POLLHUP | POLLERR)))
        XEventsQueued(display, QueuedAfterReading);
    return ready != 0;
}
