// The platform layer's one connection to the X server, shared by windows,
// GL contexts, the screen metrics and the screen-saver flag. Internal to
// platform/: nothing outside this folder sees an X type.
#pragma once

#include <X11/Xlib.h>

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
};

// The connection, opened on first use from $DISPLAY; null when no display
// can be opened (a later call tries again).
XConnection* xConnection();
// The connection only if it is already open; never opens one.
XConnection* existingXConnection();

// From then on X errors never end the program: errors outside an
// XErrorTrap that name a window are kept for takeWindowError (others are
// reported on standard error), and a broken connection only sets
// connectionLost() instead of Xlib's exit. Done for the platform's own
// connection when it opens; for others (a dialog's) by their owner.
void keepConnectionErrors(Display* display);
// True once any connection of the process has broken.
bool connectionLost();
// True once for a window that a request failed on with BadWindow,
// BadDrawable or an extension's error (such as GLXBadDrawable) outside a
// trap: one destroyed behind the program's back.
bool takeWindowError(unsigned long xWindow);

// True when a window manager announces itself on the root window; decides
// between override-redirect windows and EWMH hints.
bool windowManagerRunning(XConnection& x);

// Catches the X errors of the requests made during its lifetime instead of
// letting Xlib end the process. failed() waits for the server's answer.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    bool failed();

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

// Waits up to timeoutMs for anything to read from the server, a termination
// signal or a broken connection; true when one came before the time ran out.
bool waitForXInput(Display* display, int timeoutMs);

// Waits up to timeoutMs for an event matching the predicate, leaving every
// other event queued. True when one arrived (it is stored in *event).
bool waitForXEvent(Display* display, XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                   XPointer argument, int timeoutMs);
