// The X11 host of the run mode: the saver window over every monitor, the
// scene set-up and the message loop that draws the frames, paced to the
// monitors' refresh.
#pragma once

#include "core/exit_code.h"
#include "hosts/x11/pacing.h"

// The run mode's message loop, on the open saver window: dispatches every
// waiting message; on a pass that finds none, draws a frame while active,
// then ends on Escape or swaps, and rewinds the animation while Tab is held.
// While the monitor sleeps (monitorPower not on) it neither draws nor swaps
// and waits for input, looking again at least once a second.
// Returns the exit code: a quit request's own (Ok from every input that ends
// the saver, Failure for a lost connection) or Ok for Escape.
// Frames are paced as the choice says (hosts/x11/pacing.h): by default not at
// all, every idle pass drawing and swapping.
ExitCode runMessageLoop(const PacingChoice& pacing = PacingChoice());

// The whole run on X11 ($DISPLAY): opens the window, sets the scene up, runs
// the message loop and returns the process's exit code (a failure has been
// told by then).
ExitCode runX11Saver();
