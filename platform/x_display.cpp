#include "platform/x_display.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>

namespace {

XConnection connection;
int trappedErrors = 0;

int recordError(Display*, XErrorEvent*)
{
    ++trappedErrors;
    return 0;
}

}  // namespace

XConnection* xConnection()
{
    if (connection.display != nullptr)
        return &connection;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    connection.display = display;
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

bool windowManagerRunning(XConnection& x)
{
    // An EWMH window manager keeps a child window id in this root property
    // (and the same id on that child).
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    XErrorTrap trap(x.display);
    const int status = XGetWindowProperty(x.display, x.root, check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data);
    const bool present = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr)
        XFree(data);
    return present && !trap.failed();
}

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    XSync(display_, False);
    trappedErrors = 0;
    previous_ = XSetErrorHandler(recordError);
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool XErrorTrap::failed()
{
    XSync(display_, False);
    return trappedErrors != 0;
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
