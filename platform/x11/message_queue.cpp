/*
 * Keeps a message queue for each thread and lets callers poll it, wait on it and add to it. Each
 * poll first pumps X events, then turns a termination request into closing the windows and a lost
 * connection into a quit request, and only then searches the queue. Posted messages wait in the
 * queue until a poll takes them, while sent and dispatched ones run the window's procedure at
 * once. Quitting is a flag beside the queue, reported when no queued message matches.
 */
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <deque>

#include "core/exit_code.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "platform/x11/window_internal.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_errors_internal.h"

namespace {

struct ThreadQueue {
    std::deque<Message> messages;
    bool quitRequested = false;
    int quitCode = 0;
};

// Makes the loss of the connection act once; without it every later poll would request quitting
// again.
bool connectionLossSeen = false;

thread_local ThreadQueue queue;

uint32_t millisecondsNow()
{
    // The monotonic clock does not jump when the system time is set. The cast wraps to 0 after
    // 2^32 ms, about 49.7 days, so compare two times by unsigned subtraction.
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Both bounds are inclusive, and 0 with 0 means no filter.
bool inRange(uint32_t message, uint32_t first, uint32_t last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

}  // namespace

void queueInputMessage(const Message& message)
{
    queue.messages.push_back(message);
}

void discardQueuedMessages(WindowHandle window)
{
    auto& messages = queue.messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [&](const Message& m) { return m.window == window; }),
                   messages.end());
}

bool peekMessage(Message& message, WindowHandle window, uint32_t first, uint32_t last,
                 uint32_t removal)
{
    pumpXEvents();
    if (takeTerminationRequest())
        closeAllWindows();
    if (connectionLost() && !connectionLossSeen) {
        connectionLossSeen = true;
        forgetXWindows();
        postQuitMessage(exitCodeNumber(ExitCode::Failure));  // the connection is lost
    }
    auto& messages = queue.messages;
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if ((window != nullptr && it->window != window) || !inRange(it->message, first, last))
            continue;
        message = *it;
        // Erasing invalidates the iterator, which is why the function returns straight after it.
        if (removal & PM_REMOVE)
            messages.erase(it);
        return true;
    }
    // The quit request is a thread message: it is seen only by an unfiltered
    // poll, and only once everything queued before it has been taken.
    if (queue.quitRequested && window == nullptr && inRange(WM_QUIT, first, last)) {
        message = Message{};
        message.message = WM_QUIT;
        message.wParam = static_cast<WParam>(static_cast<intptr_t>(queue.quitCode));
        message.time = millisecondsNow();
        cursorPosition(message.cursor);
        if (removal & PM_REMOVE)
            queue.quitRequested = false;
        return true;
    }
    return false;
}

bool waitForMessage(uint32_t timeoutMs)
{
    // Also true for a pending termination request, so that the caller polls again and peekMessage
    // can act on it.
    if (!queue.messages.empty() || queue.quitRequested || terminationPending())
        return true;
    XConnection* x = existingXConnection();
    if (x == nullptr || connectionLost()) {
        // Nothing can arrive but a signal: sleep on its pipe alone.
        pollfd wake = {terminationWakeDescriptor(), POLLIN, 0};
        // With no wake descriptor, poll gets no entries and merely sleeps for the timeout.
        return poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(timeoutMs)) > 0 ||
               connectionLost();
    }
    return waitForXInput(x->display, static_cast<int>(timeoutMs));
}

LResult dispatchMessage(const Message& message)
{
    // A message posted without a window has no procedure to go to.
    if (message.window == nullptr)
        return 0;
    return sendMessage(message.window, message.message, message.wParam, message.lParam);
}

LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    // The window may have been destroyed since the message was queued; its procedure must not be
    // reached then.
    if (!isWindow(window))
        return 0;
    return window->procedure(window, message, wParam, lParam);
}

bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (window != nullptr && !isWindow(window))
        return false;
    Message posted;
    posted.window = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.time = millisecondsNow();
    cursorPosition(posted.cursor);
    queue.messages.push_back(posted);
    return true;
}

void postQuitMessage(int exitCode)
{
    // A second call before the quit is taken only replaces the code, so one WM_QUIT results.
    queue.quitRequested = true;
    queue.quitCode = exitCode;
}

LResult defaultWindowProcedure(WindowHandle window, uint32_t message, WParam, LParam)
{
    if (message == WM_CLOSE)
        destroyWindow(window);
    return 0;
}
