// Command line of the xscreensaver module: which window to draw into, by
// the conventions xscreensaver's daemon and settings dialog start a module
// with. A pure function of the arguments and of XSCREENSAVER_WINDOW's value,
// so that every rule can be checked as a table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host_window.h"

enum class ModuleAction {
    Run,    // draw into `target`
    Help,   // print the usage line on standard output, exit 0
    Usage,  // a mistake: `error` and the usage line on standard error, exit 2
};

struct ModuleOptions {
    ModuleAction action = ModuleAction::Run;
    HostTarget target = HostTarget::OwnWindow;
    uint64_t windowId = 0;  // GivenWindow only
    std::string error;      // Usage only: what was wrong, without a newline
};

constexpr char kModuleUsage[] = "usage: morva [-root] [-window-id ID]";
constexpr int kUsageExitCode = 2;

// An X window id as hosts write it: hex with 0x or 0X in front, or decimal.
// Nothing else may follow; 0 and ids past 32 bits are no windows.
bool parseWindowId(const char* text, uint64_t& id);

// Which window, in this order of precedence:
//   -window-id ID        that window;
//   XSCREENSAVER_WINDOW  (environmentWindow, when set and not empty) that
//                        window, with or without -root: the daemon sets it
//                        for the window it made for us;
//   -root                the (virtual) root window;
//   nothing              a window of our own.
// Options may also be spelt with two dashes. -h, -help and --help ask for
// the usage line. argv holds the arguments after the program name.
ModuleOptions parseModuleOptions(int argc, const char* const* argv,
                                 const char* environmentWindow);
