// The X helpers every window of this folder is made with: opening a
// display, the platform layer's one shared connection (for the saver's
// windows, GL contexts, the screen metrics and the screen-saver flag),
// whether a window manager runs, mapping a window and waiting for it, and
// waiting for input. Other connections (a message box's, the host window's,
// the GL test window's) are opened the same way and are their owners' own.
// Internal to platform/: nothing outside this folder sees an X type.
#pragma once

#include <X11/Xlib.h>

// How long to wait for the server (and a window manager) to map a window
// before going on anyway.
constexpr int kMapTimeoutMs = 3000;

// How long a display is given to answer a new connection: one that takes
// connections and never answers (a hung server, a stray listener on its
// socket) is given up after this.
constexpr int kAnswerTimeoutMs = 5000;

// How an opening ended.
enum class XOpening {
    Opened,
    Absent,       // no server, or it refused the connection
    Mute,         // it took the connection and did not answer in time
    Interrupted,  // a termination signal came first
};

// Opens the named display, or $DISPLAY when the name is null or empty. Null
// when it cannot be opened, with *outcome (when given) saying why; a display
// that was once Mute is Mute at once from then on. Errors on it are Xlib's
// until its owner says otherwise (x_errors_internal.h).
Display* openXDisplay(const char* name, XOpening* outcome = nullptr);
// The name openXDisplay uses for that name, as messages show it.
const char* xDisplayName(const char* name);
// Closes a display openXDisplay opened, with its error listener if it had
// one (the errors that closing brings back still reach it).
void closeXDisplay(Display* display);

struct XConnection {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom netWmState = 0;
    Atom netWmStateAbove = 0;
    Atom netWmStateFullscreen = 0;
    Atom netActiveWindow = 0;
    Atom motifWmHints = 0;
    bool followsMonitors = false;  // the root's changes are selected (monitors.cpp)
    int randrEventBase = -1;       // RandR's first event number; -1 without RandR
    // The window manager lists _NET_WM_FULLSCREEN_MONITORS but was seen to
    // ignore it (window_hints.cpp), so it keeps full-screen windows to one
    // monitor as a manager that lists nothing would.
    bool fullscreenMonitorsIgnored = false;
};

// The shared connection, opened on first use from $DISPLAY with its errors
// kept (keepConnectionErrors); null when no display can be opened (a later
// call tries again), and for good once a connection was lost: every caller
// then does nothing and reports failure, as when no display was open.
// *outcome, when given, says how the opening went.
XConnection* xConnection(XOpening* outcome = nullptr);
// The connection only if it is already open and not lost; never opens one.
XConnection* existingXConnection();

// True when a window manager announces itself on the root window; decides
// between override-redirect windows and EWMH hints.
bool windowManagerRunning(Display* display, Window root);

// Maps and raises the window, then waits up to timeoutMs for the server
// (and a window manager) to have mapped it: drawing into or focusing an
// unviewable window fails. Other events stay queued, and so does the
// window's DestroyNotify, which ends the wait. True when it was mapped in
// time. The window must select StructureNotifyMask.
bool mapAndWait(Display* display, Window window, int timeoutMs = kMapTimeoutMs);

// Waits up to timeoutMs for anything to read from the server, a termination
// signal or a broken connection; true when one came before the time ran out.
bool waitForXInput(Display* display, int timeoutMs);

// Waits up to timeoutMs for an event matching the predicate, leaving every
// other event queued. True when one arrived (it is stored in *event); a
// termination signal or a lost connection ends the wait early, with false.
bool waitForXEvent(Display* display, XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                   XPointer argument, int timeoutMs);
