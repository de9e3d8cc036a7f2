// morva-idle: starts "morva s" each time the desktop has been idle. On
// GNOME, which no idle tool of other desktops can ask, through mutter's
// idle monitor (gnome_idle.h); on any other Wayland desktop it hands the
// work to swayidle, which speaks those compositors' idle protocols. The
// saver started is the morva beside this program, else morva on PATH.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/exit_code.h"
#include "idle/gnome_idle.h"
#include "idle/idle_options.h"

namespace {

// Without a desktop of its own to ask, the xscreensaver daemon's default.
constexpr uint32_t kSwayidleDefaultSeconds = 300;

void say(const std::string& line) { std::fprintf(stderr, "morva-idle: %s\n", line.c_str()); }

// The morva installed (or built) beside this program, else "morva".
std::string saverProgram()
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string path(self, size_t(length));
        path = path.substr(0, path.rfind('/') + 1) + "morva";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "morva";
}

// The word in single quotes, for the shell swayidle runs its commands in.
std::string shellQuoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Only returns when swayidle cannot be run, having said why.
ExitCode deferToSwayidle(const std::string& saver, uint32_t timeoutSeconds)
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0') {
        say("no idle monitor to ask: GNOME's (org.gnome.Mutter.IdleMonitor) is not on the session bus, "
            "and without WAYLAND_DISPLAY there is no compositor for swayidle (on X11 the xscreensaver "
            "daemon starts the saver: see morva-xscreensaver-add)");
        return ExitCode::Failure;
    }
    const std::string seconds = std::to_string(timeoutSeconds != 0 ? timeoutSeconds : kSwayidleDefaultSeconds);
    const std::string command = shellQuoted(saver) + " s";
    const char* argv[] = {"swayidle", "timeout", seconds.c_str(), command.c_str(), nullptr};
    execvp(argv[0], const_cast<char* const*>(argv));
    say(std::string("GNOME's idle monitor is not on the session bus, and swayidle cannot be run (") +
        std::strerror(errno) + "): install swayidle for this desktop");
    return ExitCode::Failure;
}

}  // namespace

int main(int argc, char** argv)
{
    const IdleOptions options = parseIdleOptions(argc, argv);
    switch (options.request) {
    case IdleRequest::Help:
        std::fputs(idleUsage(), stdout);
        return exitCodeNumber(ExitCode::Ok);
    case IdleRequest::Version:
        std::printf("morva-idle %s\n", MORVA_VERSION);
        return exitCodeNumber(ExitCode::Ok);
    case IdleRequest::Bad:
        std::fprintf(stderr, "morva-idle: %s\n%s", options.problem.c_str(), idleUsage());
        return exitCodeNumber(ExitCode::Usage);
    case IdleRequest::Run:
        break;
    }
    const std::string saver = saverProgram();
    if (gnomeIdleMonitorAnswers())
        return exitCodeNumber(runGnomeIdle(saver, options.timeoutSeconds));
    return exitCodeNumber(deferToSwayidle(saver, options.timeoutSeconds));
}
