// The program's entry: decides from the screen-saver command line whether to
// run the saver, show the about box or end at once, and in run mode drives
// the window, the scene set-up and the message loop that draws the frames,
// paced to the monitors' refresh.
#pragma once

#include "core/exit_code.h"
#include "shell/pacing.h"

enum class SaverMode {
    About,  // an empty command line, or a lower-case 'c' first
    Run,    // 's' or 'S' first
    None,   // none of the three letters: preview, password and other requests
};

// The first 's', 'S' or 'c' decides; whatever follows it is ignored. A null
// command line counts as empty.
SaverMode decideMode(const char* commandLine);

// The run mode's message loop, on the open saver window: dispatches every
// waiting message; on a pass that finds none, draws a frame while active,
// then ends on Escape or swaps, and rewinds the animation while Tab is held.
// While the monitor sleeps (monitorPower not on) it neither draws nor swaps
// and waits for input, looking again at least once a second.
// Returns the exit code: a quit request's own (Ok from every input that ends
// the saver, Failure for a lost connection) or Ok for Escape.
// Frames are paced as the choice says (shell/pacing.h): by default not at
// all, every idle pass drawing and swapping.
ExitCode runMessageLoop(const PacingChoice& pacing = PacingChoice());

// Runs the program for the command line (the arguments after the program
// name, joined by single spaces) and returns the process's exit code, as
// the list of core/exit_code.h and the README's table give them.
ExitCode saverMain(const char* commandLine);
