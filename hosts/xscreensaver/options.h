// Command line of the xscreensaver module: which window to draw into and how,
// by the conventions xscreensaver's daemon, its settings program and users'
// ~/.xscreensaver start a GL module with. A pure function of the arguments
// and of XSCREENSAVER_WINDOW's value, so that every rule can be checked as a
// table. Options take one dash or two and may be shortened while they stay
// unambiguous (getopt_long_only); the last of two contradicting ones counts.
#pragma once

#include <cstdint>
#include <string>

#include "core/exit_code.h"
#include "platform/host_window.h"

enum class ModuleAction {
    Run,      // draw into `target`
    Help,     // print the usage on standard output, exit 0
    Version,  // print the program name and version on standard output, exit 0
    Usage,    // a mistake: `error` and the usage on standard error, exit 1
};

// Microseconds a frame takes at least, from one frame's start to the next:
// at most 100 frames a second, as the bundled GL modules default to.
constexpr long kDefaultFrameDelay = 10000;
// Ten seconds a frame is slow enough for anyone; past it a value is a typo.
constexpr long kLongestFrameDelay = 10000000;

struct ModuleOptions {
    ModuleAction action = ModuleAction::Run;
    HostTarget target = HostTarget::OwnWindow;
    uint64_t windowId = 0;                  // GivenWindow only
    long frameDelay = kDefaultFrameDelay;   // microseconds; 0: as fast as the swaps go
    bool showFrameRate = false;             // -fps: the frame-rate overlay
    bool wireframe = false;                 // -wireframe: the surface as lines
    std::string displayName;                // -display; empty: $DISPLAY
    HostGeometry geometry;                  // -geometry, for a window of our own
    bool synchronous = false;               // -sync: every X request waits for its reply
    std::string error;                      // Usage only: what was wrong, without a newline
};

constexpr char kModuleName[] = "morva";
constexpr char kModuleUsage[] =
    "usage: morva [-root | -window | -window-id ID] [-delay USECS] [-fps | -no-fps]\n"
    "             [-wireframe] [-display NAME] [-geometry WxH+X+Y] [-visual NAME]\n"
    "             [-install | -noinstall] [-mono] [-pair] [-sync] [-xrm RESOURCE]\n"
    "             [-help] [-version]";
// What the bundled hacks exit with for a command line they do not take.
constexpr ExitCode kUsageExitCode = ExitCode::Failure;

// Whether the module knows an option, by its full name without dashes
// ("delay"), and whether it takes a value: what a settings entry may pass.
enum class ModuleOptionValue { None, Required, Unknown };
ModuleOptionValue moduleOptionValue(const char* name);

// An X window id as hosts write it: hex with 0x or 0X in front, or decimal.
// Nothing else may follow; 0 and ids past 32 bits are no windows.
bool parseWindowId(const char* text, uint64_t& id);

// A frame delay: decimal microseconds, 0 to kLongestFrameDelay.
bool parseFrameDelay(const char* text, long& delay);

// One -xrm RESOURCE, "name: value" as in a resource file, where the name's
// last component (after the last '.' or '*') picks the resource: "delay"
// (as -delay), "doFPS" (as -fps / -no-fps) and "wireframe", by name or by
// class ("Delay", "DoFPS", "Wireframe"), with the booleans Xt takes (true,
// false, on, off, yes, no, 1, 0; any case). Resources the module does not
// have, and lines that are no resource, change nothing. Returns the mistake
// for a value the resource cannot take, or an empty string.
std::string applyModuleResource(const char* line, ModuleOptions& options);

// Which window, in this order of precedence:
//   -window-id ID        that window;
//   XSCREENSAVER_WINDOW  (environmentWindow, when set and not empty) that
//                        window, with or without -root: the daemon sets it
//                        for the window it made for us;
//   -root / -window      the (virtual) root window / a window of our own,
//                        whichever comes last; a window of our own when
//                        neither is given.
// -visual, -install, -noinstall and -mono are accepted and change nothing:
// the host's window brings its own visual and colours, and our own window
// always takes the best RGBA visual. -pair, screenhack's side-by-side test
// of two instances, is accepted and draws the one view. -sync asks for a
// synchronous X connection, -xrm sets a resource in the order given with
// the other options. -h, -help and -version end the parsing at once.
// argv holds the arguments after the program name.
ModuleOptions parseModuleOptions(int argc, const char* const* argv,
                                 const char* environmentWindow);
