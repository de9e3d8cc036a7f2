// Window messages and the per-thread message queue, numbered and packed as
// the Win32 message system does, so that window procedures written against
// those rules work unchanged over X11, and on Windows are given Win32's own
// messages (the Win32 backend's queue is the thread's Win32 queue).
//
// Messages reach a window procedure in two ways. Queued messages (input and
// anything posted) wait in the thread's queue until peekMessage removes them
// and dispatchMessage hands them to the procedure. Sent messages (size,
// activation, close requests, show) call the procedure directly, from inside
// the platform call that causes them: showWindow, setWindowPosition and
// peekMessage itself.
#pragma once

#include <cstdint>

struct PlatformWindow;
using WindowHandle = PlatformWindow*;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProcedure = LResult (*)(WindowHandle window, uint32_t message, WParam wParam,
                                    LParam lParam);

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Message {
    WindowHandle window = nullptr;  // null for thread messages such as WM_QUIT
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;  // milliseconds, the X server's clock
    Point cursor;       // screen position when the message was generated
};

// Message numbers.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ENDSESSION = 0x0016;  // wParam non-zero: the session ends
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// WM_SIZE wParam.
constexpr WParam SIZE_RESTORED = 0;
constexpr WParam SIZE_MINIMIZED = 1;
// WM_ACTIVATE wParam, low word; the high word is non-zero while minimised.
constexpr WParam WA_INACTIVE = 0;
constexpr WParam WA_ACTIVE = 1;
// Mouse-message wParam: buttons and modifiers held.
constexpr WParam MK_LBUTTON = 0x0001;
constexpr WParam MK_RBUTTON = 0x0002;
constexpr WParam MK_SHIFT = 0x0004;
constexpr WParam MK_CONTROL = 0x0008;
constexpr WParam MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// peekMessage removal.
constexpr uint32_t PM_NOREMOVE = 0x0000;
constexpr uint32_t PM_REMOVE = 0x0001;

// Packing: two 16-bit halves in the low 32 bits; coordinates are signed.
constexpr LParam packLParam(int32_t low, int32_t high)
{
    return static_cast<LParam>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr WParam packWParam(int32_t low, int32_t high)
{
    return static_cast<WParam>(packLParam(low, high));
}
constexpr uint32_t lowWord(uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
constexpr uint32_t highWord(uintptr_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }
constexpr int32_t signedLowWord(uintptr_t value) { return static_cast<int16_t>(lowWord(value)); }
constexpr int32_t signedHighWord(uintptr_t value) { return static_cast<int16_t>(highWord(value)); }

// Takes the next message for the window (null: any window of the thread, and
// thread messages) whose number lies in [first, last] (0, 0: every number).
// Input from the X server is read first; sent messages it carries are
// delivered to their procedures on the way. WM_QUIT comes only once no other
// message is waiting. When the connection to the display breaks, every
// window loses its X window and a WM_QUIT carrying 1 is posted. Never
// blocks; false when nothing is waiting.
bool peekMessage(Message& message, WindowHandle window, uint32_t first, uint32_t last,
                 uint32_t removal);
// Sleeps until a message may be waiting (input or anything else from the X
// server), a termination signal arrives, or timeoutMs have passed; true when
// something came. A message already queued returns at once.
bool waitForMessage(uint32_t timeoutMs);
// Calls the procedure of the message's window; 0 for thread messages.
LResult dispatchMessage(const Message& message);
// Calls the window's procedure now, bypassing the queue.
LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Appends to the thread's queue; false for a window that does not exist.
bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Asks the thread's loop to end: a WM_QUIT carrying the exit code as wParam.
void postQuitMessage(int exitCode);
// The default handling: WM_CLOSE destroys the window; everything else is
// acknowledged with 0.
LResult defaultWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
