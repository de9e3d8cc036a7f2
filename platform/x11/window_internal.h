// The records behind window handles and device contexts, and what the
// window files of this folder share with each other and with the
// message-queue and GL-context code. Internal: it exposes X types.
//
// The window layer is one file per concern:
//   window_classes.cpp    the class registry
//   window_creation.cpp   the open windows: creating, showing, destroying
//   window_hints.cpp      what the window manager is told (ICCCM, EWMH, Motif)
//   window_focus.cpp      activation, the focus, keeping it while covering
//   window_input.cpp      X events read and turned into messages
//   window_placement.cpp  position, size and stacking
//   window_metrics.cpp    device contexts, their capabilities, screen metrics
//   window_cursor.cpp     the cursor's display count and position
//   monitors.cpp          the monitors, and the notice that they changed
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/system.h"
#include "platform/x11/x_display_internal.h"

struct DeviceContext {
    PlatformWindow* window = nullptr;  // null: the whole screen
};

struct PlatformWindow {
    std::string className;
    WindowProcedure procedure = nullptr;
    std::string title;
    uint32_t style = 0;
    uint32_t extendedStyle = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;

    Window xWindow = 0;
    Colormap colormap = 0;
    XVisualInfo visual = {};
    int pixelFormat = 0;  // 0 until setPixelFormat

    bool managed = false;    // placed by a window manager (else override-redirect)
    bool visible = false;    // shown by showWindow
    bool shownOnce = false;
    bool minimised = false;  // unmapped by the window manager while visible
    bool topmost = false;
    // Another client destroyed the X window (or a request on it failed as
    // on a destroyed one). Never set by the layer's own recreation of it.
    bool destroyedElsewhere = false;
    DeviceContext ownContext;
};

// ---- The open windows (window_creation.cpp) -----------------------------

// Every window created and not yet destroyed, oldest first.
const std::vector<PlatformWindow*>& openWindows();
// The window whose X window this is, or null.
PlatformWindow* windowForXWindow(Window xWindow);
// Sends WM_CLOSE to every window, as a session end would.
void closeAllWindows();
// After the display connection broke: every window's X resources are gone
// with it, and nothing more is asked of them.
void forgetXWindows();
// Recreates the (unmapped or mapped) X window with another visual; used when
// a pixel format is set. False, with the window marked destroyedElsewhere,
// when another client had destroyed the old one already: the window it
// would make would be one the user never saw go.
bool recreateXWindow(PlatformWindow& window, const XVisualInfo& visual);

inline void sendSize(PlatformWindow* window, WParam kind, int32_t width, int32_t height)
{
    sendMessage(window, WM_SIZE, kind, packLParam(width, height));
}

// ---- The class registry (window_classes.cpp) ----------------------------

struct WindowClassRecord {
    std::string name;
    ModuleHandle instance = nullptr;
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
};

// The registered class of that name, or null.
const WindowClassRecord* findWindowClass(const char* name);

// ---- The window manager's hints (window_hints.cpp) ----------------------

// Whether the window lies over the whole screen.
bool coversScreen(XConnection& x, const PlatformWindow& window);
// Whether a window manager should show the window full-screen.
bool wantsFullscreen(XConnection& x, const PlatformWindow& window);
// Adds or removes one _NET_WM_STATE atom (managed windows only).
void setWmState(XConnection& x, const PlatformWindow& window, Atom state, bool on);
// Whether there are several monitors and the manager cannot stretch a
// full-screen window over more than one.
bool fullscreenKeptToOneMonitor(XConnection& x);
// For a shown full-screen window with several monitors: asks the manager to
// stretch it over all of them (_NET_WM_FULLSCREEN_MONITORS), where it says
// it can, and says whether it asked; otherwise the manager keeps it to one
// monitor, as it chooses.
bool spanAllMonitors(XConnection& x, const PlatformWindow& window);
// After spanAllMonitors and the request for the full-screen state: whether
// the manager took it, by writing the monitors into the window's
// _NET_WM_FULLSCREEN_MONITORS and placing the window over all of them. Waits
// for the manager's answer (a few seconds at most).
bool managerSpannedAllMonitors(XConnection& x, const PlatformWindow& window);
// Waits (a few seconds at most) until the manager has put the state on or
// taken it off the shown window; true when it did in time.
bool waitForWmState(XConnection& x, const PlatformWindow& window, Atom state, bool on);
// Whether an X window's _NET_WM_STATE holds the atom (false for one that is gone).
bool hasWmState(XConnection& x, Window window, Atom state);
// Name, class, protocols, and for a managed window its size hints,
// decorations and state, written onto a newly created X window.
void describeToWindowManager(XConnection& x, const PlatformWindow& window);

// ---- The focus (window_focus.cpp) ---------------------------------------

// Takes the focus back, when a window that covers the screen on top loses it.
void keepFocusWhenCovering(XConnection& x, const PlatformWindow& window,
                           const XFocusChangeEvent& focus);

// ---- Input (window_input.cpp) -------------------------------------------

// Reads every X event already received and turns it into queued messages,
// or into sent messages delivered on the spot. A window whose X window
// another client destroyed gets WM_CLOSE and keeps no X window.
void pumpXEvents();
// Appends input read from the X server to the thread's queue
// (message_queue.cpp).
void queueInputMessage(const Message& message);
// Drops the queued messages of a window that is being destroyed
// (message_queue.cpp).
void discardQueuedMessages(WindowHandle window);

// ---- Monitors (monitors.cpp) --------------------------------------------

// Whether the event says the monitors or the screen changed (once
// followMonitorChanges has run); it then updates Xlib's screen size.
bool noteScreenChange(XConnection& x, XEvent& event);
// Sends WM_DISPLAYCHANGE to every window.
void sendDisplayChange(XConnection& x);

// ---- The cursor (window_cursor.cpp) -------------------------------------

// Shows or hides the cursor over the window, as the display count says.
void applyCursor(XConnection& x, const PlatformWindow& window);
