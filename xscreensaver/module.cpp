#include "xscreensaver/module.h"

#include <signal.h>

#include "platform/host_window.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "shell/window.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) { stopRequested = 1; }

HostWindowRequest windowRequest(const ModuleOptions& options)
{
    HostWindowRequest request;
    request.target = options.target;
    request.windowId = options.windowId;
    request.width = kOwnWindowWidth;
    request.height = kOwnWindowHeight;
    request.title = kModuleTitle;
    return request;
}

// The same viewport and camera as the saver's window gets for its size; a
// window with no area (an unmapped preview, say) keeps the last ones.
void followSize(HostWindowSize size)
{
    if (size.width > 0 && size.height > 0)
        resizeView(static_cast<uint32_t>(size.width), size.height);
}

// Reads the host's events between frames without ever waiting for them,
// so frames come as fast as the swaps allow, like the saver's own loop.
void drawUntilStopped(HostWindow* window)
{
    HostWindowSize shown = hostWindowSize(window);
    while (!stopRequested) {
        if (!pumpHostWindow(window))
            return;
        const HostWindowSize size = hostWindowSize(window);
        if (size != shown) {
            followSize(size);
            shown = size;
        }
        drawFrame();
        if (!presentHostFrame(window))
            return;
    }
}

}  // namespace

void installStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

int runModule(const ModuleOptions& options)
{
    HostWindow* window = openHostWindow(windowRequest(options));
    if (window == nullptr)
        return kModuleFailureExitCode;
    if (!attachGlContext(window)) {
        closeHostWindow(window);
        return kModuleFailureExitCode;
    }
    followSize(hostWindowSize(window));
    setupScene();
    drawUntilStopped(window);
    closeHostWindow(window);
    return 0;
}
