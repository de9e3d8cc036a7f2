// Placement: a window's position, size and place in the stacking order,
// with "topmost" kept as the window manager's "above" state (or, without a
// manager, by the window climbing back whenever it is covered), and a popup
// over the whole screen kept full-screen. The rectangle is the client
// rectangle: this layer draws no frames.
#include <algorithm>

#include "platform/window.h"
#include "platform/x11/window_internal.h"

const WindowHandle WINDOW_TOP = reinterpret_cast<WindowHandle>(intptr_t{0});
const WindowHandle WINDOW_BOTTOM = reinterpret_cast<WindowHandle>(intptr_t{1});
const WindowHandle WINDOW_TOPMOST = reinterpret_cast<WindowHandle>(intptr_t{-1});
const WindowHandle WINDOW_NOTOPMOST = reinterpret_cast<WindowHandle>(intptr_t{-2});

bool adjustWindowRect(Rect&, uint32_t, bool, uint32_t)
{
    return true;
}

bool setWindowPosition(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                       int32_t width, int32_t height, uint32_t flags)
{
    XConnection* connection = existingXConnection();
    if (!isWindow(window) || connection == nullptr)
        return false;
    Display* display = connection->display;
    const bool moved = !(flags & SWP_NOMOVE) && (x != window->x || y != window->y);
    const bool sized =
        !(flags & SWP_NOSIZE) && (width != window->width || height != window->height);
    if (!(flags & SWP_NOMOVE)) {
        window->x = x;
        window->y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        window->width = width;
        window->height = height;
    }
    XMoveResizeWindow(display, window->xWindow, window->x, window->y,
                      static_cast<unsigned>(std::max(1, window->width)),
                      static_cast<unsigned>(std::max(1, window->height)));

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
    if (window->managed && (window->style & WS_POPUP)) {
        const bool fullscreen = wantsFullscreen(*connection, *window);
        if (fullscreen)
            spanAllMonitors(*connection, *window);
        setWmState(*connection, *window, connection->netWmStateFullscreen, fullscreen);
    }

    if (flags & SWP_SHOWWINDOW)
        showWindow(window, SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        showWindow(window, SW_HIDE);
    XSync(display, False);

    if (moved)
        sendMessage(window, WM_MOVE, 0, packLParam(window->x, window->y));
    if (sized)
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
