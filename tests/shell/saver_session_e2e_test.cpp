// The built saver in a session as users have it: a private Xvfb of the
// test's own that never resets (-noreset) with another client connected, so
// whatever the saver leaves in the server stays there after it is gone. Its
// screen-saver settings are set before (xset s 123 45) and read back after
// every way the saver can end; its blanking is read through the
// MIT-SCREEN-SAVER state; the monitor's power is faked through the saver's
// power-state file, since Xvfb has no DPMS. Each case has a server of its
// own, so the cases run beside every other test.
//
// Sections: the session (server, other client, xset, screen digests); how
// each ending leaves the server; blanking while it runs and a lost display;
// the monitor's sleep; a signal at start; exit codes. (A signal while the
// scene message is up has a test of its own, run alone.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/processes.h"
#include "support/server_saver_settings.h"

namespace {

using namespace std::chrono_literals;

constexpr char kTitle[] = "morva! screen saver v1e-32 beta";

// A private server with a client of its own connected for the server's whole
// life (xprop waiting for changes on the root window).
class Session {
public:
    Session() : server_("1024x768x24")
    {
        if (server_.display().empty())
            return;
        other_ = std::make_unique<ChildProcess>(
            "xprop", std::vector<std::string>{"-root", "-spy"},
            std::vector<Setting>{{"DISPLAY", server_.display().c_str()}});
    }
    const std::string& display() const { return server_.display(); }

    // A command line run against this server.
    std::string run(const std::string& command, int* exitCode = nullptr) const
    {
        return commandOutput("DISPLAY=" + display() + " " + command, exitCode);
    }
    // The screen-saver settings as xset prints them: "timeout:  123    cycle:  45".
    std::string saverLine() const
    {
        std::istringstream report(run("xset q 2>/dev/null"));
        std::string line;
        while (std::getline(report, line))
            if (line.find("timeout:") != std::string::npos)
                return line;
        return "";
    }
    // The saver's viewable window, waited for up to a minute; empty if none.
    std::string saverWindow() const
    {
        return waitForViewableWindow(std::string("^") + kTitle + "$", [] { return false; },
                                     "DISPLAY=" + display() + " ");
    }
    // A digest of the whole screen: equal digests, equal pictures.
    std::string screenDigest() const
    {
        return firstLine(run("import -window root -depth 8 rgb:- 2>/dev/null | md5sum"));
    }

    // Kills the server itself, as when the display goes away.
    void stopServer() { server_.stop(); }

private:
    PrivateXServer server_;
    std::unique_ptr<ChildProcess> other_;
};

std::vector<Setting> sessionEnvironment(const Session& session, std::vector<Setting> more = {})
{
    more.insert(more.begin(), {{"DISPLAY", session.display().c_str()},
                               {"MORVA_MESSAGEBOX", "stderr"}});
    return more;
}

// CPU seconds the process has used so far, from the kernel's accounting.
double cpuSeconds(pid_t pid)
{
    std::istringstream stat(fileText("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    // The command name (field 2) may hold spaces; it ends with ')'.
    std::getline(stat, field, ')');
    std::vector<std::string> fields;
    while (stat >> field)
        fields.push_back(field);
    // After the name: state is field 3, utime 14 and stime 15.
    if (fields.size() < 13)
        return -1;
    return (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
}

// Ways a running saver ends, and the status each one gives.
struct SessionEnding {
    const char* name;
    void (*end)(const Session&, ChildProcess&, const std::string& window);
    int exitCode;  // -1: killed
};

void pressEscape(const Session& s, ChildProcess&, const std::string&)
{
    s.run("xdotool key Escape");
}
void terminate(const Session&, ChildProcess& saver, const std::string&)
{
    saver.signal(SIGTERM);
}
void terminateTwice(const Session&, ChildProcess& saver, const std::string&)
{
    saver.signal(SIGTERM);
    std::this_thread::sleep_for(1ms);
    saver.signal(SIGTERM);
}
void killOutright(const Session&, ChildProcess& saver, const std::string&)
{
    saver.signal(SIGKILL);
}
void closeFromAnotherClient(const Session& s, ChildProcess&, const std::string& window)
{
    s.run("xdotool windowclose " + window);
}
void killTheClient(const Session& s, ChildProcess&, const std::string& window)
{
    s.run("xkill -id " + window + " >/dev/null 2>&1");
}

class SaverSession : public testing::TestWithParam<SessionEnding> {};

TEST_P(SaverSession, LeavesTheServersSaverSettingsAsTheyWereHoweverItEnds)
{
    Session session;
    ASSERT_FALSE(session.display().empty()) << "no Xvfb";
    session.run("xset s 123 45");
    const std::string before = session.saverLine();
    ASSERT_NE(before.find("123"), std::string::npos) << before;

    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, sessionEnvironment(session));
    const std::string window = session.saverWindow();
    ASSERT_FALSE(window.empty()) << saver.errors();
    ASSERT_TRUE(waitUntil([&] { return saver.catches(SIGTERM); }));
    std::this_thread::sleep_for(500ms);  // some frames drawn

    GetParam().end(session, saver, window);
    EXPECT_EQ(saver.waitForExit(), GetParam().exitCode) << saver.errors();
    EXPECT_EQ(session.saverLine(), before);
    EXPECT_EQ(saver.errors().find("ERROR"), std::string::npos) << saver.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SaverSession,
    testing::Values(SessionEnding{"Escape", pressEscape, 0},
                    SessionEnding{"Sigterm", terminate, 0},
                    SessionEnding{"TwoSigtermsOneMillisecondApart", terminateTwice, 0},
                    SessionEnding{"Sigkill", killOutright, -1},
                    // Destroyed by another client: a close request, as from a window manager.
                    SessionEnding{"WindowDestroyedByAnotherClient", closeFromAnotherClient, 0},
                    // The server drops the saver's connection: a lost display.
                    SessionEnding{"XkillOfItsWindow", killTheClient, 1}),
    [](const testing::TestParamInfo<SessionEnding>& info) { return info.param.name; });

TEST(SaverSessionBlanking, TheServerDoesNotBlankWhileTheSaverRunsAndDoesAgainAfter)
{
    Session session;
    ASSERT_FALSE(session.display().empty()) << "no Xvfb";
    session.run("xset s 1 1");
    ServerSaverSettings server(session.display().c_str());
    ASSERT_TRUE(server.usable());

    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, sessionEnvironment(session));
    ASSERT_FALSE(session.saverWindow().empty()) << saver.errors();
    server.reset();
    EXPECT_FALSE(waitUntil([&] { return server.blanking(); }, 3s))
        << "the server blanked over the saver";
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    EXPECT_TRUE(waitUntil([&] { return server.blanking(); }, 10s))
        << "the server's blanking did not come back";
}

TEST(SaverSessionBlanking, LosingTheDisplayEndsTheSaverWithOne)
{
    Session session;
    ASSERT_FALSE(session.display().empty()) << "no Xvfb";
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, sessionEnvironment(session));
    ASSERT_FALSE(session.saverWindow().empty()) << saver.errors();
    const std::string display = session.display();
    session.stopServer();
    EXPECT_EQ(saver.waitForExit(20s), 1) << saver.errors();
    // The saver's one line; Xlib may still say what it makes of the events
    // it had read from the server just before the end (those of the GL
    // driver's extensions it does not know).
    std::istringstream lines(saver.errors());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "nothing said";
    EXPECT_EQ(line, "morva: lost the connection to the X server " + display);
    while (std::getline(lines, line))
        EXPECT_EQ(line.rfind("Xlib: ", 0), 0u) << "said after the loss: " << line;
}

// Standard output a pipe whose reader is gone before the saver starts (as
// `morva s | head -c 1` leaves it): every write to it fails, and raises
// SIGPIPE, which must not end the saver.
TEST(SaverSessionOutput, AStandardOutputNoOneReadsEndsNothing)
{
    Session session;
    ASSERT_FALSE(session.display().empty()) << "no Xvfb";
    const std::string errors = testing::TempDir() + "morva-broken-pipe-" + std::to_string(getpid());
    const pid_t pid = fork();
    if (pid == 0) {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(127);
        close(ends[0]);
        dup2(ends[1], 1);
        dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        setenv("DISPLAY", session.display().c_str(), 1);
        setenv("MORVA_MESSAGEBOX", "stderr", 1);
        execl(MORVA_TEST_SAVER, MORVA_TEST_SAVER, "s", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const bool shown = !session.saverWindow().empty();
    int status = 0;
    bool ended = false;
    if (shown) {
        session.run("xdotool key Escape");
        ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string said = fileText(errors);
    std::remove(errors.c_str());
    ASSERT_TRUE(shown) << "no saver window; status " << status << ", " << said;
    ASSERT_TRUE(ended) << said;
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
}

// A screen wider than any GL draws (Xvfb's is 16384 at most): the saver's
// full-screen window is refused before anything is drawn into it.
TEST(SaverSessionOutput, AWindowLargerThanTheGlCanDrawEndsWithOneAndSaysWhy)
{
    PrivateXServer server("32000x16x24");
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";
    ChildProcess saver(MORVA_TEST_SAVER, {"s"},
                       {{"DISPLAY", server.display().c_str()}, {"MORVA_MESSAGEBOX", "stderr"}});
    EXPECT_EQ(saver.waitForExit(), 1) << saver.errors();
    EXPECT_EQ(saver.endingSignal(), 0);
    EXPECT_NE(saver.errors().find("larger than the GL can draw (at most "), std::string::npos)
        << saver.errors();
}

// The monitor's power state as the saver reads it, written by the test.
class PowerFile {
public:
    PowerFile() : path_(testing::TempDir() + "morva-power-" + std::to_string(getpid())) { set("on"); }
    ~PowerFile() { std::remove(path_.c_str()); }
    void set(const char* state) { std::ofstream(path_) << state << "\n"; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(SaverMonitorSleep, NothingIsDrawnWhileTheMonitorSleepsAndFramesComeBackWhenItWakes)
{
    Session session;
    ASSERT_FALSE(session.display().empty()) << "no Xvfb";
    PowerFile power;
    ChildProcess saver(MORVA_TEST_SAVER, {"s"},
                       sessionEnvironment(session, {{"MORVA_MONITOR_POWER_FILE", power.path().c_str()}}));
    ASSERT_FALSE(session.saverWindow().empty()) << saver.errors();
    // The first frames wait for the scene's load, which a busy machine can
    // hold up well past a second: wait for the screen to move, not a time.
    EXPECT_TRUE(waitUntil([&] { return session.screenDigest() != session.screenDigest(); }, 20s))
        << "the saver does not animate";

    for (const char* state : {"off", "standby", "suspend"}) {
        power.set(state);
        // The saver looks at least once a second, and a frame it has begun
        // still lands: wait for a screen that holds still over more than that.
        std::string asleep;
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::string before = session.screenDigest();
                std::this_thread::sleep_for(1200ms);
                return (asleep = session.screenDigest()) == before;
            },
            20s))
            << state << ": frames are still drawn";
        const double cpuBefore = cpuSeconds(saver.pid());
        std::this_thread::sleep_for(2s);
        const double cpuUsed = cpuSeconds(saver.pid()) - cpuBefore;
        EXPECT_EQ(session.screenDigest(), asleep) << state << ": frames were drawn";
        EXPECT_LT(cpuUsed, 0.2) << state << ": busy while the monitor sleeps";

        power.set("on");
        EXPECT_TRUE(waitUntil([&] { return session.screenDigest() != asleep; }, 10s))
            << state << ": no frame after the monitor woke";
    }
    ASSERT_TRUE(saver.running()) << saver.errors();

    // Input still ends it while the monitor sleeps.
    power.set("off");
    std::this_thread::sleep_for(1500ms);
    session.run("xdotool click 1");
    EXPECT_EQ(saver.waitForExit(10s), 0) << saver.errors();
}

TEST(SaverSignals, ATerminationSignalJustAfterStartEndsItCleanly)
{
    Session session;
    ASSERT_FALSE(session.display().empty()) << "no Xvfb";
    session.run("xset s 123 45");
    const std::string before = session.saverLine();
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, sessionEnvironment(session));
    std::this_thread::sleep_for(20ms);
    // Before its first instruction runs (the dynamic loader can take longer
    // than 20 ms on a busy machine) nothing can catch the signal: wait for
    // that much, then signal at once, long before the window is shown.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!saver.catches(SIGTERM) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(), 0) << saver.errors();
    EXPECT_EQ(saver.errors(), "");
    EXPECT_EQ(session.saverLine(), before);
}

// A Windows directory of the test's own whose scene has the given texture
// and shader pool files, and one 4 x 4 image, a.bmp; removed with the object.
class SceneFolder {
public:
    SceneFolder(const std::string& texturePool, const std::string& shaderPool)
        : path_(testing::TempDir() + "morva-scene-" + std::to_string(getpid()) + "-" +
                std::to_string(counter_++))
    {
        const std::string data = path_ + "/###morva!_data###";
        std::filesystem::create_directories(data);
        std::ofstream(data + "/textures.txt") << texturePool;
        std::ofstream(data + "/shaders.txt") << shaderPool;
        std::ofstream(data + "/caustics.kvd") << "###morva!_data###/textures.txt\n###morva!_data###/shaders.txt\n";
        commandOutput("convert -size 4x4 xc:'#c08040' BMP3:'" + data + "/a.bmp'");
    }
    ~SceneFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::string path_;
};

TEST(SaverExitCodes, FailuresAreNotReportedAsSuccess)
{
    struct Case {
        const char* what;
        std::vector<std::string> serverOptions;  // no server at all when it holds "none"
        std::vector<Setting> environment;
        int exitCode;
        const char* message;     // all of standard error
        const char* logLine;     // in standard output, when not null
    };
    const std::string missing = testing::TempDir() + "morva-no-such-directory";
    const std::string notADirectory = std::string(MORVA_TEST_SAVER);  // a file
    const SceneFolder countZero("0\n", "s\n{\n}\n");
    const SceneFolder tooFewLines("2\n###morva!_data###/a.bmp\n", "s\n{\n}\n");
    const SceneFolder noShader("1\n###morva!_data###/a.bmp\n", "\n\n");
    const Case cases[] = {
        {"no display", {"none"}, {{"DISPLAY", ":98765"}, {"WAYLAND_DISPLAY", nullptr}}, 1,
         "morva: cannot open the X display :98765\nERROR: Window Creation Error.\n", nullptr},
        {"no GLX", {"-extension", "GLX"}, {}, 1,
         "morva: the X display :N has no GLX extension\nERROR: Can't Find A Suitable PixelFormat.\n",
         nullptr},
        {"a texture pool whose count is 0", {}, {{"MORVA_WINDOWS_DIR", countZero.path().c_str()}}, 1,
         "morva: the texture pool's count, its first line, is 0, negative or not a number\n"
         "erreur : datas untrouvable\n",
         nullptr},
        {"a texture pool with fewer lines than its count", {},
         {{"MORVA_WINDOWS_DIR", tooFewLines.path().c_str()}}, 1,
         "morva: the texture pool file holds fewer texture lines than its count\n"
         "erreur : datas untrouvable\n",
         nullptr},
        {"a shader pool without a shader", {}, {{"MORVA_WINDOWS_DIR", noShader.path().c_str()}}, 1,
         "morva: the shader pool holds no shader\nerreur : datas untrouvable\n", nullptr},
        {"a Windows directory that does not exist", {}, {{"MORVA_WINDOWS_DIR", missing.c_str()}},
         1, "erreur : datas untrouvable\n", missing.c_str()},
        {"a Windows directory that is a file", {}, {{"MORVA_WINDOWS_DIR", notADirectory.c_str()}},
         1, "erreur : datas untrouvable\n", notADirectory.c_str()},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PrivateXServer> server;
        std::vector<Setting> environment = {{"MORVA_MESSAGEBOX", "stderr"}};
        if (c.serverOptions != std::vector<std::string>{"none"}) {
            server = std::make_unique<PrivateXServer>("640x480x24", c.serverOptions);
            ASSERT_FALSE(server->display().empty()) << c.what << ": no Xvfb";
            environment.push_back({"DISPLAY", server->display().c_str()});
        }
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        ChildProcess saver(MORVA_TEST_SAVER, {"s"}, environment);
        EXPECT_EQ(saver.waitForExit(), c.exitCode) << c.what;
        std::string message = c.message;
        const size_t display = message.find(":N");
        if (server != nullptr && display != std::string::npos)
            message.replace(display, 2, server->display());
        EXPECT_EQ(saver.errors(), message) << c.what;
        if (c.logLine != nullptr) {
            EXPECT_EQ(saver.output(),
                      std::string("Cannot enter the Windows directory\"") + c.logLine + "\"\n")
                << c.what << ": the load log names the directory searched";
        }
    }
}

}  // namespace
