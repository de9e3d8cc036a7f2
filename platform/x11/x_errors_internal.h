// The one way X errors are handled in this process. Xlib has a single,
// process-wide error handler whose default ends the program; this layer
// installs its own once and decides for each error by the connection it
// came on:
//   - inside an XErrorTrap on that connection, the trap counts it;
//   - on a connection with a listener, the listener takes it;
//   - on any other connection, Xlib's own handler has it (and ends the
//     program, as it would without this layer).
// There are two listeners: the kept window errors of keepConnectionErrors
// (the saver's connection, a message box's), and the host window's own,
// which says each kind of error once. Internal to platform/.
#pragma once

#include <X11/Xlib.h>

// What becomes of an error outside a trap on one connection.
struct XErrorListener {
    void (*take)(void* owner, Display* display, const XErrorEvent& error) = nullptr;
    void* owner = nullptr;
};

// From then on the connection's errors outside a trap go to the listener.
// Another call for the same connection replaces it.
void listenToXErrors(Display* display, const XErrorListener& listener);
// Back to Xlib's handler for that connection; called once it is closed.
void stopListeningToXErrors(Display* display);

// From then on X errors never end the program: errors outside an
// XErrorTrap that name a window are kept for takeWindowError (others are
// reported on standard error), and a broken connection only sets
// connectionLost() instead of Xlib's exit. A fault (SIGSEGV, SIGBUS,
// SIGABRT) while such a connection's socket reads as closed is that loss
// too: its line, then the program's immediate end (system.h) with exit
// code 1; any other fault goes to the handler that was there before. Done
// for the platform's own connection when it opens; for others (a dialog's)
// by their owner.
void keepConnectionErrors(Display* display);
// True once any connection that keeps its errors has broken.
bool connectionLost();

// For the thread that opens a display (x_display.cpp): from then on, a
// connection that breaks on this thread (while XOpenDisplay still talks to
// the server, whose default would end the program) calls broken(context)
// and parks the thread for good. An empty watch ends the watching.
struct OpeningWatch {
    void (*broken)(void* context) = nullptr;
    void* context = nullptr;
};
void watchOpeningOnThisThread(const OpeningWatch& watch);
// True once for a window that a request failed on with BadWindow,
// BadDrawable or an extension's error (such as GLXBadDrawable) outside a
// trap: one destroyed behind the program's back.
bool takeWindowError(unsigned long xWindow);

// Catches the X errors of the requests made on the connection during its
// lifetime. failed() waits for the server's answer; on a lost connection it
// is true (and asks nothing). Traps nest; the innermost one on a connection
// counts. Code that makes several requests in a trap asks connectionLost()
// after the first that waits for the server (the trap itself does), and
// makes no more once it is.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    bool failed();

private:
    friend int dispatchXError(Display* display, XErrorEvent* error);
    Display* display_;
    XErrorTrap* outer_;
    int errors_ = 0;
};
