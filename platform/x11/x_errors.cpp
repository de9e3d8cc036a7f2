// Sections:
//   The dispatch
//   The kept window errors
//   Traps
#include "platform/x11/x_errors_internal.h"

#include <X11/extensions/Xext.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct ListenedConnection {
    Display* display;
    XErrorListener listener;
};

int (*xlibHandler)(Display*, XErrorEvent*) = nullptr;
std::vector<ListenedConnection> listened;
XErrorTrap* innermostTrap = nullptr;

bool lost = false;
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
int noteLostConnection(Display* display)
{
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

}  // namespace

void keepConnectionErrors(Display* display)
{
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
    XSync(display_, False);
    innermostTrap = this;
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    innermostTrap = outer_;
}

bool XErrorTrap::failed()
{
    XSync(display_, False);
    return errors_ != 0;
}
