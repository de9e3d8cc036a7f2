// The records behind window handles and device contexts, shared by the
// window, message-queue and GL-context code of this folder. Internal: it
// exposes X types.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "platform/messages.h"
#include "platform/system.h"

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
    DeviceContext ownContext;
};

// The window whose X window this is, or null.
PlatformWindow* windowForXWindow(Window xWindow);
// Reads every X event already received and turns it into queued messages,
// or into sent messages delivered on the spot. A window whose X window
// another client destroyed gets WM_CLOSE and keeps no X window.
void pumpXEvents();
// Sends WM_CLOSE to every window, as a session end would.
void closeAllWindows();
// After the display connection broke: every window's X resources are gone
// with it, and nothing more is asked of them.
void forgetXWindows();
// Appends input read from the X server to the thread's queue.
void queueInputMessage(const Message& message);
// Drops the queued messages of a window that is being destroyed.
void discardQueuedMessages(WindowHandle window);
// Recreates the (unmapped or mapped) X window with another visual; used when
// a pixel format is set.
bool recreateXWindow(PlatformWindow& window, const XVisualInfo& visual);
