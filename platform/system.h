// Process-wide system services: the module handle, the "Windows directory"
// that holds the shipped scene, the current directory and the system flag
// that tells that a screen saver is running.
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
// own blanking is suspended, so it does not draw over the saver; clearing it
// (or the process ending while it is set) restores the server's settings.
// The flag is shared with the X server only when a display can be opened;
// the process-local value is kept either way.
//
// While it is set, SIGTERM, SIGINT and SIGHUP (where the program left them
// at their default) become close requests: the next peekMessage sends
// WM_CLOSE to every window, so a host that stops the saver with a signal
// gets the same orderly shutdown as a user. A second signal before that
// ends the process at once.
bool setScreenSaverRunning(bool running);
bool screenSaverRunning();

// True once, after a termination signal arrived while the flag was set.
bool takeTerminationRequest();
