// The choice of display system for the run mode, from the three settings
// and whether the build has the Wayland host: every combination that
// decides differently, including the ones that fail before anything is
// tried.
#include <gtest/gtest.h>

#include <string>

#include "hosts/morva/saver_platform.h"

namespace {

struct Case {
    const char* forced;
    const char* wayland;
    const char* x11;
    bool built;
    SaverPlatform platform;
    const char* failure;  // null: none
};

TEST(SaverPlatform, TheSettingsDecideAsDocumented)
{
    constexpr char kNoDisplay[] = "Window Creation Error.";
    constexpr char kNotBuilt[] = "MORVA_PLATFORM=wayland, but this build of morva! has no Wayland host.";
    const Case cases[] = {
        // Nothing forced: a named compositor first, X11 as the fallback.
        {nullptr, "wayland-1", nullptr, true, SaverPlatform::Wayland, nullptr},
        {nullptr, "wayland-1", ":0", true, SaverPlatform::WaylandElseX11, nullptr},
        {nullptr, nullptr, ":0", true, SaverPlatform::X11, nullptr},
        {nullptr, "", ":0", true, SaverPlatform::X11, nullptr},
        {nullptr, nullptr, nullptr, true, SaverPlatform::None, kNoDisplay},
        {nullptr, "", "", true, SaverPlatform::None, kNoDisplay},
        // A value that is neither name counts as unset.
        {"gnome", "wayland-1", ":0", true, SaverPlatform::WaylandElseX11, nullptr},
        {"X11", nullptr, ":0", true, SaverPlatform::X11, nullptr},
        // Forced.
        {"x11", "wayland-1", ":0", true, SaverPlatform::X11, nullptr},
        {"x11", "wayland-1", nullptr, true, SaverPlatform::X11, nullptr},
        {"wayland", nullptr, ":0", true, SaverPlatform::Wayland, nullptr},
        {"wayland", nullptr, nullptr, true, SaverPlatform::Wayland, nullptr},
        // A build without the Wayland host.
        {nullptr, "wayland-1", nullptr, false, SaverPlatform::X11, nullptr},
        {nullptr, "wayland-1", ":0", false, SaverPlatform::X11, nullptr},
        {"wayland", "wayland-1", ":0", false, SaverPlatform::None, kNotBuilt},
    };
    for (const Case& c : cases) {
        PlatformSettings settings;
        settings.forced = c.forced;
        settings.waylandDisplay = c.wayland;
        settings.x11Display = c.x11;
        settings.waylandBuilt = c.built;
        const PlatformChoice choice = chooseSaverPlatform(settings);
        SCOPED_TRACE(testing::Message() << "MORVA_PLATFORM=" << (c.forced ? c.forced : "(unset)")
                                        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)")
                                        << " DISPLAY=" << (c.x11 ? c.x11 : "(unset)")
                                        << (c.built ? "" : ", built without Wayland"));
        EXPECT_EQ(choice.platform, c.platform);
        EXPECT_EQ(std::string(choice.failure ? choice.failure : ""), std::string(c.failure ? c.failure : ""));
        // Only a missing display has a cause of its own, said before the message.
        EXPECT_EQ(choice.cause != nullptr, c.failure == kNoDisplay);
    }
}

}  // namespace
