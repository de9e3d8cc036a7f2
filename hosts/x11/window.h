// The saver's GL window: creating and releasing it with its rendering
// context, covering the screen with it, keeping the view in step with its
// size (resizeView, shell/saver_core.h), and the window procedure that
// records keys and decides which input ends the saver; and the window's
// views, one per monitor. Only the stand-alone
// saver uses it; the other hosts bring windows of their own.
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/system.h"

// The message box text for a window that could not be made (also shown when
// there is no display to make one on).
constexpr char kWindowCreationError[] = "Window Creation Error.";

struct DeviceContext;
struct RenderContext;

// The saver window's state, one instance for the whole run: written by the
// window procedure and openWindow/closeWindow, read by the message loop. The
// view's size is the core's (saverView).
struct SaverWindowState {
    bool active = true;       // false while minimised; the loop draws only when set
    bool keys[256] = {};      // held keys, by virtual-key code
    bool mouseSeen = false;   // a first cursor position has been recorded
    Point lastCursor;         // screen position at the last mouse move
    uint32_t mouseTravel = 0; // summed |dx| + |dy| since the first mouse move; never decreases

    bool showsMonitors = false; // one view per monitor (showEveryMonitor), else one over the window
    double refreshHz = 0;       // the monitors' highest refresh rate; 0 unknown

    ModuleHandle moduleInstance = nullptr;
    WindowHandle window = nullptr;
    DeviceContext* deviceContext = nullptr;     // the window's own
    RenderContext* renderingContext = nullptr;  // current while the saver runs
    // openWindow failed because the user ended the saver meanwhile (another
    // client destroyed the window, or a termination signal came): a normal
    // end, with nothing shown.
    bool endedWhileOpening = false;
};
extern SaverWindowState saverWindowState;

// Creates the window and its context, shows it and sizes the view. On
// failure it has released what it made and, unless endedWhileOpening, shown
// why.
bool openWindow(const char* title, uint32_t width, uint32_t height, uint8_t bits);
// Releases context, device context, window and class, in that order; a step
// that fails is reported and the shutdown goes on.
void closeWindow();
// Makes the window topmost and as large as the screen; hides the cursor once
// more.
void coverScreen(WindowHandle window);
// From now on the window shows one view per monitor it covers, each the
// part of the monitor under the window, and follows the monitors as they
// are added, removed or resized (WM_DISPLAYCHANGE) by covering the screen
// again and placing the views afresh.
void showEveryMonitor();
LResult windowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
