#include "hosts/morva/saver_platform.h"

#include <cstdlib>
#include <cstring>

#include "hosts/x11/window.h"

namespace {

constexpr char kPlatformSetting[] = "MORVA_PLATFORM";
constexpr char kX11[] = "x11";
constexpr char kWayland[] = "wayland";
// No display named at all is a window that cannot be made, as on X11 without
// DISPLAY; the line before the message says why.
constexpr char kNoDisplayCause[] = "morva: no display to draw on: neither WAYLAND_DISPLAY nor DISPLAY is set";
constexpr char kNoWaylandHost[] =
    "MORVA_PLATFORM=wayland, but this build of morva! has no Wayland host.";

bool named(const char* value) { return value != nullptr && value[0] != '\0'; }
bool is(const char* value, const char* word) { return value != nullptr && std::strcmp(value, word) == 0; }

}  // namespace

PlatformChoice chooseSaverPlatform(const PlatformSettings& settings)
{
    PlatformChoice choice;
    if (is(settings.forced, kX11)) {
        choice.platform = SaverPlatform::X11;
    } else if (is(settings.forced, kWayland)) {
        choice.platform = settings.waylandBuilt ? SaverPlatform::Wayland : SaverPlatform::None;
        if (!settings.waylandBuilt)
            choice.failure = kNoWaylandHost;
    } else if (named(settings.waylandDisplay) && settings.waylandBuilt) {
        choice.platform = named(settings.x11Display) ? SaverPlatform::WaylandElseX11
                                                     : SaverPlatform::Wayland;
    } else if (named(settings.x11Display) || named(settings.waylandDisplay)) {
        // A build without the Wayland host draws through Xwayland, or says
        // why it cannot make a window.
        choice.platform = SaverPlatform::X11;
    } else {
        choice.platform = SaverPlatform::None;
        choice.failure = kWindowCreationError;
        choice.cause = kNoDisplayCause;
    }
    return choice;
}

PlatformSettings platformSettingsFromEnvironment()
{
    PlatformSettings settings;
    settings.forced = std::getenv(kPlatformSetting);
    settings.waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    settings.x11Display = std::getenv("DISPLAY");
#ifdef MORVA_HAVE_WAYLAND
    settings.waylandBuilt = true;
#endif
    return settings;
}
