// The saver core: what every host (the stand-alone saver, the xscreensaver
// module, the preview renderer) calls to show the scene in a window it has
// made and whose GL context is current. A host sizes the view, sets the
// scene up once, then draws frames and swaps them itself.
//
// Set-up says how it went as a SaverStatus. A failure has already been told
// (the message box, or the GL error line on standard error, and the load
// log); the host releases its window and returns the status's exit code
// from its main, so the process ends only there and the global objects are
// destroyed in their fixed order as at any other end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>

#include "core/exit_code.h"

// How set-up ended, as one list: each status's name, the exit code a host
// ends with (core/exit_code.h), and the message box text set-up shows for it
// (null when there is none: the GL error has its own line on standard
// error).
// X(name, exit code, message box text)
#define MORVA_SAVER_STATUSES(X)                                                  \
    X(Ok, ExitCode::Ok, nullptr)                                                 \
    /* the scene could not be loaded (or has no shader) */                       \
    X(SceneMissing, ExitCode::Failure, "erreur : datas untrouvable")             \
    /* a GL error while uploading the textures */                                \
    X(GlError, ExitCode::GlError, nullptr)

enum class SaverStatus : int {
#define MORVA_SAVER_STATUS_VALUE(name, exitCode, message) name,
    MORVA_SAVER_STATUSES(MORVA_SAVER_STATUS_VALUE)
#undef MORVA_SAVER_STATUS_VALUE
};

struct SaverStatusRow {
    SaverStatus status;
    ExitCode exitCode;
    const char* message;
};

// In the enum's order, so a status is its row's index.
constexpr SaverStatusRow kSaverStatuses[] = {
#define MORVA_SAVER_STATUS_ROW(name, exitCode, message) {SaverStatus::name, exitCode, message},
    MORVA_SAVER_STATUSES(MORVA_SAVER_STATUS_ROW)
#undef MORVA_SAVER_STATUS_ROW
};

constexpr const SaverStatusRow& saverStatusRow(SaverStatus status) { return kSaverStatuses[size_t(status)]; }
// What a host's main ends with for the status.
constexpr ExitCode saverExitCode(SaverStatus status) { return saverStatusRow(status).exitCode; }

// The drawable every host draws in: the last size given to resizeView. The
// stand-alone saver opens its window at this size.
struct SaverView {
    uint32_t windowWidth = 800;
    uint32_t windowHeight = 600;
};
extern SaverView saverView;

// Viewport and camera for a client size: one view over the whole drawable.
// A window taller than wide shows the horizontal extent a square one does
// rather than a crop of it. A zero height (a minimised window) has no
// proportions and is skipped.
void resizeView(uint32_t width, int32_t height);

// ---- One scene, several views ---------------------------------------------
// The scene (blobs, surface, caustics frame, animation clock, frame counter)
// moves once per frame; a view shows the whole of it, framed for its own
// shape, from the same eye: its rectangle, viewport and camera, and its own
// trails (kept image or kept back buffer). Two views of the same size show
// the same picture. A host with several monitors or outputs places one view
// per monitor, in one drawable (a viewport and scissor each) or each in a
// drawable of its own (all drawn with the same GL context).
//
// Until a host places views (resizeView places one) there is one, drawn
// into whatever viewport and camera GL holds.

// Where a view lies: its rectangle in pixels of the drawable it is drawn
// into, from that drawable's top-left corner (as window systems give
// monitors and outputs), and the drawable's size.
struct ViewPlace {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t drawableWidth = 0;
    uint32_t drawableHeight = 0;
    // The host's own name for the view (a Wayland output's id), by which it
    // finds the view again; a host whose views are told apart by their
    // places alone (several in one window) leaves every id 0.
    uint32_t id = 0;
};
inline bool operator==(const ViewPlace& a, const ViewPlace& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.drawableWidth == b.drawableWidth && a.drawableHeight == b.drawableHeight && a.id == b.id;
}
inline bool operator!=(const ViewPlace& a, const ViewPlace& b) { return !(a == b); }

// Replaces the views by one per place, in order, as many as there are
// places (those with no area are left out). A view whose place (id
// included) is unchanged keeps its trails; any other starts from black, as
// a new window does. A view that is gone releases its GL objects and ends
// its worker, so the context the frames are drawn in must be current. The
// first view's viewport and camera are loaded.
void placeViews(const ViewPlace* places, uint32_t count);
uint32_t viewCount();
// The place of view index (an unplaced view's is all zero).
ViewPlace viewPlace(uint32_t index);

// One view of the scene (shell/views.h): its place, camera, trails, worker
// and mesh.
struct View;
// The placed view whose place has this id (the first, if several share it);
// null when there is none.
View* findView(uint32_t id);

// Once per frame, before its views are drawn: the blobs move to their places
// at this frame's time, the caustics frame is picked, and the clock and the
// frame counter step on.
void stepScene();

// Makes the Windows directory current, loads and uploads the scene, gives
// the global surface its scene values and draws every blob's random motion.
// On a failure it has shown why and returns a status other than Ok. The
// load log (what was loaded, or what could not be read) goes to `loadLog`:
// the saver's standard output, or what the module keeps until it knows the
// load failed.
SaverStatus setupScene(std::ostream& loadLog = std::cout);
// Before a host opens its window: the Windows directory is made current and
// the scene is loaded on a helper thread (ResourceSet::startLoad) while the
// window and the GL start. setupScene joins it where it would load, writes
// its log out byte for byte and goes on as if it had loaded then; without
// this call it loads itself, with the same outcome. Nothing when
// MORVA_WORKERS=0, or when a load was started already (a host that falls
// back to another display starts the same scene twice).
void startSceneLoad();

// The frames are drawn in a newly made GL context from now on: what they kept
// of an earlier one is dropped without touching GL (the GL state record, the
// layers' texture set-ups, the scene's texture names, the views' trails and
// which view GL holds). Every host calls it once its context is current,
// before the scene is set up.
void useNewGlContext();

// How the trails survive the swap, chosen once when a GL context is made:
// backBufferKept is what the GL guarantees (probeBackBufferKept,
// glWindowKeepsBackBuffer); drawnOver says that the program draws something
// over each frame after drawFrame and before the swap (a frame-rate overlay),
// which must stay out of the trails and so selects the copy scheme.
// MORVA_TRAILS=copy|kept forces a scheme; MORVA_VERBOSE=1 says the one in
// force in one line on standard error. Until it is called: copy.
void chooseTrails(bool backBufferKept, bool drawnOver);
// The scheme in force, by name ("copy", "kept"), for a host's report.
const char* trailSchemeInForce();

// How a host wants the frame drawn, beyond what the saver itself does.
struct FrameStyle {
    bool wireframe = false;  // the surface's triangles as outlines; fade and trails as ever
};

// The view's image of the frame stepScene last made, into the current
// drawable: its viewport, scissor and camera are loaded when another view's
// were, then its trails, the fade and the surface seen by its camera. The
// host swaps the drawable once every view in it is drawn.
void drawView(View& view, const FrameStyle& style = FrameStyle());

// One frame into the back buffer: stepScene, then every view; the host swaps it.
void drawFrame(const FrameStyle& style = FrameStyle());
