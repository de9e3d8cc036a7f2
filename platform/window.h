// Windows with Win32's semantics: a registry of window classes (each naming
// the procedure its windows' messages go to), top-level windows with styles,
// showing, focus, placement and stacking, device contexts, the screen
// metrics and the cursor. The Win32 backend (platform/win32) forwards each
// call to the Win32 call it is named after, whose values the constants
// below are; the X11 backend (platform/x11) makes them over X11, as follows.
//
// Over X11 this layer draws no window frames, so a window's rectangle is its client
// rectangle. Popup windows are undecorated: override-redirect when no window
// manager runs, otherwise managed with EWMH hints (no decorations; "above"
// for topmost; full-screen when placed over the whole screen, over every
// monitor where the manager can stretch it so).
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/system.h"

struct DeviceContext;  // a window's own drawing surface, or the screen's

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_OWNDC = 0x0020;

// Window styles.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000u;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_BORDER = 0x00800000u;
constexpr uint32_t WS_DLGFRAME = 0x00400000u;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;
constexpr uint32_t WS_EX_APPWINDOW = 0x00040000u;

// windowLong indices.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// showWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// setWindowPosition flags.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// Stacking positions for setWindowPosition's insertAfter.
extern const WindowHandle WINDOW_TOP;        // top of the normal windows
extern const WindowHandle WINDOW_BOTTOM;
extern const WindowHandle WINDOW_TOPMOST;    // above every normal window, and stays there
extern const WindowHandle WINDOW_NOTOPMOST;

// Built-in icons and cursors a class may name.
constexpr int IDI_WINLOGO = 32517;
constexpr int IDC_ARROW = 32512;

// systemMetric indices.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
// The virtual screen: the rectangle around every monitor. Its origin may be
// negative where a monitor lies left of or above the primary one.
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;

// deviceCapability indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;

struct WindowClass {
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    int classExtraBytes = 0;
    int windowExtraBytes = 0;
    ModuleHandle instance = nullptr;
    int icon = 0;    // IDI_*, 0 for none
    int cursor = 0;  // IDC_*, 0 for none
    const void* background = nullptr;
    const char* menuName = nullptr;
    const char* name = nullptr;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// False when the name is already registered for that instance, or the class
// names no procedure.
bool registerWindowClass(const WindowClass& windowClass);
// False when no such class is registered, or windows of it still exist.
bool unregisterWindowClass(const char* name, ModuleHandle instance);

// The window rectangle for a client rectangle: the same here (see above).
bool adjustWindowRect(Rect& rect, uint32_t style, bool hasMenu, uint32_t extendedStyle);

// Creates an unmapped top-level window of a registered class on $DISPLAY.
// Null when the class is unknown or the display cannot be opened.
WindowHandle createWindow(uint32_t extendedStyle, const char* className, const char* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, ModuleHandle instance);
// Sends WM_DESTROY, then destroys the window. False for a window that does
// not exist.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);
// Whether something other than the program destroyed the window's native
// window (on X11 another client; the record lives on until destroyWindow).
// A native window the layer itself replaces, as setting a pixel format
// does, never counts. A host that fails to set a window up asks this: such
// a failure is the user ending the saver, not an error.
bool windowDestroyedElsewhere(WindowHandle window);

// Maps or unmaps the window. On the first show the procedure is sent
// WM_SHOWWINDOW, WM_ACTIVATE and WM_SIZE before the call returns. Returns
// whether the window was visible before.
bool showWindow(WindowHandle window, int command);
// Raises the window and asks for it to be activated.
bool setForegroundWindow(WindowHandle window);
// Gives the window the keyboard focus; returns the window that had it
// (null when none of this layer's windows had it, or on failure).
WindowHandle setFocus(WindowHandle window);

int32_t windowLong(WindowHandle window, int index);
// Returns the previous value (0 for an unknown window or index).
int32_t setWindowLong(WindowHandle window, int index, int32_t value);

// Moves, sizes and restacks the window. A change of size sends WM_SIZE to
// the procedure before the call returns (and a move WM_MOVE).
bool setWindowPosition(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                       int32_t width, int32_t height, uint32_t flags);

// Turns a point of the window's client area into screen coordinates, where
// the server has the window now (a window manager may have moved it).
bool clientToScreen(WindowHandle window, Point& point);

// The window's own device context (null window: a context for the whole
// screen, which must be released). Null when there is no display.
DeviceContext* acquireDeviceContext(WindowHandle window);
bool releaseDeviceContext(WindowHandle window, DeviceContext* context);
int deviceCapability(DeviceContext* context, int index);

// Screen size in pixels, the virtual screen (over X11 the X screen itself,
// which holds every monitor, at 0, 0) and the width/height of a window
// border (1 and 1).
int systemMetric(int index);

// Win32's cursor display count: each call adds 1 (show) or subtracts 1
// (hide); the cursor is hidden over this layer's windows while the count is
// below 0. Returns the new count.
int showCursor(bool show);

// The cursor's screen position. While the layer holds a display connection
// this is the X pointer; before that (in a program that never opened a
// window) it is a virtual pointer that setCursorPosition moves, so input
// handling can be exercised without a display.
bool cursorPosition(Point& position);
bool setCursorPosition(int32_t x, int32_t y);
