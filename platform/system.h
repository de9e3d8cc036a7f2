// Process-wide system services: the module handle, the "Windows directory"
// that holds the shipped scene, the current directory, the system flag that
// tells that a screen saver is running, termination signals as requests to
// end, and the monitor's power state. What follows describes the X11
// backend; on Windows (platform/win32) they are the system's own: the
// Windows directory is GetWindowsDirectoryA's, the flag is
// SPI_SETSCREENSAVERRUNNING, a request to end comes as a window message
// (WM_CLOSE, WM_ENDSESSION) rather than a signal, so no termination signal
// is ever reported, and the monitor counts as on (Windows powers it down by
// itself).
#pragma once

#include <cstdint>

class ByteString;

// Identifies the running program, as the instance of its window class.
using ModuleHandle = const void*;
ModuleHandle moduleHandle();

// The directory the scene folder "###morva!_data###" is found in:
//   1. $MORVA_WINDOWS_DIR when it is set and not empty;
//   2. <prefix>/share/morva (the configured data directory) reached from the
//      executable's own folder through the configured install layout, when
//      it holds the scene folder: an installed saver in the binary
//      directory, or the module in <libexec>/xscreensaver;
//   3. for a program inside a build tree (a marker file at the tree's top,
//      above the program), the tree's data directory;
//   4. otherwise the installed location of 2, where the scene is missing.
// The path may be of any length. Returns whether that directory exists.
bool windowsDirectory(ByteString& directory);

// Makes the path the process's current directory; false when it cannot.
bool setCurrentDirectory(const char* path);

// The system-wide "screen saver running" flag. While it is set the X server's
// own blanking is suspended (the MIT-SCREEN-SAVER suspend request), so it
// does not draw over the saver. The server ends the suspension by itself when
// the flag is cleared or the program's connection closes for any reason, so
// no end of the process can leave the server's settings changed. The
// suspension also stops the server's DPMS timeouts; while the flag is set,
// monitorPower() applies the user's DPMS timeouts in the server's place.
// The flag is shared with the X server only when a display can be opened;
// the process-local value is kept either way.
//
// Setting the flag also catches the termination signals (see below).
bool setScreenSaverRunning(bool running);
bool screenSaverRunning();

// How the process ends at once from a signal handler, where no orderly end
// can be had: given by the program's main (only a main ends the process),
// as _exit. Until it is given, nothing of this layer ends the process: the
// shutdown's time limit below and the judging of faults after a lost X
// connection (x_errors) are not armed.
using ImmediateEnd = void (*)(int exitCode);
void setImmediateEnd(ImmediateEnd end);
ImmediateEnd immediateEnd();

// From the first call on, SIGTERM, SIGINT and SIGHUP (where the program left
// them at their default) become requests to end: the next peekMessage sends
// WM_CLOSE to every window, a message box closes as if dismissed, and the
// waits of this layer wake up. They are unblocked too, so one that was sent
// while a launcher had them blocked arrives at once. The handlers stay for
// the rest of the process, so a second signal during the shutdown changes
// nothing. With an immediate end given, an orderly end that has not come 5
// seconds after the first request (the program is stuck in a call that
// cannot see it) is cut short: the process ends at once with exit code 0
// (SIGALRM, where the program left it at its default). Safe to call before
// any library is initialised.
void catchTerminationSignals();
// True once for every batch of termination signals that arrived.
bool takeTerminationRequest();
// Whether a termination signal arrived and has not been taken yet.
bool terminationPending();
// The read end of a pipe the signal handler writes to, for a wait on
// something else (the server, a helper thread) to include, so that it ends
// at once (poll for reading; the next takeTerminationRequest drains it).
// -1 before the signals are caught or when no pipe could be made.
int terminationWakeDescriptor();

// The monitor's power state, as the display's DPMS reports it. A display
// without DPMS (or none at all) counts as on.
enum class MonitorPower { On, Standby, Suspend, Off };
// While the screen-saver flag is set this first powers the monitor down
// when the user's DPMS timeouts have run out (the server's own timer is
// suspended with its blanking). With MORVA_MONITOR_POWER_FILE set, the
// state is the word ("on", "standby", "suspend" or "off") that file holds,
// on for anything else: a stand-in for servers without DPMS.
MonitorPower monitorPower();

// The user's DPMS timeouts, in seconds; 0 for a level never entered.
struct PowerTimeouts {
    uint32_t standby = 0, suspend = 0, off = 0;
};
// The state the timeouts call for after idleMs without input, as the X
// server's own timer would set it: the deepest level whose timeout has
// passed, but never a shallower one than the monitor is in already.
MonitorPower powerDueAfterIdle(uint64_t idleMs, const PowerTimeouts& timeouts,
                               MonitorPower current);
