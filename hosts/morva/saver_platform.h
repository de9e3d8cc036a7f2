// Which display system `morva s` draws on: the decision from the
// environment, kept apart from acting on it so that every case can be
// checked without a display.
//
//   MORVA_PLATFORM=x11       X11 ($DISPLAY), as if no compositor were there
//   MORVA_PLATFORM=wayland   the Wayland compositor alone; none reached is a failure
//   anything else, or unset  Wayland when WAYLAND_DISPLAY names a compositor
//                            that answers, else X11 when DISPLAY is set
// With neither display named nothing is tried: that is a failure of its own.
#pragma once

#include <cstdint>

enum class SaverPlatform : uint8_t {
    X11,
    Wayland,           // the compositor, or a failure
    WaylandElseX11,    // the compositor when it answers, else X11
    None,              // nothing to draw on: `failure` says why
};

struct PlatformSettings {
    const char* forced = nullptr;          // MORVA_PLATFORM
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* x11Display = nullptr;      // DISPLAY
    bool waylandBuilt = false;             // this build has the Wayland host
};

struct PlatformChoice {
    SaverPlatform platform = SaverPlatform::X11;
    const char* failure = nullptr;  // None: the message box text
    const char* cause = nullptr;    // None: a line for standard error before it, or null
};

PlatformChoice chooseSaverPlatform(const PlatformSettings& settings);
// The settings as the process's environment gives them.
PlatformSettings platformSettingsFromEnvironment();
