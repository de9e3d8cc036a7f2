// Drawing into a window that a host program hands over: the xscreensaver
// conventions of a screen-saver module. The window is the root window (or
// the virtual root a desktop puts over it), a window named by its X id, or
// one of our own for trying the module by hand. A GLX context is made on the
// window's own visual, its size is followed through ConfigureNotify, and its
// destruction is noticed, whether as an event or as the X errors that
// drawing into a vanished window brings.
//
// A host's window (the root, or one named by its id) is made on a visual of
// the host's choosing, whose swaps rarely keep the back buffer. Where that
// matters and the GL has a twin of that visual that swaps by copy, GL draws
// instead into a child window of ours on the twin, laid over all of the
// host's window and following its size: the host still sees its own window
// filled, input still reaches it (the child takes none), and the child goes
// with our connection however the module ends.
//
// Nothing here ever waits for an event: the module draws as fast as its
// swaps allow and reads what the server has sent in between.
// (The X11 backend's alone: its programs, the module, the preview and the
// tests, are not part of a Windows build.)
#pragma once

#include <cstdint>

enum class HostTarget {
    OwnWindow,    // a mapped, resizable top-level window of our own
    RootWindow,   // the virtual root when a desktop announces one, else the root
    GivenWindow,  // the window whose X id the host gave
};

// A window's size and place as X users write it ("640x480+10-20"): a
// negative offset counts from the right or bottom edge of the screen.
struct HostGeometry {
    bool hasSize = false;
    int width = 0, height = 0;
    bool hasPosition = false;
    int x = 0, y = 0;
    bool fromRight = false, fromBottom = false;
};

// False for text that is no X geometry, or gives a size of 0.
bool parseHostGeometry(const char* text, HostGeometry& geometry);

struct HostWindowRequest {
    HostTarget target = HostTarget::OwnWindow;
    uint64_t windowId = 0;           // GivenWindow only
    const char* displayName = "";    // empty: $DISPLAY
    int width = 800;                 // OwnWindow only: the first client size,
    int height = 600;                // unless the geometry gives one
    HostGeometry geometry;           // OwnWindow only
    const char* title = "";          // OwnWindow only
    const char* className = "";      // OwnWindow only: WM_CLASS, with "morva" as its name
    // OwnWindow only: an InputOnly window, which takes input but shows
    // nothing, as a careless or hostile host might hand over.
    bool inputOnly = false;
    // OwnWindow only: the screen's default visual instead of the chosen GL
    // visual, as a host that takes what the screen offers makes its window.
    bool screenVisual = false;
    bool synchronous = false;        // the connection made synchronous (XSynchronize)
    // RootWindow, GivenWindow: draw in a child window that keeps the back
    // buffer across swaps where the host's window does not and the GL has a
    // visual for one.
    bool keepBackBuffer = false;
};

struct HostWindowSize {
    int width = 0;
    int height = 0;
};

inline bool operator==(const HostWindowSize& a, const HostWindowSize& b)
{
    return a.width == b.width && a.height == b.height;
}
inline bool operator!=(const HostWindowSize& a, const HostWindowSize& b) { return !(a == b); }

struct HostWindow;  // opaque: the display connection, the window and its GLX context

// Opens the display (named, or $DISPLAY), finds or creates the window and starts following its size
// and lifetime. No GL yet. Null (and one line on standard error saying why)
// when there is no display or no such window, or a given window is
// InputOnly and so can never be drawn in.
HostWindow* openHostWindow(const HostWindowRequest& request);

// Makes a GLX context on the window's visual and makes it current, first
// laying the keeping child over a host's window where the request asked for
// one and one can be made. A visual without double buffering is drawn in its
// front buffer. False (and a line
// on standard error) when the visual has no RGBA GL support or GLX refuses,
// also when the server answers the binding with an X error.
bool attachGlContext(HostWindow* window);

// Once the context is current and nothing is drawn yet: whether the GL keeps
// the back buffer across a swap on this window (its visual swaps by copy, or
// the buffer age is 1 after a swap of black). A front-buffer window is never
// counted as keeping it: what the server does with exposures is not ours.
bool hostWindowKeepsBackBuffer(HostWindow* window);

// The window's X id, as a host or a test names it.
uint64_t hostWindowId(const HostWindow* window);
// The X id of the window GL draws into: the keeping child where there is
// one, else the window itself.
uint64_t hostDrawableId(const HostWindow* window);

// The client size as last reported by the server.
HostWindowSize hostWindowSize(const HostWindow* window);

// Reads every event already received, without waiting, and updates the
// size. False once the window is gone: destroyed, or (our own window) closed
// through the window manager.
bool pumpHostWindow(HostWindow* window);

// Waits up to timeoutMs for anything from the server on the window's
// connection (its destruction, a resize) or a signal; true when one came
// before the time ran out.
bool waitForHostWindowEvents(HostWindow* window, int timeoutMs);

// Shows the frame just drawn: a buffer swap, or a flush on a single-buffered
// visual. False once the window is gone.
bool presentHostFrame(HostWindow* window);

// Releases the GL context, destroys the window if it is our own (a host's
// window is left as it is) and closes the display.
void closeHostWindow(HostWindow* window);
