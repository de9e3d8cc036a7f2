#include "hosts/morva/saver_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/byte_string.h"
#ifndef _WIN32
#include "hosts/morva/saver_platform.h"
#endif
#include "hosts/x11/x11_saver.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/saver_mode.h"
#ifdef MORVA_HAVE_WAYLAND
#include "hosts/wayland/wayland_saver.h"
#endif

namespace {

constexpr uint32_t kAboutStyle = MB_OK | MB_ICONEXCLAMATION;
constexpr uint32_t kErrorStyle = MB_OK | MB_ICONEXCLAMATION;

// The two words every program on this system answers. Under the
// screen-saver rule alone "--version" would start the saver (its first
// deciding letter is an 's') and "--help" would end without a word, so the
// command line that is exactly one of them is answered first; any other
// keeps the rule.
constexpr char kHelpWord[] = "--help";
constexpr char kVersionWord[] = "--version";
constexpr char kUsage[] =
    "Usage: morva s           run the saver full screen (any command line whose first\n"
    "                         's', 'S' or 'c' is an 's' or 'S', such as /s)\n"
    "       morva [c]         show the about box (an empty command line, or a 'c' first,\n"
    "                         such as /c:1234)\n"
    "       morva --help      print this and end\n"
    "       morva --version   print the version and end\n"
    "Any other command line (such as /p 1234) ends at once. Escape, a click or mouse\n"
    "travel ends the saver. The settings, the exit codes and the ways to install it\n"
    "as your screen saver: man 6 morva.\n";

// Seeds the standard generator with the time in seconds, so that every run
// draws different blob paths (runs started in the same second share them).
class RandomSeeder {
public:
    RandomSeeder() { std::srand(static_cast<unsigned>(std::time(nullptr))); }
    virtual ~RandomSeeder() {}
};

void showAbout(ByteString& aboutText)
{
    // The credit and contact lines carry their own line breaks.
    aboutText.assign(MORVA_TITLE);
    aboutText.append(MORVA_CREDIT_LINE);
    aboutText.append(MORVA_CONTACT_LINE);
    messageBox(nullptr, aboutText.text(), "", kAboutStyle);
}

#ifdef _WIN32
// Windows has one display system, drawn on by the X11 host's saver window,
// whose platform calls are the real Win32 ones there.
ExitCode runSaver() { return runX11Saver(); }
#else
ExitCode runSaver()
{
    const PlatformChoice choice = chooseSaverPlatform(platformSettingsFromEnvironment());
    switch (choice.platform) {
    case SaverPlatform::None:
        if (choice.cause != nullptr)
            std::fprintf(stderr, "%s\n", choice.cause);
        messageBox(nullptr, choice.failure, "ERROR", kErrorStyle);
        return ExitCode::Failure;  // the message has been shown
    case SaverPlatform::Wayland:
    case SaverPlatform::WaylandElseX11: {
#ifdef MORVA_HAVE_WAYLAND
        ExitCode exitCode = ExitCode::Ok;
        if (runWaylandSaver(choice.platform == SaverPlatform::WaylandElseX11, exitCode))
            return exitCode;
#endif
        break;
    }
    case SaverPlatform::X11:
        break;
    }
    return runX11Saver();
}
#endif

}  // namespace

ExitCode saverMain(const char* commandLine)
{
    if (commandLine != nullptr && std::strcmp(commandLine, kHelpWord) == 0) {
        std::fputs(kUsage, stdout);
        return ExitCode::Ok;
    }
    if (commandLine != nullptr && std::strcmp(commandLine, kVersionWord) == 0) {
        std::printf("morva %s\n", MORVA_VERSION);
        return ExitCode::Ok;
    }
    RandomSeeder seeder;
    ByteString aboutText;
    const SaverMode mode = decideMode(commandLine);
    // Before anything else, so that a signal at any moment from here on is
    // a request to end (a box on screen closes, the saver shuts down in
    // order) rather than the end of the process.
    if (mode != SaverMode::None)
        catchTerminationSignals();
    switch (mode) {
    case SaverMode::About:
        showAbout(aboutText);
        return ExitCode::Ok;
    case SaverMode::Run:
        return runSaver();
    case SaverMode::None:
        break;
    }
    return ExitCode::Ok;
}
