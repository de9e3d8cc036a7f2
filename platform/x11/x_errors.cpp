// Sections:
//   The dispatch
//   The kept window errors
//   Faults after a lost connection
//   Traps
#include "platform/x11/x_errors_internal.h"

#include <X11/extensions/Xext.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system.h"

namespace {

struct ListenedConnection {
    Display* display;
    XErrorListener listener;
};

int (*xlibHandler)(Display*, XErrorEvent*) = nullptr;
std::vector<ListenedConnection> listened;
XErrorTrap* innermostTrap = nullptr;

bool lost = false;

// The kept connections a fault is judged by (see "Faults after a lost
// connection"): only plain data, for the signal handler to read.
constexpr size_t kWatchedConnections = 4;
constexpr size_t kLostLineSize = 160;
struct WatchedConnection {
    const Display* display = nullptr;
    int descriptor = -1;
    char lostLine[kLostLineSize] = "";
};
WatchedConnection watched[kWatchedConnections];
std::vector<XID> failedWindows;
constexpr size_t kFailedWindowsKept = 64;

}  // namespace

// ---- The dispatch -------------------------------------------------------

int dispatchXError(Display* display, XErrorEvent* error)
{
    for (XErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ == display) {
            ++trap->errors_;
            return 0;
        }
    }
    for (const ListenedConnection& connection : listened) {
        if (connection.display == display) {
            connection.listener.take(connection.listener.owner, display, *error);
            return 0;
        }
    }
    return xlibHandler != nullptr ? xlibHandler(display, error) : 0;
}

namespace {

void installDispatch()
{
    const auto previous = XSetErrorHandler(dispatchXError);
    if (previous != dispatchXError)
        xlibHandler = previous;
}

}  // namespace

void listenToXErrors(Display* display, const XErrorListener& listener)
{
    installDispatch();
    for (ListenedConnection& connection : listened) {
        if (connection.display == display) {
            connection.listener = listener;
            return;
        }
    }
    listened.push_back({display, listener});
}

void stopListeningToXErrors(Display* display)
{
    // The display is closed already: its pointer is compared, never read.
    for (WatchedConnection& connection : watched) {
        if (connection.display == display) {
            connection.descriptor = -1;
            connection.display = nullptr;
        }
    }
    listened.erase(std::remove_if(listened.begin(), listened.end(),
                                  [&](const ListenedConnection& c) { return c.display == display; }),
                   listened.end());
}

// ---- The kept window errors ---------------------------------------------

namespace {

bool namesAWindow(const XErrorEvent& error)
{
    return error.error_code == BadWindow || error.error_code == BadDrawable ||
           (error.request_code >= 128 && error.error_code >= 128);  // an extension's
}

// Outside a trap an error never ends the program (Xlib's default does):
// one naming a window is kept for the window layer, which takes such a
// window as destroyed by someone else (what such errors mean on a window
// of ours); any other is reported.
void keepError(void*, Display* display, const XErrorEvent& error)
{
    if (namesAWindow(error)) {
        if (std::find(failedWindows.begin(), failedWindows.end(), error.resourceid) ==
            failedWindows.end()) {
            // Ids that are none of the program's windows are never taken.
            if (failedWindows.size() >= kFailedWindowsKept)
                failedWindows.erase(failedWindows.begin());
            failedWindows.push_back(error.resourceid);
        }
        return;
    }
    char text[160] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d)\n", text, error.request_code,
                 error.minor_code);
    std::fflush(stderr);
}

// Xlib calls this when the connection breaks, then the exit handler below;
// both return, so Xlib ends nothing and every later call on the display
// does nothing. The loss is acted on by the message queue; what ended the
// program is said here, once.
thread_local OpeningWatch openingWatch;

int noteLostConnection(Display* display)
{
    if (openingWatch.broken != nullptr) {
        // Nothing is kept yet of a display still being opened, and Xlib
        // would end the program once this returns: the opening thread
        // stops here for good, and its owner hears of the failure.
        openingWatch.broken(openingWatch.context);
        for (;;)
            pause();
    }
    if (!lost) {
        std::fprintf(stderr, "morva: lost the connection to the X server %s\n", DisplayString(display));
        std::fflush(stderr);
    }
    lost = true;
    return 0;
}

void noteLostConnectionExit(Display* display, void*)
{
    noteLostConnection(display);
}

XextErrorHandler xextHandler = nullptr;

// Once the connection is gone, the GL driver's own calls on it (it asks for
// MIT-SHM while it still puts a frame out) would each add Xlib's "extension
// missing" line after the one that says what happened.
int quietOnceLost(Display* display, const char* extension, const char* reason)
{
    if (lost)
        return 0;
    if (xextHandler != nullptr)
        return xextHandler(display, extension, reason);
    std::fprintf(stderr, "Xlib:  extension \"%s\" %s on display \"%s\".\n", extension, reason,
                 DisplayString(display));
    return 0;
}

// ---- Faults after a lost connection -------------------------------------

// The GL driver makes requests of its own on the connection (its GLX set-up
// while visuals are described and contexts made, its frames), some straight
// through XCB, and goes on with them after the connection broke: it
// dereferences replies a broken connection no longer gives, and requests
// Xlib no longer has a buffer for (Xlib says so on standard error first). A fault while a kept connection is broken is that loss, not a fault
// of the program's: it ends the program as the loss does, with its line and
// exit code 1. Any other fault goes on to the handler that was there before
// (the default's core, a sanitizer's report).
// SIGABRT too: Xlib's own assertions fail on a connection broken under a
// request the driver was reading.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGABRT};
constexpr size_t kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
struct sigaction faultHandlerBefore[kFaultSignalCount];
bool faultsGuarded = false;

// Whether the server's end of the connection has gone: the socket says its
// peer hung up (even with bytes of the server's still unread before the
// end), or reads as closed or broken. Without waiting; safe in a signal
// handler.
bool peerGone(int descriptor)
{
    pollfd hangUp = {descriptor, POLLRDHUP, 0};
    if (poll(&hangUp, 1, 0) > 0 && (hangUp.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
        return true;
    char byte = 0;
    const ssize_t got = recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void faultAfterLoss(int signal, siginfo_t*, void*)
{
    for (const WatchedConnection& connection : watched) {
        if (connection.descriptor < 0 || !peerGone(connection.descriptor))
            continue;
        if (!lost)
            [[maybe_unused]] const ssize_t written =
                write(STDERR_FILENO, connection.lostLine, std::strlen(connection.lostLine));
        immediateEnd()(1);
    }
    // Not the loss: the fault happens again at once, under the handler
    // that was there before.
    for (size_t i = 0; i < kFaultSignalCount; ++i)
        if (kFaultSignals[i] == signal)
            sigaction(signal, &faultHandlerBefore[i], nullptr);
}

void guardFaults(Display* display)
{
    for (WatchedConnection& connection : watched) {
        if (connection.display != nullptr && connection.display != display)
            continue;
        connection.descriptor = -1;  // the handler reads no half-written line
        std::snprintf(connection.lostLine, sizeof connection.lostLine,
                      "morva: lost the connection to the X server %s\n", DisplayString(display));
        connection.display = display;
        connection.descriptor = ConnectionNumber(display);
        break;
    }
    if (faultsGuarded || immediateEnd() == nullptr)
        return;
    faultsGuarded = true;
    for (size_t i = 0; i < kFaultSignalCount; ++i) {
        struct sigaction guard = {};
        guard.sa_sigaction = faultAfterLoss;
        guard.sa_flags = SA_SIGINFO;
        sigemptyset(&guard.sa_mask);
        sigaction(kFaultSignals[i], &guard, &faultHandlerBefore[i]);
    }
}

}  // namespace

void watchOpeningOnThisThread(const OpeningWatch& watch)
{
    openingWatch = watch;
    XSetIOErrorHandler(noteLostConnection);
}

void keepConnectionErrors(Display* display)
{
    guardFaults(display);
    XErrorListener kept;
    kept.take = keepError;
    listenToXErrors(display, kept);
    XSetIOErrorHandler(noteLostConnection);
    XSetIOErrorExitHandler(display, noteLostConnectionExit, nullptr);
    const XextErrorHandler previous = XSetExtensionErrorHandler(quietOnceLost);
    if (previous != quietOnceLost)
        xextHandler = previous;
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

// ---- Traps --------------------------------------------------------------

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(innermostTrap)
{
    installDispatch();
    // Errors of earlier requests are not this trap's.
    if (!connectionLost())
        XSync(display_, False);
    innermostTrap = this;
}

XErrorTrap::~XErrorTrap()
{
    if (!connectionLost())
        XSync(display_, False);
    innermostTrap = outer_;
}

bool XErrorTrap::failed()
{
    if (!connectionLost())
        XSync(display_, False);
    // On a lost connection every request failed.
    return errors_ != 0 || connectionLost();
}
