#include "hosts/xscreensaver/module.h"

#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cmath>
#include <iostream>
#include <sstream>

#include "gl/render_device.h"
#include "platform/host_window.h"
#include "shell/saver_core.h"
#include "hosts/xscreensaver/frame_rate.h"

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr long kNanosecondsPerMicrosecond = 1000;
constexpr long kNanosecondsPerSecond = 1000000000;

// The signal that asked for the stop; 0 while none has.
volatile sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal) { stopSignal = signal; }

HostWindowRequest windowRequest(const ModuleOptions& options)
{
    HostWindowRequest request;
    request.target = options.target;
    request.windowId = options.windowId;
    request.displayName = options.displayName.c_str();
    request.width = kOwnWindowWidth;
    request.height = kOwnWindowHeight;
    request.geometry = options.geometry;
    request.synchronous = options.synchronous;
    request.title = kModuleTitle;
    request.className = kModuleWindowClass;
    // The overlay needs the copy scheme anyway (it is drawn over the frame),
    // so only without it is a keeping child worth its window.
    request.keepBackBuffer = !options.showFrameRate;
    return request;
}

// The same viewport and camera as the saver's window gets for its size; a
// window with no area (an unmapped preview, say) keeps the last ones.
void followSize(HostWindowSize size)
{
    if (size.width > 0 && size.height > 0)
        resizeView(static_cast<uint32_t>(size.width), size.height);
}

timespec now()
{
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

double seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; }

timespec later(timespec t, long microseconds)
{
    const long long nanoseconds = t.tv_nsec + (long long)microseconds * kNanosecondsPerMicrosecond;
    t.tv_sec += time_t(nanoseconds / kNanosecondsPerSecond);
    t.tv_nsec = long(nanoseconds % kNanosecondsPerSecond);
    return t;
}

// Sleeps until the frame that started at `start` has taken `delay`
// microseconds. A frame that already took longer starts the next one at
// once: a slow frame is not made up for by rushing the ones after it. A stop
// signal cuts the sleep short, and so does anything from the server: what
// came is read at once, so a window destroyed or closed during a long delay
// ends the wait (false) rather than the next frame. A resize is only noted;
// the next frame comes when it is due.
bool waitForNextFrame(HostWindow* window, const timespec& start, long delay)
{
    if (delay <= 0)
        return true;
    const double due = seconds(later(start, delay));
    while (!stopSignal) {
        const double left = due - seconds(now());
        if (left <= 0)
            return true;
        const int timeoutMs = static_cast<int>(std::ceil(left * 1000.0));
        if (waitForHostWindowEvents(window, timeoutMs) && !pumpHostWindow(window))
            return false;
    }
    return true;
}

struct FrameLoop {
    HostWindow* window = nullptr;
    FrameStyle style;
    long delay = kDefaultFrameDelay;
    FrameRateOverlay* overlay = nullptr;  // null: no overlay
    FrameRateCounter counter;
};

// Whether the GL can draw the window at its size; when it cannot, a line
// on standard error has said so.
bool fitsGl(HostWindowSize size)
{
    return RenderDevice::windowFits(static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height));
}

// Reads the host's events between frames, and while it waits for the next.
// False when the window has grown beyond what the GL can draw.
bool drawUntilStopped(FrameLoop& loop)
{
    HostWindowSize shown = hostWindowSize(loop.window);
    while (!stopSignal) {
        const timespec start = now();
        if (!pumpHostWindow(loop.window))
            return true;
        const HostWindowSize size = hostWindowSize(loop.window);
        if (size != shown) {
            if (!fitsGl(size))
                return false;
            followSize(size);
            shown = size;
        }
        drawFrame(loop.style);
        if (loop.overlay != nullptr) {
            loop.counter.frameShown(seconds(start));
            loop.overlay->draw(loop.counter.text());
        }
        if (!presentHostFrame(loop.window) || !waitForNextFrame(loop.window, start, loop.delay))
            return true;
    }
    return true;
}

}  // namespace

void installStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
    // A closed standard output or error makes the writes to it fail instead
    // of ending the module with its window and context unreleased.
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
}

ModuleEnd runModule(const ModuleOptions& options)
{
    startSceneLoad();
    HostWindow* window = openHostWindow(windowRequest(options));
    if (window == nullptr)
        return ModuleEnd{ExitCode::Failure, false};
    if (!attachGlContext(window)) {
        closeHostWindow(window);
        return ModuleEnd{ExitCode::Failure, false};
    }
    useNewGlContext();
    // Before anything is drawn or swapped, which the driver cannot do beyond
    // its limit.
    if (!fitsGl(hostWindowSize(window))) {
        closeHostWindow(window);
        return ModuleEnd{ExitCode::Failure, false};
    }
    // The overlay is drawn over each finished frame, so it needs the copy
    // scheme to stay out of the trails; only without it is the GL asked
    // whether it keeps the back buffer (the probe swaps once).
    const bool drawnOver = options.showFrameRate;
    chooseTrails(!drawnOver && hostWindowKeepsBackBuffer(window), drawnOver);
    followSize(hostWindowSize(window));
    // A failure has been told on standard error; what the module holds of
    // the server goes back before the process ends (a given window is not
    // ours and stays). The load log is shown only then: under the daemon a
    // module that starts well says nothing.
    std::ostringstream loadLog;
    const SaverStatus status = setupScene(loadLog);
    if (status != SaverStatus::Ok) {
        std::cout << loadLog.str() << std::flush;
        closeHostWindow(window);
        return ModuleEnd{saverExitCode(status), true};
    }

    FrameLoop loop;
    loop.window = window;
    loop.style.wireframe = options.wireframe;
    loop.delay = options.frameDelay;
    FrameRateOverlay overlay;
    if (options.showFrameRate && overlay.open(overlayScale(currentScreenDpi())))
        loop.overlay = &overlay;
    const bool drawable = drawUntilStopped(loop);
    overlay.close();
    closeHostWindow(window);
    return ModuleEnd{drawable ? ExitCode::Ok : ExitCode::Failure, false};
}

void endByStopSignal()
{
    const int signal = stopSignal;
    if (signal == 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}
