// The cursor: Win32's display count decides whether the cursor shows over
// this layer's windows (hidden below 0, as a blank cursor); its position is
// the X pointer's, or a virtual pointer while no display is open.
#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_errors_internal.h"

namespace {

int cursorDisplayCount = 0;
Cursor blankCursor = 0;
Point virtualCursor;

Cursor invisibleCursor(XConnection& x)
{
    if (connectionLost())
        return None;
    if (blankCursor == 0) {
        static const char noBits[1] = {0};
        Pixmap empty = XCreateBitmapFromData(x.display, x.root, noBits, 1, 1);
        XColor black = {};
        blankCursor = XCreatePixmapCursor(x.display, empty, empty, &black, &black, 0, 0);
        XFreePixmap(x.display, empty);
    }
    return blankCursor;
}

}  // namespace

void applyCursor(XConnection& x, const PlatformWindow& w)
{
    if (connectionLost())
        return;
    if (cursorDisplayCount < 0)
        XDefineCursor(x.display, w.xWindow, invisibleCursor(x));
    else
        XUndefineCursor(x.display, w.xWindow);
}

int showCursor(bool show)
{
    const bool wasHidden = cursorDisplayCount < 0;
    cursorDisplayCount += show ? 1 : -1;
    XConnection* x = existingXConnection();
    if (x != nullptr && wasHidden != (cursorDisplayCount < 0)) {
        for (const PlatformWindow* w : openWindows())
            applyCursor(*x, *w);
        XFlush(x->display);
    }
    return cursorDisplayCount;
}

bool cursorPosition(Point& position)
{
    XConnection* x = existingXConnection();
    if (x == nullptr) {
        position = virtualCursor;
        return true;
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x->display, x->root, &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask))
        return false;  // the pointer is on another screen
    position.x = rootX;
    position.y = rootY;
    return true;
}

bool setCursorPosition(int32_t x, int32_t y)
{
    virtualCursor.x = x;
    virtualCursor.y = y;
    XConnection* connection = existingXConnection();
    if (connection != nullptr) {
        XWarpPointer(connection->display, None, connection->root, 0, 0, 0, 0, x, y);
        XFlush(connection->display);
    }
    return true;
}
