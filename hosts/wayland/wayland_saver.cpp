#include "hosts/wayland/wayland_saver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/verbose.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/frame.h"
#include "shell/pointer_travel.h"
#include "shell/saver_core.h"
#include "wayland/wayland_session.h"

namespace {

constexpr uint32_t kErrorStyle = MB_OK | MB_ICONEXCLAMATION;
// The longest wait for the compositor while no view wants a frame; a
// termination signal cuts it short.
constexpr int kIdleWaitMs = 250;

void fail(const std::string& text) { messageBox(nullptr, text.c_str(), "ERROR", kErrorStyle); }

// The pointer's travel in the compositor's space (shell/pointer_travel.h).
struct PointerTravel {
    bool seen = false;
    int32_t x = 0, y = 0;
    uint32_t travel = 0;

    bool movedTo(int32_t newX, int32_t newY)
    {
        if (seen)
            travel += travelBetween(x, y, newX, newY);
        seen = true;
        x = newX;
        y = newY;
        return travelEndsSaver(travel);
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

// What one view has been drawn: its size and its surface's at the last
// frame (a new or resized view gets its viewport and camera), the scene
// step it last showed, and its frames since the first, for the frame-rate
// line MORVA_VERBOSE=1 writes at the end.
struct ViewRecord {
    std::string name;
    int32_t width = 0, height = 0;
    uint32_t surface = 0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    uint64_t shownStep = 0;  // none yet: the scene's steps count from 1
    uint64_t frames = 0;
    std::chrono::steady_clock::time_point first, last;
};

// The run's own state between frames: the places last given to placeViews
// (one per output, each with its output's id), and each output's record.
struct WaylandRun {
    WaylandSession* session = nullptr;
    PointerTravel pointer;
    std::vector<ViewPlace> places;
    std::map<uint32_t, ViewRecord> views;
    uint64_t sceneSteps = 0;  // stepScene calls so far
    bool preserved = false;
    bool keptGivenUp = false;  // a buffer age other than 1 was seen
};

// Under the kept scheme a buffer of any other age than 1 after a swap has
// lost the last frame: from then on the frame keeps its own copy (unless
// MORVA_TRAILS forces the kept scheme). A surface's first frame at its size
// follows no swap of that size (its buffer is new, age 0) and starts from
// black anyway, so its age says nothing. `view` is the surface's first.
void keepTrailsHonest(WaylandRun& run, const WaylandView& view)
{
    if (run.keptGivenUp || trailScheme() != TrailScheme::Kept || run.preserved ||
        !waylandReportsBufferAge(run.session))
        return;
    const auto record = run.views.find(view.id);
    if (record == run.views.end() || record->second.frames == 0 || record->second.surface != view.surface ||
        record->second.surfaceWidth != view.surfaceWidth || record->second.surfaceHeight != view.surfaceHeight)
        return;
    if (!viewStartsFromLastFrame(run.session, view.surface)) {
        run.keptGivenUp = true;
        chooseTrails(false, false);
    }
}

// One view per output, each at its place in the surface that shows it (the
// output's own, mostly), placed again whenever an output comes, goes or
// changes size: a view whose place is unchanged keeps its trails, a new or
// moved one starts from black. Views that go release their GL objects, so
// the context is made current on the surface of a view that stays first.
void placeOutputViews(WaylandRun& run, const std::vector<WaylandView>& views)
{
    std::vector<ViewPlace> places;
    for (const WaylandView& view : views) {
        ViewPlace place;
        place.x = view.surfaceX;
        place.y = view.surfaceY;
        place.width = uint32_t(view.width);
        place.height = uint32_t(view.height);
        place.drawableWidth = uint32_t(view.surfaceWidth);
        place.drawableHeight = uint32_t(view.surfaceHeight);
        place.id = view.id;
        places.push_back(place);
    }
    if (places.empty() || places == run.places)
        return;
    if (!makeViewCurrent(run.session, views.front().surface))
        return;
    placeViews(places.data(), uint32_t(places.size()));
    run.places = places;
}

// Every placed view of the surface `views[first]` belongs to, then one swap.
void drawSurface(WaylandRun& run, const std::vector<WaylandView>& views, size_t first)
{
    const uint32_t surface = views[first].surface;
    if (!makeViewCurrent(run.session, surface))
        return;
    keepTrailsHonest(run, views[first]);
    for (size_t at = first; at < views.size(); ++at)
        if (View* placed = views[at].surface == surface ? findView(views[at].id) : nullptr)
            drawView(*placed);
    presentView(run.session, surface);
    const auto now = std::chrono::steady_clock::now();
    for (size_t at = first; at < views.size(); ++at) {
        const WaylandView& view = views[at];
        if (view.surface != surface || findView(view.id) == nullptr)
            continue;
        ViewRecord& record = run.views[view.id];
        record.name = view.name;
        record.width = view.width;
        record.height = view.height;
        record.surface = surface;
        record.surfaceWidth = view.surfaceWidth;
        record.surfaceHeight = view.surfaceHeight;
        record.shownStep = run.sceneSteps;
        record.last = now;
        if (record.frames++ == 0)
            record.first = record.last;
    }
}

// Whether the view is the first of its surface's in the list.
bool firstOfSurface(const std::vector<WaylandView>& views, size_t at)
{
    for (size_t before = 0; before < at; ++before)
        if (views[before].surface == views[at].surface)
            return false;
    return true;
}

// The scene moves one step per frame of the output that asks most often,
// as under X11 it moves once per swap whatever the monitors: a surface
// asking for a frame when it already shows the latest step gets the next
// one, any other surface is drawn at the latest step. Outputs whose frames
// come at different moments (each output has its own refresh) thus share
// steps rather than each adding its own, and an output that asks for no
// frames (hidden, off) holds nothing back. True when any view was drawn.
bool drawReadyViews(WaylandRun& run)
{
    const std::vector<WaylandView> views = waylandViews(run.session);
    placeOutputViews(run, views);
    bool drew = false;
    for (size_t at = 0; at < views.size(); ++at) {
        const WaylandView& view = views[at];
        if (!view.readyForFrame || !firstOfSurface(views, at) || findView(view.id) == nullptr)
            continue;
        if (run.views[view.id].shownStep == run.sceneSteps) {
            stepScene();
            ++run.sceneSteps;
        }
        drawSurface(run, views, at);
        drew = true;
    }
    return drew;
}

// One line per view that was drawn: its frames per second from its first
// frame to its last (none to tell from a single frame).
void reportFrameRates(const WaylandRun& run)
{
    std::fprintf(stderr, "morva: wayland: the scene moved %llu steps\n",
                 static_cast<unsigned long long>(run.sceneSteps));
    for (const auto& [id, record] : run.views) {
        if (record.frames == 0)
            continue;
        const double seconds = std::chrono::duration<double>(record.last - record.first).count();
        std::fprintf(stderr, "morva: wayland: output %s (%dx%d): %llu frames, %.1f per second\n",
                     record.name.empty() ? std::to_string(id).c_str() : record.name.c_str(),
                     record.width, record.height, static_cast<unsigned long long>(record.frames),
                     seconds > 0 ? double(record.frames - 1) / seconds : 0.0);
    }
}

ExitCode connectionLostCode(WaylandSession* session)
{
    fail(waylandConnectionFailure(session));
    return ExitCode::Failure;
}

// Until the first output's view is configured there is nothing to make the
// context current on, and so nothing to set the scene up in. True once one
// is; false with exitCode set when the run ended before that.
bool waitForFirstView(WaylandRun& run, WaylandView& first, ExitCode& exitCode)
{
    for (;;) {
        const std::vector<WaylandView> views = waylandViews(run.session);
        if (!views.empty()) {
            first = views.front();
            return true;
        }
        if (takeTerminationRequest() || inputEnds(run.session, run.pointer)) {
            exitCode = ExitCode::Ok;
            return false;
        }
        if (!pumpWaylandSession(run.session, kIdleWaitMs)) {
            exitCode = connectionLostCode(run.session);
            return false;
        }
    }
}

ExitCode drawUntilEnded(WaylandRun& run)
{
    WaylandView first;
    ExitCode exitCode = ExitCode::Ok;
    if (!waitForFirstView(run, first, exitCode))
        return exitCode;
    if (!makeViewCurrent(run.session, first.surface)) {
        fail("Can't Activate The GL Rendering Context.");
        return ExitCode::Failure;
    }
    useNewGlContext();
    run.preserved = waylandKeepsBackBuffer(run.session);
    chooseTrails(run.preserved || waylandReportsBufferAge(run.session), false);
    resizeView(uint32_t(first.surfaceWidth), first.surfaceHeight);
    const SaverStatus status = setupScene();
    if (status != SaverStatus::Ok)
        return saverExitCode(status);
    for (;;) {
        if (takeTerminationRequest() || inputEnds(run.session, run.pointer))
            return ExitCode::Ok;
        const bool drew = drawReadyViews(run);
        if (!pumpWaylandSession(run.session, drew ? 0 : kIdleWaitMs))
            return connectionLostCode(run.session);
    }
}

}  // namespace

bool runWaylandSaver(bool mayFallBack, ExitCode& exitCode)
{
    std::string failure;
    WaylandRun run;
    startSceneLoad();  // kept for the X11 saver when this falls back
    run.session = openWaylandSession(nullptr, failure);
    if (run.session == nullptr) {
        if (terminationPending()) {
            exitCode = ExitCode::Ok;  // ended before it began: nothing to tell
            return true;
        }
        if (mayFallBack)
            return false;
        fail(failure);
        exitCode = ExitCode::Failure;
        return true;
    }
    if (verboseRequested())
        std::fprintf(stderr, "morva: wayland: one %s per output\n",
                     waylandShellName(waylandShell(run.session)));
    exitCode = drawUntilEnded(run);
    if (verboseRequested())
        reportFrameRates(run);
    closeWaylandSession(run.session);
    return true;
}
