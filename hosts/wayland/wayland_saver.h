// The run mode on a Wayland compositor: one view per output, the scene set
// up once in the one context all views share, and frames drawn for every
// view the compositor asks a frame of. Input ends the run as under X11,
// with one difference a blanked Wayland session needs: any key ends it,
// since no other key has a use there. The compositor keeps power and
// locking: the saver inhibits nothing.
#pragma once

#include "core/exit_code.h"

// Opens the session; when no compositor answers and X11 may be tried
// (mayFallBack), returns false having said nothing. Otherwise runs the saver
// there and returns true with the exit code in exitCode: Ok for every
// normal end (a key, a click, the wheel, more than 100 pixels of pointer
// travel, a closed view, a termination signal), Failure when no session
// could be had or the connection was lost (both said in a message box), the
// set-up status's code when the scene could not be set up.
bool runWaylandSaver(bool mayFallBack, ExitCode& exitCode);
