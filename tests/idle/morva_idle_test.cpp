// morva-idle as a user runs it: under a private headless GNOME Shell (two
// private buses of its own, its screen seen through its own screenshots),
// the saver starts once the session has been idle for the delay, over the
// overview GNOME Shell starts in, and after a saver that ended of itself
// only once the user was back; on sway it hands the work to swayidle; with
// no idle monitor at all it says why and fails.
//
// Sections:
//   A private GNOME Shell
//   GNOME Shell: the idle monitor
//   Elsewhere
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/compositor_pictures.h"
#include "support/private_compositor.h"
#include "support/processes.h"
#include "support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;

// ---- A private GNOME Shell ----------------------------------------------

// GNOME Shell on one 1024x768 virtual monitor, with a session bus and a
// stand-in system bus of its own that start no services, and no PATH, so
// that it starts no helpers either (input methods, portals): whatever it
// did start goes with its process group when the object goes.
class PrivateGnomeShell {
public:
    PrivateGnomeShell()
    {
        runtime_ = makeTemporaryDirectory("morva-gnome");
        const std::string config = runtime_ + "/bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << runtime_
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/>"
                                 "</policy></busconfig>\n";
        session_ = "unix:path=" + runtime_ + "/session_bus";
        display_ = runtime_ + "/wayland-morva";
        const std::string script =
            "/usr/bin/dbus-daemon --nofork --config-file='" + config + "' --address=unix:path='" +
            runtime_ + "/system_bus' & /usr/bin/dbus-daemon --nofork --config-file='" + config +
            "' --address='" + session_ + "' & while [ ! -S '" + runtime_ + "/session_bus' ] || [ ! -S '" +
            runtime_ + "/system_bus' ]; do sleep 0.1; done; PATH=/nonexistent exec /usr/bin/gnome-shell "
            "--headless --wayland --no-x11 --wayland-display=wayland-morva --virtual-monitor 1024x768";
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int out = open((runtime_ + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            clearenv();
            setenv("PATH", "/usr/bin:/bin", 1);
            for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
                setenv(name, runtime_.c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", session_.c_str(), 1);
            setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + runtime_ + "/system_bus").c_str(), 1);
            setenv("GSETTINGS_BACKEND", "memory", 1);
            setenv("GIO_USE_VFS", "local", 1);
            setenv("NO_AT_BRIDGE", "1", 1);
            setenv("GTK_A11Y", "none", 1);
            setenv("MUTTER_DEBUG_RESET_IDLETIME", "1", 1);  // for userActive()
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ > 0)
            setpgid(pid_, pid_);
        ready_ = pid_ > 0 &&
                 waitUntil(
                     [&] {
                         return !alive() || (log().find("GNOME Shell started") != std::string::npos &&
                                             overviewActive() != Overview::Unknown);
                     },
                     90s) &&
                 alive();
    }
    ~PrivateGnomeShell()
    {
        if (pid_ > 0) {
            kill(-pid_, SIGTERM);
            if (!waitUntil([&] { return kill(-pid_, 0) != 0; }, 15s))
                kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }
    PrivateGnomeShell(const PrivateGnomeShell&) = delete;
    PrivateGnomeShell& operator=(const PrivateGnomeShell&) = delete;

    bool ready() const { return ready_; }
    std::string log() const { return fileText(runtime_ + "/log"); }
    const std::string& sessionBus() const { return session_; }
    const std::string& display() const { return display_; }

    // What a command run in the shell's session prints (stderr too).
    std::string run(const std::string& command) const
    {
        return commandOutput("DBUS_SESSION_BUS_ADDRESS='" + session_ + "' WAYLAND_DISPLAY='" + display_ +
                             "' " + command + " 2>&1");
    }

    enum class Overview { Open, Closed, Unknown };
    Overview overviewActive() const
    {
        const std::string reply =
            run("gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m "
                "org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive");
        return reply.find("<true>") != std::string::npos    ? Overview::Open
               : reply.find("<false>") != std::string::npos ? Overview::Closed
                                                            : Overview::Unknown;
    }
    // As input would: the session's idle time starts again from zero.
    bool userActive() const
    {
        return run("gdbus call --session -d org.gnome.Mutter.IdleMonitor -o "
                   "/org/gnome/Mutter/IdleMonitor/Core -m org.gnome.Mutter.IdleMonitor.ResetIdletime")
                   .find("()") != std::string::npos;
    }
    // The screen, by GNOME Shell's own screenshot.
    Picture screenshot() const
    {
        static int count = 0;
        const std::string path = pictureFolder() + "/gnome-" + std::to_string(count++) + ".png";
        run(std::string(MORVA_TEST_SHELL_SCREENSHOT) + " '" + path + "'");
        return pictureIn(path);
    }

private:
    bool alive() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

    std::string runtime_, session_, display_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The share of the picture below the top bar (and any notification over
// it) that is GNOME Shell's own grey: the overview's background, the
// dash. The scene is blue or black, never grey.
double shellGreyShare(const Picture& picture)
{
    const std::string below = "'" + picture.path + "' -crop 1024x620+0+140 +repage -colorspace HSL";
    return std::atof(commandOutput("convert " + below + " -channel G -separate +channel -negate -threshold 92% \\( " +
                                   below + " -channel B -separate +channel -threshold 8% \\) -compose Multiply "
                                           "-composite -format '%[fx:mean]' info: 2>/dev/null")
                         .c_str());
}

// morva-idle in the shell's session, starting the built saver beside it,
// which says how it drew.
class IdleHelper : public ChildProcess {
public:
    IdleHelper(const PrivateGnomeShell& shell, std::vector<std::string> arguments)
        : ChildProcess(MORVA_TEST_IDLE, std::move(arguments),
                       {{"DBUS_SESSION_BUS_ADDRESS", shell.sessionBus().c_str()},
                        {"WAYLAND_DISPLAY", shell.display().c_str()},
                        {"DISPLAY", nullptr},
                        {"MORVA_PLATFORM", nullptr},
                        {"MORVA_MESSAGEBOX", "stderr"},
                        {"MORVA_VERBOSE", "1"}})
    {
    }
    // The saver it started, while it runs; 0 for none.
    pid_t saver() const
    {
        const std::string children = fileText("/proc/" + std::to_string(pid()) + "/task/" +
                                              std::to_string(pid()) + "/children");
        return pid_t(std::atol(children.c_str()));
    }
};

bool covered(const Picture& picture) { return picture.lit > 0.02 && shellGreyShare(picture) < 0.01; }

// ---- GNOME Shell: the idle monitor --------------------------------------

class OnGnomeShell : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(shell.ready()) << "headless GNOME Shell did not start:\n" << shell.log(); }
    PrivateGnomeShell shell;
};

TEST_F(OnGnomeShell, AfterTheIdleDelayTheSaverCoversTheOutputOverTheOverview)
{
    ASSERT_TRUE(waitUntil([&] { return shell.overviewActive() == PrivateGnomeShell::Overview::Open; }, 30s))
        << "GNOME Shell starts in its overview";
    ASSERT_TRUE(shell.userActive());
    const auto active = std::chrono::steady_clock::now();
    IdleHelper idle(shell, {"--timeout", "3"});
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(idle.saver(), 0) << "no saver before the delay: " << idle.errors();
    const Picture before = shell.screenshot();
    EXPECT_GT(shellGreyShare(before), 0.1) << "the overview, before the saver: " << before.path;
    Picture shown;
    waitUntil([&] { return covered(shown = shell.screenshot()) || !idle.running(); }, 90s);
    EXPECT_GE(std::chrono::steady_clock::now() - active, 3s);
    ASSERT_TRUE(covered(shown)) << shown.path << "\n" << idle.errors();
    EXPECT_EQ(shell.overviewActive(), PrivateGnomeShell::Overview::Closed);
    idle.signal(SIGTERM);
    EXPECT_EQ(idle.waitForExit(), 0) << idle.errors();
    EXPECT_EQ(idle.saver(), 0);
    // The saver ended with the helper, and had drawn the whole output.
    const std::string errors = idle.errors();
    EXPECT_NE(errors.find("morva: wayland: one fullscreen xdg toplevel per output"), std::string::npos) << errors;
    EXPECT_NE(errors.find("(1024x768): "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("morva-idle:"), std::string::npos) << errors;
}

TEST_F(OnGnomeShell, ASaverEndedFromOutsideStartsAgainOnlyOnceTheUserWasBack)
{
    ASSERT_TRUE(shell.userActive());
    IdleHelper idle(shell, {"--timeout", "2"});
    // Killed once it draws: a saver still loading its scene (slow under the
    // sanitizers and a loaded machine) would take its time to end.
    ASSERT_TRUE(waitUntil([&] { return covered(shell.screenshot()) || !idle.running(); }, 90s)) << idle.errors();
    const pid_t first = idle.saver();
    ASSERT_NE(first, 0) << idle.errors();
    kill(first, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return idle.saver() == 0; }, 60s)) << idle.errors();
    // Still idle, and for longer than the delay: the idle time it started
    // at has passed, and nothing starts it again.
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(idle.saver(), 0) << idle.errors();
    // Timed from before the user is back: the idle time restarts inside
    // that call, and a timer on the shell's side may round its two seconds
    // down a little, so "not at once" is judged with room to spare.
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(shell.userActive());
    ASSERT_TRUE(waitUntil([&] { return idle.saver() != 0 || !idle.running(); }, 60s)) << idle.errors();
    EXPECT_GE(std::chrono::steady_clock::now() - back, 1500ms) << "again after the delay, not at once";
    idle.signal(SIGTERM);
    EXPECT_EQ(idle.waitForExit(), 0) << idle.errors();
}

// ---- Elsewhere ----------------------------------------------------------

TEST(OnSway, MorvaIdleHandsTheWorkToSwayidle)
{
    PrivateCompositor sway(CompositorKind::Sway, 1, "output HEADLESS-1 resolution 640x480 position 0 0\n");
    ASSERT_TRUE(sway.ready()) << sway.log();
    const std::string nowhere = "unix:path=" + makeTemporaryDirectory("morva-no-bus") + "/bus";
    ChildProcess idle(MORVA_TEST_IDLE, {"--timeout", "2"},
                      {{"DBUS_SESSION_BUS_ADDRESS", nowhere.c_str()},
                       {"WAYLAND_DISPLAY", sway.display().c_str()},
                       {"DISPLAY", nullptr},
                       {"MORVA_MESSAGEBOX", "stderr"}});
    Picture shown;
    waitUntil([&] { return (shown = grab(sway, "HEADLESS-1")).lit > 0.02 || !idle.running(); }, 60s);
    EXPECT_GT(shown.lit, 0.02) << idle.errors();
    idle.signal(SIGTERM);
    idle.waitForExit();
}

TEST(WithoutAnIdleMonitor, MorvaIdleSaysWhyAndEndsWithOne)
{
    const std::string nowhere = "unix:path=" + makeTemporaryDirectory("morva-no-bus") + "/bus";
    ChildProcess idle(MORVA_TEST_IDLE, {},
                      {{"DBUS_SESSION_BUS_ADDRESS", nowhere.c_str()}, {"WAYLAND_DISPLAY", nullptr}});
    EXPECT_EQ(idle.waitForExit(), 1);
    EXPECT_EQ(idle.errors(),
              "morva-idle: no idle monitor to ask: GNOME's (org.gnome.Mutter.IdleMonitor) is not on the "
              "session bus, and without WAYLAND_DISPLAY there is no compositor for swayidle (on X11 the "
              "xscreensaver daemon starts the saver: see morva-xscreensaver-add)\n");
}

}  // namespace
