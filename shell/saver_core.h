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

#include <cstdint>
#include <iostream>

// How set-up ended.
enum class SaverStatus : int {
    Ok,
    SceneMissing,  // the scene could not be loaded (or has no shader)
    GlError,       // a GL error while uploading the textures
};

// One row per status: its name, the process exit code a host ends with, and
// the message box text set-up shows for it (null when there is none: the GL
// error has its own line on standard error).
struct SaverStatusRow {
    SaverStatus status;
    const char* name;
    int exitCode;
    const char* message;
};

constexpr int kSaverStatusCount = 3;
extern const SaverStatusRow kSaverStatuses[kSaverStatusCount];

const SaverStatusRow& saverStatusRow(SaverStatus status);
// What a host's main returns for the status: 0, 1, or -1 (which the
// process's parent sees as 255).
inline int saverExitCode(SaverStatus status) { return saverStatusRow(status).exitCode; }

// The view every host draws in: the last size given to resizeView. The
// stand-alone saver opens its window at this size.
struct SaverView {
    uint32_t windowWidth = 800;
    uint32_t windowHeight = 600;
};
extern SaverView saverView;

// Viewport and camera for a client size. A window taller than wide shows the
// horizontal extent a square one does rather than a crop of it. A zero
// height (a minimised window) has no proportions and is skipped.
void resizeView(uint32_t width, int32_t height);

// Makes the Windows directory current, loads and uploads the scene, gives
// the global surface its scene values and draws every blob's random motion.
// On a failure it has shown why and returns a status other than Ok. The
// load log (what was loaded, or what could not be read) goes to `loadLog`:
// the saver's standard output, or what the module keeps until it knows the
// load failed.
SaverStatus setupScene(std::ostream& loadLog = std::cout);

// The frames are drawn in a newly made GL context from now on: what they kept
// of an earlier one is dropped without touching GL (glContextMade: the GL
// state cache, the layers' texture set-ups, the scene's texture names, the
// trail image). Every host calls it once its context is current, before the
// scene is set up.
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

// One frame into the back buffer; the host swaps it.
void drawFrame(const FrameStyle& style = FrameStyle());
