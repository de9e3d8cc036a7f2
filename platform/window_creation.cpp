/*
 * Builds Win32-style windows on X11 and keeps a record for each one. A class is registered first;
 * createWindow copies the class's procedure into a new record, makes the X window and adds the
 * record to a shared list that decides from then on which handles are valid. pumpXEvents drains
 * the X queue through translateEvent, which queues keyboard and mouse input for later reading but
 * sends changes of focus, size and state to the procedure directly. A procedure may destroy its
 * window while handling a message, so several functions check the handle again afterwards. The
 * lists, the key states and the cursor count are plain globals without a lock.
 */
#include "platform/window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/window_internal.h"
#include "platform/x_display.h"

// These are Win32's own values and are only compared, never dereferenced. WINDOW_TOP equals null,
// so passing a null insertAfter to setWindowPosition raises the window.
const WindowHandle WINDOW_TOP = reinterpret_cast<WindowHandle>(intptr_t{0});
const WindowHandle WINDOW_BOTTOM = reinterpret_cast<WindowHandle>(intptr_t{1});
const WindowHandle WINDOW_TOPMOST = reinterpret_cast<WindowHandle>(intptr_t{-1});
const WindowHandle WINDOW_NOTOPMOST = reinterpret_cast<WindowHandle>(intptr_t{-2});

namespace {

// What is remembered of a registered class. The name is a copy, so the caller's string need not
// outlive registration; the instance is compared only when the class is unregistered.
struct ClassRecord {
    std::string name;
    ModuleHandle instance = nullptr;
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
};

// StructureNotifyMask brings the map, unmap, configure and destroy events that translateEvent
// handles. Close requests need no bit here, as client messages arrive whatever the mask.
constexpr long kWindowEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                               ButtonReleaseMask | PointerMotionMask | StructureNotifyMask |
                               FocusChangeMask | VisibilityChangeMask;
constexpr int kMapTimeoutMs = 3000;

// findClass returns pointers into this vector, so registering or unregistering a class can
// invalidate them. createWindow therefore copies what it needs into the window's record.
std::vector<ClassRecord> classes;
// Owns the records: createWindow releases each one into this list, and destroyWindow removes and
// deletes it. Being listed here is what makes a handle valid.
std::vector<PlatformWindow*> windows;
// The cursor shows at 0 and above, so a single hide from the start, giving -1, is enough to hide
// it.
int cursorDisplayCount = 0;
Cursor blankCursor = 0;
// Written by every setCursorPosition, but read back only while there is no display connection.
Point virtualCursor;
// Indexed by virtual key, whose uint8_t type keeps every index inside the 256 entries.
// translateKey uses it to tell a repeat from a first press.
bool keyIsDown[256] = {};

ClassRecord* findClass(const char* name)
{
    for (ClassRecord& record : classes)
        if (record.name == name)
            return &record;
    return nullptr;
}

// Windows hold a copy of the class name rather than a pointer to its record, so use is found by
// comparing names.
bool classInUse(const std::string& name)
{
    return std::any_of(windows.begin(), windows.end(),
                       [&](const PlatformWindow* w) { return w->className == name; });
}

bool coversScreen(XConnection& x, const PlatformWindow& w)
{
    // The saver's own rectangle falls a pixel or two short of the screen.
    const int screenWidth = DisplayWidth(x.display, x.screen);
    const int screenHeight = DisplayHeight(x.display, x.screen);
    // On a 1920 by 1080 screen a window at 0, 0 needs a size of at least 1918 by 1078: 1918 >=
    // 1920 - 2 passes, 1917 does not. A window reaching past the edges also counts.
    return w.x <= 0 && w.y <= 0 && w.x + w.width >= screenWidth - 2 &&
           w.y + w.height >= screenHeight - 2;
}

Cursor invisibleCursor(XConnection& x)
{
    if (blankCursor == 0) {
        static const char noBits[1] = {0};
        // One clear pixel serves as both shape and mask; a clear mask bit draws nothing, so the
        // colour passed along does not matter. The pixmap can be freed once the cursor has been
        // made from it.
        Pixmap empty = XCreateBitmapFromData(x.display, x.root, noBits, 1, 1);
        XColor black = {};
        blankCursor = XCreatePixmapCursor(x.display, empty, empty, &black, &black, 0, 0);
        XFreePixmap(x.display, empty);
    }
    return blankCursor;
}

void applyCursor(XConnection& x, const PlatformWindow& w)
{
    // Undefining the cursor makes the window show its parent's again, so no visible cursor has to
    // be remembered.
    if (cursorDisplayCount < 0)
        XDefineCursor(x.display, w.xWindow, invisibleCursor(x));
    else
        XUndefineCursor(x.display, w.xWindow);
}

// Whether a window manager should show the window full-screen: a popup
// placed over the whole screen. Only full-screen windows are stacked above
// panels and docks, and the manager then gives it the screen's exact size.
bool wantsFullscreen(XConnection& x, const PlatformWindow& w)
{
    // An override-redirect window is left out, because no window manager handles it and the hint
    // would go unread.
    return w.managed && (w.style & WS_POPUP) && coversScreen(x, w);
}

// Before the window is mapped its _NET_WM_STATE is a property the client
// writes in full, from the window's own record, so a window recreated for a
// pixel format keeps every state it had.
void writeWmStateProperty(XConnection& x, const PlatformWindow& w)
{
    // Both states fit at once. With neither set, count is 0 and the replace writes an empty list,
    // which clears whatever was there before. Xlib takes 32-bit property items as an array of
    // longs, which is what Atom is, so the array can be passed directly.
    Atom states[2];
    int count = 0;
    if (w.topmost)
        states[count++] = x.netWmStateAbove;
    if (wantsFullscreen(x, w))
        states[count++] = x.netWmStateFullscreen;
    XChangeProperty(x.display, w.xWindow, x.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), count);
}

// Adds or removes one _NET_WM_STATE atom. Before the window is mapped the
// property is written directly; afterwards the window manager is asked.
void setWmState(XConnection& x, const PlatformWindow& w, Atom state, bool on)
{
    if (!w.managed)
        return;
    // This path ignores state and on and rewrites the whole property from the record, so a caller
    // must update the record, such as topmost, before calling.
    if (!w.visible) {
        writeWmStateProperty(x, w);
        return;
    }
    // The extended window manager hints ask for this message to be sent to the root window with
    // both substructure masks, which is how the manager receives it. data.l[2] stays 0, meaning no
    // second state is changed.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.xWindow;
    event.xclient.message_type = x.netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    event.xclient.data.l[1] = static_cast<long>(state);
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// Whether the window's _NET_WM_STATE holds the atom (false for a window
// that is gone).
bool hasWmState(XConnection& x, Window window, Atom state)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The window may belong to another client and vanish before the request reaches the server, so
    // the error has to be caught here.
    XErrorTrap trap(x.display);
    const int status = XGetWindowProperty(x.display, window, x.netWmState, 0, 32, False, XA_ATOM,
                                          &type, &format, &count, &remaining, &data);
    bool found = false;
    if (status == Success && type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom* states = reinterpret_cast<const Atom*>(data);
        found = std::find(states, states + count, state) != states + count;
    }
    if (data != nullptr)
        XFree(data);
    return found && !trap.failed();
}

// A managed window that covers the screen and stays on top hides every other
// window, so keys typed while one of those has the focus would go where
// nobody sees them: when the focus really moves away (not during a grab,
// nor to the pointer's window), such a window takes it back. Another
// full-screen window is its equal (a second saver, a screen locker), not
// one it hides: fighting that one for the focus would never end.
void keepFocusWhenCovering(XConnection& x, const PlatformWindow& w, const XFocusChangeEvent& focus)
{
    if (!w.managed || !w.topmost || !w.visible || w.minimised || !coversScreen(x, w))
        return;
    // A grab that starts or ends reports NotifyGrab or NotifyUngrab while the focus itself stays
    // where it was, so those modes are passed over.
    if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed)
        return;
    Window focused = None;
    int revert = 0;
    // Events lag behind the server, so the present focus is asked for instead of being deduced
    // from the event.
    XGetInputFocus(x.display, &focused, &revert);
    if (focused == w.xWindow)
        return;  // the event is older than the focus
    // None and PointerRoot are special values, not windows, so they have no state property to
    // read.
    if (focused != None && focused != PointerRoot &&
        hasWmState(x, focused, x.netWmStateFullscreen))
        return;
    XErrorTrap trap(x.display);  // the window may be going away meanwhile
    XSetInputFocus(x.display, w.xWindow, RevertToParent, CurrentTime);
    trap.failed();
}

void describeToWindowManager(XConnection& x, const PlatformWindow& w)
{
    XStoreName(x.display, w.xWindow, w.title.c_str());
    // XClassHint wants writable strings, hence the local copies. XSetClassHint stores their text
    // in a property, so they may go out of scope afterwards.
    XClassHint hint;
    std::string resourceName = "morva";
    hint.res_name = resourceName.data();
    std::string resourceClass = w.className;
    hint.res_class = resourceClass.data();
    XSetClassHint(x.display, w.xWindow, &hint);
    // Announcing WM_DELETE_WINDOW makes the manager send a client message when the user closes the
    // window, which translateEvent turns into WM_CLOSE. Without it, a manager would typically cut
    // the whole connection.
    Atom protocols[] = {x.wmDeleteWindow};
    XSetWMProtocols(x.display, w.xWindow, protocols, 1);
    if (!w.managed)
        return;
    XSizeHints size = {};
    // These flags mark the position and size as the user's choice, which asks the manager to keep
    // them rather than place the window itself.
    size.flags = USPosition | USSize;
    size.x = w.x;
    size.y = w.y;
    size.width = w.width;
    size.height = w.height;
    XSetWMNormalHints(x.display, w.xWindow, &size);
    if (w.style & WS_POPUP) {
        // Motif hints: flags = decorations, decorations = none.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(x.display, w.xWindow, x.motifWmHints, x.motifWmHints, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    }
    writeWmStateProperty(x, w);
}

// Fills in the window id, colormap and visual only on success; on failure the record's fields stay
// as they were and the new colormap is freed. The managed flag must already be settled, since it
// decides override_redirect.
bool createXWindow(XConnection& x, PlatformWindow& w, const XVisualInfo& visual)
{
    XErrorTrap trap(x.display);
    XSetWindowAttributes attributes = {};
    // A window whose visual differs from its parent's needs a colormap of that visual. With a
    // different depth it also needs an explicit border pixel, or the server refuses it with
    // BadMatch.
    attributes.colormap = XCreateColormap(x.display, x.root, visual.visual, AllocNone);
    attributes.background_pixel = 0;  // black, so nothing flashes before the first frame
    attributes.border_pixel = 0;
    attributes.event_mask = kWindowEvents;
    attributes.override_redirect = w.managed ? False : True;
    const Window xWindow = XCreateWindow(
        x.display, x.root, w.x, w.y, static_cast<unsigned>(std::max(1, w.width)),
        static_cast<unsigned>(std::max(1, w.height)), 0, visual.depth, InputOutput, visual.visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect, &attributes);
    // XCreateWindow hands back an id before the server has judged the request, so only the trap
    // can tell whether the window exists.
    if (trap.failed()) {
        XFreeColormap(x.display, attributes.colormap);
        return false;
    }
    w.xWindow = xWindow;
    w.colormap = attributes.colormap;
    w.visual = visual;
    describeToWindowManager(x, w);
    applyCursor(x, w);
    return true;
}

// Each id is checked on its own because loseXWindow clears the window but leaves the colormap to
// be freed here. Zeroing both makes a second call do nothing.
void destroyXWindow(XConnection& x, PlatformWindow& w)
{
    if (w.xWindow != 0)
        XDestroyWindow(x.display, w.xWindow);
    if (w.colormap != 0)
        XFreeColormap(x.display, w.colormap);
    w.xWindow = 0;
    w.colormap = 0;
}

struct MapWait {
    Window window;
};

// Compares the window as well as the type, so that another window being mapped does not end the
// wait.
Bool isMapNotify(Display*, XEvent* event, XPointer argument)
{
    const auto* wait = reinterpret_cast<const MapWait*>(argument);
    return event->type == MapNotify && event->xmap.window == wait->window;
}

void mapAndWait(XConnection& x, PlatformWindow& w)
{
    XMapRaised(x.display, w.xWindow);
    // Drawing or focusing an unviewable window fails, so wait for the
    // server (and a window manager) to map it. Other events stay queued.
    MapWait wait = {w.xWindow};
    XEvent event;
    waitForXEvent(x.display, &event, isMapNotify, reinterpret_cast<XPointer>(&wait),
                  kMapTimeoutMs);
}

// createXWindow needs the depth along with the visual, so the default visual is looked up by its
// id to get the full description. The result is copied out before Xlib's list is freed, and is all
// zero when nothing was found.
XVisualInfo defaultVisual(XConnection& x)
{
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(x.display, x.screen));
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(x.display, VisualIDMask, &wanted, &count);
    XVisualInfo visual = found != nullptr ? found[0] : XVisualInfo{};
    if (found != nullptr)
        XFree(found);
    return visual;
}

// The wParam of mouse messages: the buttons and modifiers held.
WParam mouseKeyState(unsigned int state)
{
    WParam flags = 0;
    if (state & Button1Mask)
        flags |= MK_LBUTTON;
    // X numbers the middle button 2 and the right button 3.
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

// Ties an X button to its two messages and to the held-button bit that translateButton sets or
// clears.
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

// Stamps the message with the event's own time and root position, so a reader sees the pointer
// where it was when the input happened, not where it is when the message is read.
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
    // Index 0 asks for the unshifted symbol, so a letter key gives the same virtual key with or
    // without Shift. Keys without a virtual key are dropped.
    const uint8_t virtualKey = virtualKeyForKeysym(static_cast<uint32_t>(XLookupKeysym(&key, 0)));
    if (virtualKey == 0)
        return;
    const bool wasDown = keyIsDown[virtualKey];
    keyIsDown[virtualKey] = pressed;
    // Keys pressed with Alt, Alt itself and F10 are system keys.
    const bool alt = (key.state & Mod1Mask) != 0 || virtualKey == VK_MENU;
    // Alt's own press arrives before Mod1Mask shows in the state, which is why VK_MENU is tested
    // as well. F10 alone is a system key but leaves the Alt bit, 29, clear.
    const bool system = alt || virtualKey == VK_F10;
    // The low word is the repeat count, always 1, and bits 16 to 23 hold the X keycode. For
    // keycode 38 without Alt a first press gives 0x00260001, a repeat 0x40260001 and the release
    // 0xC0260001.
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
    // X reports a wheel notch as a press and release of button 4 (up) or 5 (down). Only the press
    // counts, or each notch would scroll twice.
    if (button.button == Button4 || button.button == Button5) {
        if (!pressed)
            return;
        const int delta = button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        // Wheel messages carry screen coordinates in lParam, while the other mouse messages carry
        // client coordinates.
        queueInput(w, WM_MOUSEWHEEL,
                   packWParam(static_cast<int32_t>(mouseKeyState(button.state)), delta),
                   packLParam(button.x_root, button.y_root), button.time, button.x_root,
                   button.y_root);
        return;
    }
    for (const ButtonMessages& b : kButtons) {
        if (b.button != button.button)
            continue;
        // X gives the buttons as they were just before the event, Win32 as they are after it. A
        // left press with nothing held arrives as 0 and must become MK_LBUTTON; its release
        // arrives with the bit set and must lose it.
        WParam keyState = mouseKeyState(button.state);
        keyState = pressed ? (keyState | b.flag) : (keyState & ~b.flag);
        queueInput(w, pressed ? b.down : b.up, keyState, packLParam(button.x, button.y),
                   button.time, button.x_root, button.y_root);
    }
}

void sendSize(PlatformWindow* w, WParam kind, int32_t width, int32_t height)
{
    sendMessage(w, WM_SIZE, kind, packLParam(width, height));
}

// Another client destroyed the X window (or a request on it failed as on a
// destroyed one): nothing more is asked of it, and the procedure hears a
// close request, as from the window manager. The record stays until the
// program destroys the window itself.
void loseXWindow(PlatformWindow* w)
{
    // A loss can be noticed twice, by a DestroyNotify and by a failed request; this check lets
    // only the first send WM_CLOSE.
    if (w->xWindow == 0)
        return;
    // Cleared before the message, so that a procedure which destroys its window in answer makes no
    // request on the dead id. The record may be gone after the send and must not be touched.
    w->xWindow = 0;
    sendMessage(w, WM_CLOSE, 0, 0);
}

void translateEvent(XConnection& x, XEvent& event)
{
    // Events still queued for a window that has been destroyed, lost or replaced find no record
    // and are dropped.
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
        // NotifyPointer concerns only the pointer's window and NotifyInferior a move to a child,
        // so neither changes whether this window is active.
        if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
            break;
        sendMessage(w, WM_ACTIVATE, packWParam(event.type == FocusIn ? WA_ACTIVE : WA_INACTIVE, 0),
                    0);
        // The procedure may have destroyed the window while handling WM_ACTIVATE, so the handle is
        // checked before the record is read again.
        if (event.type == FocusOut && isWindow(w))
            keepFocusWhenCovering(x, *w, event.xfocus);
        break;
    case UnmapNotify:
        // Unmapped while meant to be visible: the window manager iconified it.
        if (w->visible && !w->minimised) {
            w->minimised = true;
            // The high word of 1 tells the procedure that the window is being minimised, not
            // merely deactivated.
            sendMessage(w, WM_ACTIVATE, packWParam(WA_INACTIVE, 1), 0);
            sendSize(w, SIZE_MINIMIZED, 0, 0);
        }
        break;
    case MapNotify:
        // Only the return from an iconified state matters here; showWindow sends the messages for
        // a window it maps itself.
        if (w->minimised) {
            w->minimised = false;
            sendSize(w, SIZE_RESTORED, w->width, w->height);
            sendMessage(w, WM_ACTIVATE, packWParam(WA_ACTIVE, 0), 0);
        }
        break;
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        // A manager usually places the window inside a frame, and a real event then gives a
        // position relative to that frame. The events a manager sends itself carry root
        // coordinates, so for managed windows only those update the position.
        if (!w->managed || configure.send_event) {
            w->x = configure.x;
            w->y = configure.y;
        }
        // setWindowPosition stores the new size before the server reports it, so the echo of its
        // own request finds no difference and sends no second WM_SIZE.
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

// Gives null for another client's window, which setFocus passes on when the focus was outside this
// program.
PlatformWindow* windowForXWindow(Window xWindow)
{
    for (PlatformWindow* w : windows)
        if (w->xWindow == xWindow)
            return w;
    return nullptr;
}

void pumpXEvents()
{
    XConnection* x = existingXConnection();
    if (x == nullptr)
        return;
    // XPending also sends buffered requests, and XNextEvent is called only when an event is
    // waiting, so this loop does not block.
    while (XPending(x->display) > 0) {
        XEvent event;
        XNextEvent(x->display, &event);
        translateEvent(*x, event);
    }
    // A procedure may destroy its window on the close request: walk a copy.
    const std::vector<PlatformWindow*> open = windows;
    // An earlier close request in this loop may have deleted a later window of the copy. isWindow
    // compares only the pointer, so it has to come before any read of the record.
    for (PlatformWindow* w : open)
        if (isWindow(w) && w->xWindow != 0 && takeWindowError(w->xWindow))
            loseXWindow(w);
}

// Drops the ids without making any X request, unlike destroyXWindow. The records stay listed, so
// their handles remain valid.
void forgetXWindows()
{
    for (PlatformWindow* w : windows) {
        w->xWindow = 0;
        w->colormap = 0;
    }
}

void closeAllWindows()
{
    // A procedure may destroy its window (the default does), so walk a copy.
    const std::vector<PlatformWindow*> open = windows;
    for (PlatformWindow* w : open)
        sendMessage(w, WM_CLOSE, 0, 0);
}

// An X window's visual is fixed when it is created, so a new one means a new X window. The record
// and the handle stay the same, and so does the window's own device context.
bool recreateXWindow(PlatformWindow& w, const XVisualInfo& visual)
{
    XConnection* x = existingXConnection();
    if (x == nullptr)
        return false;
    const bool wasVisible = w.visible;
    destroyXWindow(*x, w);
    // Stays false if the creation below fails, so the record does not claim a window that is not
    // there.
    w.visible = false;
    if (!createXWindow(*x, w, visual))
        return false;
    // The procedure gets no WM_SHOWWINDOW for this, because from its side the window was visible
    // all along.
    if (wasVisible) {
        mapAndWait(*x, w);
        w.visible = true;
    }
    return true;
}

bool registerWindowClass(const WindowClass& windowClass)
{
    if (windowClass.name == nullptr || windowClass.name[0] == '\0' ||
        windowClass.procedure == nullptr || findClass(windowClass.name) != nullptr)
        return false;
    ClassRecord record;
    record.name = windowClass.name;
    record.instance = windowClass.instance;
    record.style = windowClass.style;
    record.procedure = windowClass.procedure;
    classes.push_back(record);
    return true;
}

bool unregisterWindowClass(const char* name, ModuleHandle instance)
{
    if (name == nullptr)
        return false;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->name != name || it->instance != instance)
            continue;
        // Refused while a window of the class is still listed; the class then stays registered and
        // can be removed later.
        if (classInUse(it->name))
            return false;
        classes.erase(it);
        return true;
    }
    return false;
}

// The client and window rectangles are the same without a frame, so the rectangle stays as passed.
bool adjustWindowRect(Rect&, uint32_t, bool, uint32_t)
{
    return true;
}

WindowHandle createWindow(uint32_t extendedStyle, const char* className, const char* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, ModuleHandle)
{
    (void)parent;  // every window of this layer is top-level
    const ClassRecord* record = className != nullptr ? findClass(className) : nullptr;
    if (record == nullptr)
        return nullptr;
    // Opens the display when needed, whereas most functions here only use a connection that
    // already exists.
    XConnection* connection = xConnection();
    if (connection == nullptr)
        return nullptr;
    // Held keys repeat as presses alone, so a repeat is told by the previous
    // key state rather than by a release in between.
    XkbSetDetectableAutoRepeat(connection->display, True, nullptr);

    // Held by a unique_ptr until the window is listed, so a failed creation frees the record.
    auto w = std::make_unique<PlatformWindow>();
    w->className = record->name;
    w->procedure = record->procedure;
    w->title = title != nullptr ? title : "";
    w->style = style;
    w->extendedStyle = extendedStyle;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->topmost = (extendedStyle & WS_EX_TOPMOST) != 0;
    // A popup without a window manager becomes override-redirect; any other window counts as
    // managed. This must be set before createXWindow, which passes it to the server.
    w->managed = !(style & WS_POPUP) || windowManagerRunning(*connection);
    // The back pointer marks this as a window's own context; a null one marks a screen context
    // that has to be deleted on release.
    w->ownContext.window = w.get();
    if (!createXWindow(*connection, *w, defaultVisual(*connection)))
        return nullptr;
    // Listed before it is shown, since showWindow rejects a handle that is not in the list.
    windows.push_back(w.get());
    PlatformWindow* created = w.release();
    if (style & WS_VISIBLE)
        showWindow(created, SW_SHOW);
    return created;
}

bool isWindow(WindowHandle window)
{
    // Searches by pointer value without reading through it, so a handle that was already destroyed
    // can be passed in.
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool destroyWindow(WindowHandle window)
{
    XConnection* x = existingXConnection();
    if (!isWindow(window) || x == nullptr)
        return false;
    // Sent while the record and the X window still exist, so the procedure can release what it
    // tied to them.
    sendMessage(window, WM_DESTROY, 0, 0);
    destroyXWindow(*x, *window);
    XSync(x->display, False);
    windows.erase(std::find(windows.begin(), windows.end(), window));
    // Messages still queued for this window hold its pointer and must go before the record is
    // deleted.
    discardQueuedMessages(window);
    delete window;
    return true;
}

bool showWindow(WindowHandle window, int command)
{
    XConnection* x = existingXConnection();
    if (!isWindow(window) || x == nullptr)
        return false;
    const bool wasVisible = window->visible;
    if (command == SW_HIDE) {
        if (wasVisible) {
            // Cleared before the unmap, so that translateEvent does not take the resulting
            // UnmapNotify for the manager iconifying the window.
            window->visible = false;
            XUnmapWindow(x->display, window->xWindow);
            XFlush(x->display);
            sendMessage(window, WM_SHOWWINDOW, 0, 0);
        }
        return wasVisible;
    }
    if (!wasVisible) {
        mapAndWait(*x, *window);
        window->visible = true;
        sendMessage(window, WM_SHOWWINDOW, 1, 0);
        // Later shows send only WM_SHOWWINDOW; the starting activation, size and position are
        // reported once in the window's life.
        if (!window->shownOnce) {
            window->shownOnce = true;
            sendMessage(window, WM_ACTIVATE, packWParam(WA_ACTIVE, 0), 0);
            sendSize(window, SIZE_RESTORED, window->width, window->height);
            sendMessage(window, WM_MOVE, 0, packLParam(window->x, window->y));
        }
    }
    return wasVisible;
}

bool setForegroundWindow(WindowHandle window)
{
    XConnection* x = existingXConnection();
    if (!isWindow(window) || x == nullptr)
        return false;
    XRaiseWindow(x->display, window->xWindow);
    // An override-redirect window is only raised, as there is no manager to ask for activation;
    // setFocus gives it the keyboard.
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
    // Read before the change, as afterwards the previous owner could no longer be found.
    XGetInputFocus(x->display, &focused, &revert);
    // The server refuses to focus a window that is not viewable, and the trap turns that into a
    // null return.
    XErrorTrap trap(x->display);
    XSetInputFocus(x->display, window->xWindow, RevertToParent, CurrentTime);
    if (trap.failed())
        return nullptr;
    return windowForXWindow(focused);
}

int32_t windowLong(WindowHandle window, int index)
{
    if (!isWindow(window))
        return 0;
    if (index == GWL_STYLE)
        return static_cast<int32_t>(window->style);
    if (index == GWL_EXSTYLE)
        return static_cast<int32_t>(window->extendedStyle);
    return 0;
}

// The topmost field is not touched even when WS_EX_TOPMOST changes; stacking goes through
// setWindowPosition.
int32_t setWindowLong(WindowHandle window, int index, int32_t value)
{
    const int32_t previous = windowLong(window, index);
    if (!isWindow(window))
        return 0;
    // Styles are bookkeeping here: no frame is ever drawn, so changing them
    // changes nothing on screen.
    if (index == GWL_STYLE)
        window->style = static_cast<uint32_t>(value);
    else if (index == GWL_EXSTYLE)
        window->extendedStyle = static_cast<uint32_t>(value);
    return previous;
}

bool setWindowPosition(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                       int32_t width, int32_t height, uint32_t flags)
{
    XConnection* connection = existingXConnection();
    if (!isWindow(window) || connection == nullptr)
        return false;
    Display* display = connection->display;
    // Decided before the record is overwritten, and used at the end to choose the messages. A call
    // with the same position but a new size sends WM_SIZE alone.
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
    // With SWP_NOMOVE or SWP_NOSIZE the record still holds the old values, so sending all four
    // leaves that part unchanged. X refuses a size of 0, hence the minimum of 1.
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
            // Must follow the update of topmost, because for an unmapped window the property is
            // written from the record.
            setWmState(*connection, *window, connection->netWmStateAbove, window->topmost);
            if (window->topmost)
                XRaiseWindow(display, window->xWindow);
        } else if (insertAfter == WINDOW_TOP) {
            XRaiseWindow(display, window->xWindow);
        } else if (insertAfter == WINDOW_BOTTOM) {
            XLowerWindow(display, window->xWindow);
        } else if (isWindow(insertAfter)) {
            // Below with a sibling puts this window directly under insertAfter, which is Win32's
            // meaning of that argument.
            XWindowChanges below = {};
            below.sibling = insertAfter->xWindow;
            below.stack_mode = Below;
            XConfigureWindow(display, window->xWindow, CWSibling | CWStackMode, &below);
        }
    }
    // Checked on every call, since a move or resize can make a popup start or stop covering the
    // screen.
    if (window->managed && (window->style & WS_POPUP))
        setWmState(*connection, *window, connection->netWmStateFullscreen,
                   wantsFullscreen(*connection, *window));

    // Shown only after placement and stacking, so the window first appears where it belongs.
    if (flags & SWP_SHOWWINDOW)
        showWindow(window, SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        showWindow(window, SW_HIDE);
    // Waits until the server has handled the requests, so the procedure hears of the change after
    // it was carried out.
    XSync(display, False);

    if (moved)
        sendMessage(window, WM_MOVE, 0, packLParam(window->x, window->y));
    if (sized)
        sendSize(window, SIZE_RESTORED, window->width, window->height);
    return true;
}

DeviceContext* acquireDeviceContext(WindowHandle window)
{
    // A screen context is a fresh allocation that the caller must release, while a window always
    // gives the same embedded context.
    if (window == nullptr)
        return xConnection() != nullptr ? new DeviceContext{} : nullptr;
    return isWindow(window) ? &window->ownContext : nullptr;
}

bool releaseDeviceContext(WindowHandle window, DeviceContext* context)
{
    if (context == nullptr)
        return false;
    if (context->window == nullptr) {
        // A screen context is released only with a null window, the way it was acquired; otherwise
        // it is kept and the call fails.
        if (window != nullptr)
            return false;
        delete context;
        return true;
    }
    // A window's own context lives as long as the window.
    return isWindow(window) && context == &window->ownContext;
}

int deviceCapability(DeviceContext* context, int index)
{
    XConnection* x = existingXConnection();
    if (context == nullptr || x == nullptr)
        return 0;
    switch (index) {
    case HORZRES:
        return context->window != nullptr ? context->window->width
                                          : DisplayWidth(x->display, x->screen);
    case VERTRES:
        return context->window != nullptr ? context->window->height
                                          : DisplayHeight(x->display, x->screen);
    // Depth counts the bits that carry colour, but a pixel may take more room: depth 24 is
    // commonly stored in 32 bits, and the answer is then 32. If no format lists the depth, the
    // depth itself is returned.
    case BITSPIXEL: {
        const int depth = context->window != nullptr ? context->window->visual.depth
                                                     : DefaultDepth(x->display, x->screen);
        int count = 0;
        XPixmapFormatValues* formats = XListPixmapFormats(x->display, &count);
        int bits = depth;
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth)
                bits = formats[i].bits_per_pixel;
        if (formats != nullptr)
            XFree(formats);
        return bits;
    }
    default:
        return 0;
    }
}

int systemMetric(int index)
{
    switch (index) {
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        // May open the display, so the screen size can be asked before any window exists.
        XConnection* x = xConnection();
        if (x == nullptr)
            return 0;
        return index == SM_CXSCREEN ? DisplayWidth(x->display, x->screen)
                                    : DisplayHeight(x->display, x->screen);
    }
    default:
        return 0;
    }
}

int showCursor(bool show)
{
    const bool wasHidden = cursorDisplayCount < 0;
    cursorDisplayCount += show ? 1 : -1;
    XConnection* x = existingXConnection();
    // Only crossing between 0 and -1 changes what is seen: going from -1 to -2 touches no window.
    // Without a connection the count is still kept, and createXWindow applies it later.
    if (x != nullptr && wasHidden != (cursorDisplayCount < 0)) {
        for (const PlatformWindow* w : windows)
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
        // With no source window the pointer moves unconditionally, and x and y count from the
        // root's origin. The request has no reply, so the flush is what sends it promptly.
        XWarpPointer(connection->display, None, connection->root, 0, 0, 0, 0, x, y);
        XFlush(connection->display);
    }
    return true;
}
