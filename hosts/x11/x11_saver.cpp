#include "hosts/x11/x11_saver.h"

#include <chrono>
#include <cstdlib>

#include "gl/render_device.h"
#include "hosts/x11/window.h"
#include "platform/gl_context.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "shell/frame.h"
#include "shell/saver_core.h"

namespace {

constexpr uint8_t kColourBits = 32;
// How often the loop asks whether the monitor sleeps while it draws, and
// the longest it sleeps between two looks while the monitor does.
constexpr auto kMonitorCheckPeriod = std::chrono::milliseconds(250);
constexpr uint32_t kMonitorSleepWaitMs = 1000;

// Whether the monitor shows anything, asked at most once a period: nothing
// is drawn for a monitor in standby, suspend or off.
class MonitorWatch {
public:
    bool awake()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextCheck_) {
            awake_ = monitorPower() == MonitorPower::On;
            nextCheck_ = now + kMonitorCheckPeriod;
        }
        return awake_;
    }
    // The next look asks again, whatever the period says.
    void recheck() { nextCheck_ = std::chrono::steady_clock::time_point(); }

private:
    bool awake_ = true;
    std::chrono::steady_clock::time_point nextCheck_;
};

}  // namespace

// Polls without waiting for messages while the monitor is on: every pass
// that finds no message and whose frame is due draws a frame (while active)
// and swaps; one whose frame is not due yet sleeps until it is, or until
// input comes. Unpaced, every pass is due and the frame rate is what the
// swap allows. While the monitor sleeps nothing is drawn or
// swapped: the pass sleeps until input arrives or a second has passed, and
// the animation carries on from where it stopped once the monitor is on.
// Ends on WM_QUIT, whose exit code it returns, or on Escape, which is a
// normal end (0) like every other way the saver is stopped, or with 1 when
// the window is larger than the GL can draw.
//
// Escape and Tab act on the idle pass, but a quick tap can have both its
// press and its release read before the queue runs dry; so a key that went
// down since the last idle pass counts as held for that pass.
ExitCode runMessageLoop(const PacingChoice& pacing)
{
    const SaverWindowState& state = saverWindowState;
    bool done = false;
    bool escapeWentDown = false;
    bool tabWentDown = false;
    MonitorWatch monitor;
    FramePacer pacer;
    double pacerRate = 0;
    Message message;
    for (;;) {
        if (peekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return static_cast<ExitCode>(message.wParam);  // only exit codes are posted
            dispatchMessage(message);
            escapeWentDown = escapeWentDown || state.keys[VK_ESCAPE];
            tabWentDown = tabWentDown || state.keys[VK_TAB];
            continue;
        }
        // The view follows the window (WM_SIZE): one the GL cannot draw
        // ends the saver before anything is drawn into it; the line says why.
        if (!RenderDevice::windowFits(saverView.windowWidth, saverView.windowHeight))
            return ExitCode::Failure;
        // The monitors' refresh rate may change with the monitors.
        const double rate = pacedRate(pacing, state.refreshHz);
        if (rate != pacerRate)
            pacer.setRate(pacerRate = rate);
        const auto now = FramePacer::Clock::now();
        if (const uint32_t wait = pacer.millisecondsUntilDue(now)) {
            waitForMessage(wait);  // input cuts it short, and is read first
            continue;
        }
        pacer.frameStarted(now);
        const bool awake = monitor.awake();
        if (state.active && awake)
            drawFrame();
        if (state.keys[VK_ESCAPE] || escapeWentDown)
            done = true;
        else if (awake)
            swapBuffers(state.deviceContext);
        if (state.keys[VK_TAB] || tabWentDown)
            animTime = 0;
        tabWentDown = false;
        if (done)
            return ExitCode::Ok;
        if (!awake) {
            waitForMessage(kMonitorSleepWaitMs);
            monitor.recheck();
        }
    }
}

ExitCode runX11Saver()
{
    startSceneLoad();
    if (!openWindow(MORVA_TITLE, saverView.windowWidth, saverView.windowHeight, kColourBits))
        return saverWindowState.endedWhileOpening ? ExitCode::Ok
                                                  : ExitCode::Failure;  // the message has been shown
    coverScreen(saverWindowState.window);
    showEveryMonitor();
    // A swap that waits for the refresh paces the frames; where the GL
    // cannot make it wait, the loop sleeps to the refresh rate instead.
    PacingChoice pacing = pacingFromSetting(std::getenv(kMaxFpsSetting));
    pacing.swapWaits = setSwapInterval(saverWindowState.deviceContext, pacing.swapWaits ? 1 : 0) &&
                       pacing.swapWaits;
    // A failure has been told. The window is left to the end of the
    // process, which main brings at once with the status's code: the server
    // releases it, and lifts the blanking suspension, as the connection
    // closes.
    const SaverStatus status = setupScene();
    if (status != SaverStatus::Ok)
        return saverExitCode(status);
    const ExitCode exitCode = runMessageLoop(pacing);
    closeWindow();
    return exitCode;
}
