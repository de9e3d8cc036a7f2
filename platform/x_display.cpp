#include "platform/x_display.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/termination.h"

namespace {

XConnection connection;
int trappedErrors = 0;
bool lost = false;
std::vector<XID> failedWindows;
constexpr size_t kFailedWindowsKept = 64;

int recordError(Display*, XErrorEvent*)
{
    ++trappedErrors;
    return 0;
}

bool namesAWindow(const XErrorEvent& error)
{
    return error.error_code == BadWindow || error.error_code == BadDrawable ||
           (error.request_code >= 128 && error.error_code >= 128);  // an extension's
}

// Outside a trap an error never ends the program (Xlib's default does):
// one naming a window is kept for the window layer, which takes such a
// window as destroyed by someone else (what such errors mean on a window
// of ours); any other is reported.
int keepError(Display* display, XErrorEvent* error)
{
    if (namesAWindow(*error)) {
        if (std::find(failedWindows.begin(), failedWindows.end(), error->resourceid) ==
            failedWindows.end()) {
            // Ids that are none of the program's windows are never taken.
            if (failedWindows.size() >= kFailedWindowsKept)
                failedWindows.erase(failedWindows.begin());
            failedWindows.push_back(error->resourceid);
        }
        return 0;
    }
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d)\n", text, error->request_code,
                 error->minor_code);
    std::fflush(stderr);
    return 0;
}

// Xlib calls this when the connection breaks, then the exit handler below;
// both return, so Xlib ends nothing and every later call on the display
// does nothing. The loss is acted on by the message queue.
int noteLostConnection(Display*)
{
    lost = true;
    return 0;
}

void noteLostConnectionExit(Display*, void*)
{
    lost = true;
}

}  // namespace

void keepConnectionErrors(Display* display)
{
    XSetErrorHandler(keepError);
    XSetIOErrorHandler(noteLostConnection);
    XSetIOErrorExitHandler(display, noteLostConnectionExit, nullptr);
}

bool connectionLost()
{
    return lost;
}

bool takeWindowError(unsigned long xWindow)
{
    const auto found = std::find(failedWindows.begin(), failedWindows.end(), xWindow);
    if (found == failedWindows.end())
        return false;
    failedWindows.erase(found);
    return true;
}

XConnection* xConnection()
{
    if (connection.display != nullptr)
        return &connection;
    Display* display = XOpenDisplay(nullptr);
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
        // With 100 ms given, an unrelated event after 30 ms wakes poll and stays queued, and the
        // next round waits the remaining 70. A timeout of 0 still gets one check.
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
    if (XEventsQueued(display, QueuedAlready) > 0 || lost)
        return true;
    pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0},
                             {terminationWakeDescriptor(), POLLIN, 0}};
    const nfds_t count = descriptors[1].fd >= 0 ? 2 : 1;
    const int ready = poll(descriptors, count, std::max(0, timeoutMs));
    if (ready > 0 && (descriptors[0].revents & (POLLIN | POLLHUP | POLLERR)))
        XEventsQueued(display, QueuedAfterReading);
    return ready != 0;
}
