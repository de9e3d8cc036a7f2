// Input: the X events read from the server, turned into the messages a
// window procedure hears. Keys, buttons, the wheel and motion are queued
// (with the event's time and cursor position); activation, size, moves,
// minimising and closing are sent on the spot. A window whose X window
// another client destroyed hears a close request and keeps no X window.
//
// Sections:
//   Mouse and key translation
//   The events of a window
//   Reading the server
#include <X11/Xlib.h>

#include <vector>

#include "platform/keys.h"
#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_errors_internal.h"

namespace {

bool keyIsDown[256] = {};

// ---- Mouse and key translation ------------------------------------------

// The wParam of mouse messages: the buttons and modifiers held.
WParam mouseKeyState(unsigned int state)
{
    WParam flags = 0;
    if (state & Button1Mask)
        flags |= MK_LBUTTON;
    if (state & Button2Mask)
        flags |= MK_MBUTTON;
    if (state & Button3Mask)
        flags |= MK_RBUTTON;
    if (state & ShiftMask)
        flags |= MK_SHIFT;
    if (state & ControlMask)
        flags |= MK_CONTROL;
    return flags;
}

struct ButtonMessages {
    unsigned int button;
    uint32_t down;
    uint32_t up;
    WParam flag;
};
constexpr ButtonMessages kButtons[] = {
    {Button1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
    {Button2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
    {Button3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
};

void queueInput(PlatformWindow* w, uint32_t message, WParam wParam, LParam lParam, Time time,
                int rootX, int rootY)
{
    Message input;
    input.window = w;
    input.message = message;
    input.wParam = wParam;
    input.lParam = lParam;
    input.time = static_cast<uint32_t>(time);
    input.cursor.x = rootX;
    input.cursor.y = rootY;
    queueInputMessage(input);
}

void translateKey(PlatformWindow* w, XKeyEvent& key, bool pressed)
{
    const uint8_t virtualKey = virtualKeyForKeysym(static_cast<uint32_t>(XLookupKeysym(&key, 0)));
    if (virtualKey == 0)
        return;
    const bool wasDown = keyIsDown[virtualKey];
    keyIsDown[virtualKey] = pressed;
    // Keys pressed with Alt, Alt itself and F10 are system keys.
    const bool alt = (key.state & Mod1Mask) != 0 || virtualKey == VK_MENU;
    const bool system = alt || virtualKey == VK_F10;
    uint32_t lParam = 1u | ((key.keycode & 0xFFu) << 16);
    if (alt)
        lParam |= 1u << 29;
    if (!pressed || wasDown)
        lParam |= 1u << 30;  // previous state: down
    if (!pressed)
        lParam |= 1u << 31;  // transition: release
    const uint32_t message = pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                     : (system ? WM_SYSKEYUP : WM_KEYUP);
    queueInput(w, message, virtualKey, static_cast<LParam>(lParam), key.time, key.x_root,
               key.y_root);
}

void translateButton(PlatformWindow* w, XButtonEvent& button, bool pressed)
{
    if (button.button == Button4 || button.button == Button5) {
        if (!pressed)
            return;
        const int delta = button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        queueInput(w, WM_MOUSEWHEEL,
                   packWParam(static_cast<int32_t>(mouseKeyState(button.state)), delta),
                   packLParam(button.x_root, button.y_root), button.time, button.x_root,
                   button.y_root);
        return;
    }
    for (const ButtonMessages& b : kButtons) {
        if (b.button != button.button)
            continue;
        WParam keyState = mouseKeyState(button.state);
        keyState = pressed ? (keyState | b.flag) : (keyState & ~b.flag);
        queueInput(w, pressed ? b.down : b.up, keyState, packLParam(button.x, button.y),
                   button.time, button.x_root, button.y_root);
    }
}

// ---- The events of a window ---------------------------------------------

// Another client destroyed the X window (or a request on it failed as on a
// destroyed one): nothing more is asked of it, and the procedure hears a
// close request, as from the window manager. The record stays until the
// program destroys the window itself.
void loseXWindow(PlatformWindow* w)
{
    if (w->xWindow == 0)
        return;
    w->xWindow = 0;
    w->destroyedElsewhere = true;
    sendMessage(w, WM_CLOSE, 0, 0);
}

void translateEvent(XConnection& x, XEvent& event)
{
    PlatformWindow* w = windowForXWindow(event.xany.window);
    if (w == nullptr)
        return;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        translateKey(w, event.xkey, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        translateButton(w, event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        queueInput(w, WM_MOUSEMOVE, mouseKeyState(event.xmotion.state),
                   packLParam(event.xmotion.x, event.xmotion.y), event.xmotion.time,
                   event.xmotion.x_root, event.xmotion.y_root);
        break;
    case FocusIn:
    case FocusOut:
        if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
            break;
        sendMessage(w, WM_ACTIVATE, packWParam(event.type == FocusIn ? WA_ACTIVE : WA_INACTIVE, 0),
                    0);
        if (event.type == FocusOut && isWindow(w))
            keepFocusWhenCovering(x, *w, event.xfocus);
        break;
    case UnmapNotify:
        // Unmapped while meant to be visible: the window manager iconified it.
        if (w->visible && !w->minimised) {
            w->minimised = true;
            sendMessage(w, WM_ACTIVATE, packWParam(WA_INACTIVE, 1), 0);
            sendSize(w, SIZE_MINIMIZED, 0, 0);
        }
        break;
    case MapNotify:
        if (w->minimised) {
            w->minimised = false;
            sendSize(w, SIZE_RESTORED, w->width, w->height);
            sendMessage(w, WM_ACTIVATE, packWParam(WA_ACTIVE, 0), 0);
        }
        break;
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        // A managed window's own events give its place in the manager's
        // frame; the manager's synthetic ones, and an unmanaged window's, on
        // the screen.
        if ((!w->managed || configure.send_event) && (configure.x != w->x || configure.y != w->y)) {
            w->x = configure.x;
            w->y = configure.y;
            sendMessage(w, WM_MOVE, 0, packLParam(w->x, w->y));
        }
        if (configure.width != w->width || configure.height != w->height) {
            w->width = configure.width;
            w->height = configure.height;
            sendSize(w, SIZE_RESTORED, w->width, w->height);
        }
        break;
    }
    case VisibilityNotify:
        // Nothing stacks a window manager's "above" for an override-redirect
        // window, so a topmost one climbs back over whatever covered it.
        if (w->topmost && !w->managed && event.xvisibility.state != VisibilityUnobscured)
            XRaiseWindow(x.display, w->xWindow);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == w->xWindow)
            loseXWindow(w);
        break;
    case ClientMessage:
        if (event.xclient.message_type == x.wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == x.wmDeleteWindow)
            sendMessage(w, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

}  // namespace

// ---- Reading the server -------------------------------------------------

void pumpXEvents()
{
    XConnection* x = existingXConnection();
    if (x == nullptr)
        return;
    bool screenChanged = false;
    while (XPending(x->display) > 0) {
        XEvent event;
        XNextEvent(x->display, &event);
        if (noteScreenChange(*x, event))
            screenChanged = true;
        else
            translateEvent(*x, event);
    }
    // One notice for a batch: a monitor change comes as several events.
    if (screenChanged)
        sendDisplayChange(*x);
    // A procedure may destroy its window on the close request: walk a copy.
    const std::vector<PlatformWindow*> open = openWindows();
    for (PlatformWindow* w : open)
        if (isWindow(w) && w->xWindow != 0 && takeWindowError(w->xWindow))
            loseXWindow(w);
}
