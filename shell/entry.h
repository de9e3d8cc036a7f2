// The program's entry: decides from the screen-saver command line whether to
// run the saver, show the about box or end at once, and in run mode drives
// the window, the scene set-up and the message loop that draws the frames,
// paced to the monitors' refresh.
#pragma once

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
// Returns the exit code: a quit request's own (0 from every input that ends
// the saver) or 0 for Escape.
// Frames are paced as the choice says (shell/pacing.h): by default not at
// all, every idle pass drawing and swapping.
int runMessageLoop(const PacingChoice& pacing = PacingChoice());

// Runs the program for the command line (the arguments after the program
// name, joined by single spaces) and returns the process exit code: 0 for
// every normal end, including a saver stopped by Escape, a click, mouse
// movement, a close request, a termination signal or its window destroyed
// by another client; 1 when no window could be made, the connection to the
// display broke or the scene could not be loaded; -1 (255 to the parent)
// for a GL error while uploading the scene.
int saverMain(const char* commandLine);
