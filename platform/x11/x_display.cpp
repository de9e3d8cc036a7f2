// Sections:
//   Opening a display and the shared connection
//   The window manager
//   Waiting
#include "platform/x11/x_display_internal.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/worker_thread.h"
#include "platform/system.h"
#include "platform/x11/x_errors_internal.h"

namespace {

XConnection connection;

bool namesADisplay(const char* name)
{
    return name != nullptr && name[0] != '\0';
}

// The window's MapNotify, or its DestroyNotify: a window destroyed before
// it was mapped is never mapped.
Bool isMapOrDestroyNotify(Display*, XEvent* event, XPointer window)
{
    const Window w = *reinterpret_cast<Window*>(window);
    return (event->type == MapNotify && event->xmap.window == w) ||
           (event->type == DestroyNotify && event->xdestroywindow.window == w);
}

}  // namespace

// ---- Opening a display and the shared connection ------------------------

namespace {

// One opening on its helper thread. Shared with the thread, which may
// outlive the wait for it (a server that never answers keeps it in Xlib's
// read for good); the last of the two to let go closes the pipe.
struct PendingOpening {
    std::string name;
    std::mutex handOver;  // display, finished and abandoned change under it
    Display* display = nullptr;
    bool finished = false;
    bool abandoned = false;  // the waiting thread went on without it
    std::atomic<bool> brokenWhileOpening{false};  // the thread is parked for good
    int finishedPipe[2] = {-1, -1};  // the thread writes a byte once XOpenDisplay returned
    ~PendingOpening()
    {
        for (const int end : finishedPipe)
            if (end >= 0)
                close(end);
    }
};

// What tools such as top and perf show for the thread that opens a display.
constexpr char kOpeningThreadName[] = "morva-x-open";

// How long an opening cut short by a termination signal is still waited
// for before it is left to its thread.
constexpr int kAbandonGraceMs = 200;

// Displays given up on: another opening of one of them (a message box's)
// fails at once instead of waiting out the time again.
std::vector<std::string> muteDisplays;

void sayFinished(const PendingOpening& pending)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pending.finishedPipe[1], &byte, 1);
}

void brokenWhileOpening(void* context)
{
    auto& pending = *static_cast<PendingOpening*>(context);
    pending.brokenWhileOpening = true;
    sayFinished(pending);
}

void openOnHelperThread(const std::shared_ptr<PendingOpening>& pending)
{
    OpeningWatch watch;
    watch.broken = brokenWhileOpening;
    watch.context = pending.get();
    watchOpeningOnThisThread(watch);
    Display* display = XOpenDisplay(pending->name.empty() ? nullptr : pending->name.c_str());
    watchOpeningOnThisThread(OpeningWatch());
    std::unique_lock<std::mutex> lock(pending->handOver);
    if (pending->abandoned) {
        // Nobody takes it: closed here, so nothing of it is left behind.
        lock.unlock();
        if (display != nullptr)
            XCloseDisplay(display);
        return;
    }
    pending->display = display;
    pending->finished = true;
    lock.unlock();
    sayFinished(*pending);
}

// The waiting thread goes on without the opening: a display it finished
// meanwhile is closed here, one still opening by the helper thread itself.
void abandonOpening(std::thread& helper, PendingOpening& pending)
{
    std::unique_lock<std::mutex> lock(pending.handOver);
    pending.abandoned = true;
    const bool finished = pending.finished;
    lock.unlock();
    if (finished) {
        helper.join();
        if (pending.display != nullptr)
            XCloseDisplay(pending.display);
    } else {
        helper.detach();
    }
}

// Waits for the opening to finish, for a termination signal or for the
// time to run out, whichever comes first.
XOpening awaitOpening(const PendingOpening& pending, int timeoutMs, bool signalsEndIt = true)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (signalsEndIt && terminationPending())
            return XOpening::Interrupted;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return XOpening::Mute;
        pollfd descriptors[2] = {{pending.finishedPipe[0], POLLIN, 0},
                                 {signalsEndIt ? terminationWakeDescriptor() : -1, POLLIN, 0}};
        if (poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, static_cast<int>(left)) > 0 &&
            (descriptors[0].revents & POLLIN))
            return XOpening::Opened;
    }
}

}  // namespace

Display* openXDisplay(const char* name, XOpening* outcome)
{
    XOpening ignored;
    XOpening& result = outcome != nullptr ? *outcome : ignored;
    const std::string shownName = xDisplayName(name);
    if (std::find(muteDisplays.begin(), muteDisplays.end(), shownName) != muteDisplays.end()) {
        result = XOpening::Mute;
        return nullptr;
    }
    // XOpenDisplay waits without end for a server that takes the connection
    // and never answers, and no signal cuts that wait short; so it runs on a
    // thread of its own, and this thread waits for it, or gives up.
    auto pending = std::make_shared<PendingOpening>();
    pending->name = namesADisplay(name) ? name : "";
    if (pipe2(pending->finishedPipe, O_CLOEXEC) != 0) {
        Display* display = XOpenDisplay(namesADisplay(name) ? name : nullptr);
        result = display != nullptr ? XOpening::Opened : XOpening::Absent;
        return display;
    }
    std::thread helper = startWorkerThread(kOpeningThreadName, [pending] { openOnHelperThread(pending); });
    result = awaitOpening(*pending, kAnswerTimeoutMs);
    if (result == XOpening::Interrupted) {
        // A live server answers in a moment: waited for a little, so that
        // its connection is closed in order rather than left behind.
        awaitOpening(*pending, kAbandonGraceMs, false);
    }
    if (result != XOpening::Opened) {
        abandonOpening(helper, *pending);
        if (result == XOpening::Mute)
            muteDisplays.push_back(shownName);
        return nullptr;
    }
    if (pending->brokenWhileOpening) {
        helper.detach();  // parked for good
        result = XOpening::Absent;
        return nullptr;
    }
    helper.join();
    if (pending->display == nullptr)
        result = XOpening::Absent;
    return pending->display;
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

XConnection* xConnection(XOpening* outcome)
{
    // Once the connection is lost nothing more is asked of the server: Xlib
    // still takes requests on a broken display, and some of them then write
    // through buffers it has already let go.
    if (connectionLost())
        return nullptr;
    if (outcome != nullptr)
        *outcome = XOpening::Opened;
    if (connection.display != nullptr)
        return &connection;
    Display* display = openXDisplay(nullptr, outcome);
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
    return connection.display != nullptr && !connectionLost() ? &connection : nullptr;
}

// ---- The window manager -------------------------------------------------

bool windowManagerRunning(Display* display, Window root)
{
    if (connectionLost())
        return false;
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
    if (!waitForXEvent(display, &event, isMapOrDestroyNotify, reinterpret_cast<XPointer>(&window),
                       timeoutMs))
        return false;
    if (event.type == MapNotify)
        return true;
    XPutBackEvent(display, &event);  // for the event pump, which ends the window
    return false;
}

bool waitForXEvent(Display* display, XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                   XPointer argument, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    XFlush(display);
    for (;;) {
        if (connectionLost())
            return false;
        if (XCheckIfEvent(display, event, predicate, argument))
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A request to end cuts the wait short: the caller goes on as if
        // the time had run out, and the program ends soon after.
        if (left <= 0 || terminationPending())
            return false;
        pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0},
                                 {terminationWakeDescriptor(), POLLIN, 0}};
        poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, static_cast<int>(left));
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
