// Placement: a window's position, size and place in the stacking order,
// with "topmost" kept as the window manager's "above" state (or, without a
// manager, by the window climbing back whenever it is covered), and a popup
// over the whole screen kept full-screen over every monitor, or, where the
// manager keeps full-screen windows to one monitor, exactly as large as the
// screen. The rectangle is the client rectangle: this layer draws no frames.
#include <algorithm>

#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_errors_internal.h"

const WindowHandle WINDOW_TOP = reinterpret_cast<WindowHandle>(intptr_t{0});
const WindowHandle WINDOW_BOTTOM = reinterpret_cast<WindowHandle>(intptr_t{1});
const WindowHandle WINDOW_TOPMOST = reinterpret_cast<WindowHandle>(intptr_t{-1});
const WindowHandle WINDOW_NOTOPMOST = reinterpret_cast<WindowHandle>(intptr_t{-2});

bool adjustWindowRect(Rect&, uint32_t, bool, uint32_t)
{
    return true;
}

namespace {

// A popup over the whole screen that will not be full-screen is made exactly
// as large as the screen, as the manager makes a full-screen one: the
// saver's own rectangle falls a row short, which would leave a panel's edge
// showing below it.
void fillScreenUnlessFullscreen(XConnection& x, PlatformWindow& w)
{
    if (!w.managed || !(w.style & WS_POPUP) || !coversScreen(x, w) || wantsFullscreen(x, w))
        return;
    w.x = 0;
    w.y = 0;
    w.width = DisplayWidth(x.display, x.screen);
    w.height = DisplayHeight(x.display, x.screen);
}

void moveResize(XConnection& x, const PlatformWindow& w)
{
    XMoveResizeWindow(x.display, w.xWindow, w.x, w.y, static_cast<unsigned>(std::max(1, w.width)),
                      static_cast<unsigned>(std::max(1, w.height)));
}

// A shown popup over the whole screen is full-screen, stretched over every
// monitor. A manager that lists the stretching but does not do it would keep
// the window to one monitor, under its panels: the window then stops being
// full-screen and becomes the plain window over the whole screen that a
// manager without the stretching gets, for this and every later window of
// the connection. Off-screen, or not over the whole screen, it is not
// full-screen.
void keepFullscreenState(XConnection& x, PlatformWindow& w)
{
    const bool fullscreen = wantsFullscreen(x, w);
    const bool spanAsked = fullscreen && spanAllMonitors(x, w);
    setWmState(x, w, x.netWmStateFullscreen, fullscreen);
    if (!spanAsked || managerSpannedAllMonitors(x, w))
        return;
    x.fullscreenMonitorsIgnored = true;
    setWmState(x, w, x.netWmStateFullscreen, false);
    // Leaving full-screen, the manager puts back the place the window had
    // before; only then is it placed over the screen again.
    waitForWmState(x, w, x.netWmStateFullscreen, false);
    fillScreenUnlessFullscreen(x, w);
    moveResize(x, w);
}

}  // namespace

bool setWindowPosition(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                       int32_t width, int32_t height, uint32_t flags)
{
    XConnection* connection = existingXConnection();
    if (!isWindow(window) || connection == nullptr)
        return false;
    Display* display = connection->display;
    const Rect before = {window->x, window->y, window->x + window->width,
                         window->y + window->height};
    if (!(flags & SWP_NOMOVE)) {
        window->x = x;
        window->y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        window->width = width;
        window->height = height;
    }
    fillScreenUnlessFullscreen(*connection, *window);
    moveResize(*connection, *window);

    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == WINDOW_TOPMOST || insertAfter == WINDOW_NOTOPMOST) {
            window->topmost = insertAfter == WINDOW_TOPMOST;
            if (window->topmost)
                window->extendedStyle |= WS_EX_TOPMOST;
            else
                window->extendedStyle &= ~WS_EX_TOPMOST;
            setWmState(*connection, *window, connection->netWmStateAbove, window->topmost);
            if (window->topmost)
                XRaiseWindow(display, window->xWindow);
        } else if (insertAfter == WINDOW_TOP) {
            XRaiseWindow(display, window->xWindow);
        } else if (insertAfter == WINDOW_BOTTOM) {
            XLowerWindow(display, window->xWindow);
        } else if (isWindow(insertAfter)) {
            XWindowChanges below = {};
            below.sibling = insertAfter->xWindow;
            below.stack_mode = Below;
            XConfigureWindow(display, window->xWindow, CWSibling | CWStackMode, &below);
        }
    }
    if (window->managed && (window->style & WS_POPUP))
        keepFullscreenState(*connection, *window);

    if (flags & SWP_SHOWWINDOW)
        showWindow(window, SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        showWindow(window, SW_HIDE);
    if (!connectionLost())
        XSync(display, False);

    if (window->x != before.left || window->y != before.top)
        sendMessage(window, WM_MOVE, 0, packLParam(window->x, window->y));
    if (window->width != before.right - before.left || window->height != before.bottom - before.top)
        sendSize(window, SIZE_RESTORED, window->width, window->height);
    return true;
}

bool clientToScreen(WindowHandle window, Point& point)
{
    XConnection* connection = existingXConnection();
    if (!isWindow(window) || connection == nullptr || window->xWindow == 0)
        return false;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(connection->display, window->xWindow, connection->root, point.x,
                               point.y, &x, &y, &child))
        return false;
    point.x = x;
    point.y = y;
    return true;
}
