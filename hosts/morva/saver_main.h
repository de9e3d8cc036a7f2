// The program morva: decides from the screen-saver command line whether to
// run the saver, show the about box or end at once, and in run mode picks
// the display system (hosts/morva/saver_platform.h) and hands the run to
// its host, the Wayland one (hosts/wayland) or the X11 one (hosts/x11).
#pragma once

#include "core/exit_code.h"

// Runs the program for the command line (the arguments after the program
// name, joined by single spaces) and returns the process's exit code, as
// the list of core/exit_code.h gives them. A command line that is exactly
// "--help" or "--version" prints the usage or "morva <version>" on
// standard output and ends with Ok; every other takes the screen-saver
// rule of shell/saver_mode.h.
ExitCode saverMain(const char* commandLine);
