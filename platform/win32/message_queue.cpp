// The Win32 backend's message queue: the thread's own Win32 queue.
#include "platform/messages.h"

#include "platform/win32/win32_internal.h"

namespace {

// Undoes the copying in peekMessage, so dispatchMessage hands Win32 the same fields that were
// read. Starting from an empty MSG leaves nothing indeterminate in it.
MSG toMsg(const Message& m)
{
    MSG msg = {};
    msg.hwnd = toHwnd(m.window);
    msg.message = m.message;
    msg.wParam = m.wParam;
    msg.lParam = m.lParam;
    msg.time = m.time;
    msg.pt = {m.cursor.x, m.cursor.y};
    return msg;
}

}  // namespace

// With first and last both 0 Win32 applies no range filter, and removal goes through unchanged, so
// its PM_ flags decide whether the message stays queued. When nothing matches, the caller's
// message is left as it was.
bool peekMessage(Message& message, WindowHandle window, uint32_t first, uint32_t last,
                 uint32_t removal)
{
    MSG msg;
    if (!PeekMessageA(&msg, toHwnd(window), first, last, removal))
        return false;
    message.window = fromHwnd(msg.hwnd);
    message.message = msg.message;
    message.wParam = msg.wParam;
    message.lParam = msg.lParam;
    message.time = msg.time;
    message.cursor = {msg.pt.x, msg.pt.y};
    return true;
}

// With no handles to wait on, WAIT_OBJECT_0 is the result for waiting input; a timeout or a failed
// wait gives false.
bool waitForMessage(uint32_t timeoutMs)
{
    // MWMO_INPUTAVAILABLE: a message already in the queue ends the wait too,
    // not only one that arrives during it.
    return MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
           WAIT_OBJECT_0;
}

LResult dispatchMessage(const Message& message)
{
    const MSG msg = toMsg(message);
    return DispatchMessageA(&msg);
}

LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return SendMessageA(toHwnd(window), message, wParam, lParam);
}

// Unlike sendMessage this returns before the procedure has run, so true means only that the
// message was queued.
bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return PostMessageA(toHwnd(window), message, wParam, lParam) != 0;
}

void postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

LResult defaultWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return DefWindowProcA(toHwnd(window), message, wParam, lParam);
}
