// Activation and the keyboard focus: raising a window and asking the window
// manager to activate it, giving it the focus, and taking the focus back for
// a window that covers the screen on top.
#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_errors_internal.h"

// A managed window that covers the screen and stays on top hides every other
// window, so keys typed while one of those has the focus would go where
// nobody sees them: when the focus really moves away (not during a grab,
// nor to the pointer's window), such a window takes it back. Another
// full-screen window is its equal (a second saver, a screen locker), not
// one it hides: fighting that one for the focus would never end.
void keepFocusWhenCovering(XConnection& x, const PlatformWindow& w, const XFocusChangeEvent& focus)
{
    if (connectionLost())
        return;
    if (!w.managed || !w.topmost || !w.visible || w.minimised || !coversScreen(x, w))
        return;
    if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed)
        return;
    Window focused = None;
    int revert = 0;
    XGetInputFocus(x.display, &focused, &revert);
    if (focused == w.xWindow)
        return;  // the event is older than the focus
    if (focused != None && focused != PointerRoot &&
        hasWmState(x, focused, x.netWmStateFullscreen))
        return;
    XErrorTrap trap(x.display);  // the window may be going away meanwhile
    XSetInputFocus(x.display, w.xWindow, RevertToParent, CurrentTime);
    trap.failed();
}

bool setForegroundWindow(WindowHandle window)
{
    XConnection* x = existingXConnection();
    if (!isWindow(window) || x == nullptr)
        return false;
    XRaiseWindow(x->display, window->xWindow);
    if (window->managed) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window->xWindow;
        event.xclient.message_type = x->netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // from a normal application
        XSendEvent(x->display, x->root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }
    XFlush(x->display);
    return true;
}

WindowHandle setFocus(WindowHandle window)
{
    XConnection* x = existingXConnection();
    if (!isWindow(window) || x == nullptr)
        return nullptr;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(x->display, &focused, &revert);
    XErrorTrap trap(x->display);
    XSetInputFocus(x->display, window->xWindow, RevertToParent, CurrentTime);
    if (trap.failed())
        return nullptr;
    return windowForXWindow(focused);
}
