// Starting the saver on GNOME, through mutter's idle monitor on the session
// bus (org.gnome.Mutter.IdleMonitor): an idle watch of the delay starts the
// saver; a user-active watch, added as the saver starts, says when the
// user is back, and only then is the next idle watch added, so a saver that
// ends of itself (it failed, or was ended from outside) is not started
// again until the user has been active and then idle once more.
//
// The delay is --timeout's, else GNOME's own idle delay (the
// org.gnome.desktop.session idle-delay setting, Screen Blank in Settings),
// followed when it changes; 0 there ("Never") starts nothing until it
// changes. GNOME Shell's overview shows every window as a thumbnail, the
// saver's too: it is closed before the saver starts, or the helper says why
// it cannot be.
//
// Invariants: at most one saver runs; while one runs no idle watch is
// armed; a termination signal ends the saver (SIGTERM) before the helper.
#pragma once

#include <cstdint>
#include <string>

#include "core/exit_code.h"

// Whether mutter's idle monitor answers on the session bus.
bool gnomeIdleMonitorAnswers();

// Runs until a termination signal (Ok) or until the idle monitor or the
// bus goes away (Failure, with a line on standard error). `saver` is the
// program started as `saver s`; timeoutSeconds 0 takes GNOME's delay.
ExitCode runGnomeIdle(const std::string& saver, uint32_t timeoutSeconds);
