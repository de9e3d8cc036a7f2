// The xscreensaver module: the saver's scene, frames, camera and resize in
// a window that the host names (or one of its own), drawn until the host
// ends it with a termination signal or destroys the window. Input is the
// host's business and is never read here; the cursor and the server's
// blanking are left alone too.
//
// Frames are paced by the options' delay, counted from one frame's start to
// the next; the animation advances one fixed step per frame drawn, as in the
// stand-alone saver. The frame-rate overlay, when on, is drawn over each
// finished frame after the trails have kept it.
#pragma once

#include "core/exit_code.h"

#include "hosts/xscreensaver/options.h"

constexpr char kModuleTitle[] = "morva!";
// The stand-alone saver's window class, so that window tools which pick the
// saver's window out by class find this one too.
constexpr char kModuleWindowClass[] = "OpenGL";
constexpr int kOwnWindowWidth = 800;
constexpr int kOwnWindowHeight = 600;

// SIGTERM, SIGINT and SIGHUP end the frame loop at the next frame (or sleep)
// instead of the process at once, so the context is released on the way out.
void installStopSignals();

// How runModule ended: the exit code, and whether it was the scene's
// set-up that failed. That ends the process with the set-up status's code
// even when a stop signal came meanwhile.
struct ModuleEnd {
    ExitCode exitCode = ExitCode::Ok;
    bool setupFailed = false;
};

// Opens the window, sets the scene up and draws until stopped. The exit
// code is Ok for a stop or a vanished window, Failure when there is no
// display, no such window or no GL context for it, or the set-up status's.
ModuleEnd runModule(const ModuleOptions& options);

// After runModule, unless the set-up failed: when a stop signal ended it,
// ends the process by that same signal, with its default action, so the
// host sees it killed by the signal it sent. Returns when no signal came.
void endByStopSignal();
