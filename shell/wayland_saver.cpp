#include "shell/wayland_saver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/frame.h"
#include "shell/saver_core.h"
#include "wayland/wayland_session.h"

namespace {

constexpr uint32_t kErrorStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr int kFailureExitCode = 1;
constexpr int kNormalEndExitCode = 0;
// The longest wait for the compositor while no view wants a frame; a
// termination signal cuts it short.
constexpr int kIdleWaitMs = 250;
constexpr int64_t kTravelToQuit = 100;  // pixels of summed pointer movement

void fail(const std::string& text) { messageBox(nullptr, text.c_str(), "ERROR", kErrorStyle); }

bool verbose()
{
    const char* value = std::getenv("MORVA_VERBOSE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Summed |dx| + |dy| of the pointer in the compositor's space, from the
// first position seen, which only sets the start.
struct PointerTravel {
    bool seen = false;
    int32_t x = 0, y = 0;
    int64_t travel = 0;

    bool movedTo(int32_t newX, int32_t newY)
    {
        if (seen)
            travel += std::llabs(int64_t(newX) - x) + std::llabs(int64_t(newY) - y);
        seen = true;
        x = newX;
        y = newY;
        return travel > kTravelToQuit;
    }
};

// Whether the input since the last look ends the saver.
bool inputEnds(WaylandSession* session, PointerTravel& pointer)
{
    bool ends = false;
    for (const WaylandInputEvent& event : takeWaylandInput(session)) {
        if (event.kind == WaylandInputKind::PointerAt)
            ends = pointer.movedTo(event.x, event.y) || ends;
        else
            ends = true;  // a key, a button, the wheel, a closed view
    }
    return ends;
}

// What one view has been drawn: its size at the last frame (a new or
// resized view gets its viewport and camera), and its frames since the
// first, for the frame-rate line MORVA_VERBOSE=1 writes at the end.
struct ViewRecord {
    std::string name;
    int32_t width = 0, height = 0;
    uint64_t frames = 0;
    std::chrono::steady_clock::time_point first, last;
};

// The run's own state between frames.
struct WaylandRun {
    WaylandSession* session = nullptr;
    PointerTravel pointer;
    std::map<uint32_t, ViewRecord> views;
    bool preserved = false;
    bool keptGivenUp = false;  // a buffer age other than 1 was seen
};

// Under the kept scheme a buffer of any other age than 1 has lost the last
// frame: from then on the frame keeps its own copy (unless MORVA_TRAILS
// forces the kept scheme).
void keepTrailsHonest(WaylandRun& run, uint32_t id)
{
    if (run.keptGivenUp || trailScheme() != TrailScheme::Kept || run.preserved ||
        !waylandReportsBufferAge(run.session))
        return;
    if (!viewStartsFromLastFrame(run.session, id)) {
        run.keptGivenUp = true;
        chooseTrails(false, false);
    }
}

void drawView(WaylandRun& run, const WaylandView& view)
{
    if (!makeViewCurrent(run.session, view.id))
        return;
    keepTrailsHonest(run, view.id);
    ViewRecord& record = run.views[view.id];
    if (record.width != view.width || record.height != view.height) {
        resizeView(uint32_t(view.width), view.height);
        record.width = view.width;
        record.height = view.height;
    }
    drawFrame();
    presentView(run.session, view.id);
    record.name = view.name;
    record.last = std::chrono::steady_clock::now();
    if (record.frames++ == 0)
        record.first = record.last;
}

// One line per view that was drawn: its frames per second over the run.
void reportFrameRates(const WaylandRun& run)
{
    for (const auto& [id, record] : run.views) {
        if (record.frames < 2)
            continue;
        const double seconds = std::chrono::duration<double>(record.last - record.first).count();
        std::fprintf(stderr, "morva: wayland: output %s (%dx%d): %llu frames, %.1f per second\n",
                     record.name.empty() ? std::to_string(id).c_str() : record.name.c_str(),
                     record.width, record.height, static_cast<unsigned long long>(record.frames),
                     seconds > 0 ? double(record.frames - 1) / seconds : 0.0);
    }
}

// Draws one frame in every view that wants one; true when any did.
bool drawReadyViews(WaylandRun& run)
{
    bool drew = false;
    for (const WaylandView& view : waylandViews(run.session)) {
        if (!view.readyForFrame)
            continue;
        drawView(run, view);
        drew = true;
    }
    return drew;
}

int connectionLostCode(WaylandSession* session)
{
    fail(waylandConnectionFailure(session));
    return kFailureExitCode;
}

// Until the first output's view is configured there is nothing to make the
// context current on, and so nothing to set the scene up in. True once one
// is; false with exitCode set when the run ended before that.
bool waitForFirstView(WaylandRun& run, WaylandView& first, int& exitCode)
{
    for (;;) {
        const std::vector<WaylandView> views = waylandViews(run.session);
        if (!views.empty()) {
            first = views.front();
            return true;
        }
        if (takeTerminationRequest() || inputEnds(run.session, run.pointer)) {
            exitCode = kNormalEndExitCode;
            return false;
        }
        if (!pumpWaylandSession(run.session, kIdleWaitMs)) {
            exitCode = connectionLostCode(run.session);
            return false;
        }
    }
}

int drawUntilEnded(WaylandRun& run)
{
    WaylandView first;
    int exitCode = kNormalEndExitCode;
    if (!waitForFirstView(run, first, exitCode))
        return exitCode;
    if (!makeViewCurrent(run.session, first.id)) {
        fail("Can't Activate The GL Rendering Context.");
        return kFailureExitCode;
    }
    useNewGlContext();
    run.preserved = waylandKeepsBackBuffer(run.session);
    chooseTrails(run.preserved || waylandReportsBufferAge(run.session), false);
    resizeView(uint32_t(first.width), first.height);
    run.views[first.id].width = first.width;
    run.views[first.id].height = first.height;
    const SaverStatus status = setupScene();
    if (status != SaverStatus::Ok)
        return saverExitCode(status);
    for (;;) {
        if (takeTerminationRequest() || inputEnds(run.session, run.pointer))
            return kNormalEndExitCode;
        const bool drew = drawReadyViews(run);
        if (!pumpWaylandSession(run.session, drew ? 0 : kIdleWaitMs))
            return connectionLostCode(run.session);
    }
}

}  // namespace

bool runWaylandSaver(bool mayFallBack, int& exitCode)
{
    std::string failure;
    WaylandRun run;
    run.session = openWaylandSession(nullptr, failure);
    if (run.session == nullptr) {
        if (mayFallBack)
            return false;
        fail(failure);
        exitCode = kFailureExitCode;
        return true;
    }
    if (verbose())
        std::fprintf(stderr, "morva: wayland: one %s per output\n",
                     waylandShellName(waylandShell(run.session)));
    exitCode = drawUntilEnded(run);
    if (verbose())
        reportFrameRates(run);
    closeWaylandSession(run.session);
    return true;
}
