// The built saver ended at every moment, as hostile or careless users and
// hosts end it: its X server killed at a table of moments of start-up;
// termination signals from before its first instruction on; displays and
// compositors that take the connection and never answer; its window
// destroyed by another client at a table of moments. Each case judges how
// the saver ended, never how fast: a loaded machine moves the moments, not
// the outcomes (a case whose moment came before or after what it aims at
// still has one right outcome).
//
// Sections:
//   Helpers (listeners that never answer, a client that destroys windows)
//   The server killed
//   Signals
//   Displays and compositors that never answer
//   The window destroyed by another client
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/commands.h"
#include "support/processes.h"

namespace {

using namespace std::chrono_literals;

constexpr char kTitle[] = "morva! screen saver v1e-32 beta";
constexpr char kWindowFailure[] = "ERROR: Window Creation Error.\n";

std::vector<Setting> onDisplay(const std::string& display, std::vector<Setting> more = {})
{
    more.insert(more.begin(), {{"DISPLAY", display.c_str()}, {"MORVA_MESSAGEBOX", "stderr"},
                               {"MORVA_PLATFORM", "x11"}});
    return more;
}

// ---- Helpers ------------------------------------------------------------

// A socket that takes connections and never reads or writes: the kernel
// queues a client's connection and its first bytes, and nothing answers.
class MuteListener {
public:
    // On the Unix sockets of the first free X display number from 300 on
    // (the abstract one first, as clients try it first, then the file), or
    // on that display's TCP port of 127.0.0.1.
    static std::unique_ptr<MuteListener> xDisplay(bool tcp)
    {
        for (int number = 300; number < 1000; ++number) {
            auto listener = std::make_unique<MuteListener>();
            if (tcp ? listener->listenTcp(6000 + number) : listener->listenUnixX(number)) {
                listener->display_ = (tcp ? "127.0.0.1:" : ":") + std::to_string(number);
                return listener;
            }
        }
        return nullptr;
    }
    // On a socket file of the test's own, named by its full path as
    // WAYLAND_DISPLAY may name a compositor's.
    static std::unique_ptr<MuteListener> waylandSocket()
    {
        auto listener = std::make_unique<MuteListener>();
        const std::string path =
            testing::TempDir() + "morva-mute-wayland-" + std::to_string(getpid());
        if (!listener->listenUnix(path, false))
            return nullptr;
        listener->display_ = path;
        return listener;
    }
    ~MuteListener()
    {
        for (const int s : sockets_)
            close(s);
        for (const std::string& file : files_)
            unlink(file.c_str());
    }
    // DISPLAY or WAYLAND_DISPLAY for it.
    const std::string& display() const { return display_; }

private:
    bool listenUnix(const std::string& path, bool abstract)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.size() + 1 >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        return take(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0),
                    reinterpret_cast<sockaddr*>(&address), length, abstract ? "" : path);
    }
    bool listenUnixX(int number)
    {
        // The lock file keeps an X server that picks its own number off it.
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        const int lockFile = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (lockFile < 0)
            return false;
        close(lockFile);
        files_.push_back(lock);
        mkdir("/tmp/.X11-unix", 01777);
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        return listenUnix(path, true) && listenUnix(path, false);
    }
    bool listenTcp(int port)
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return take(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), reinterpret_cast<sockaddr*>(&address),
                    sizeof address, "");
    }
    bool take(int s, const sockaddr* address, socklen_t length, const std::string& file)
    {
        if (s < 0)
            return false;
        if (bind(s, address, length) != 0 || listen(s, 16) != 0) {
            close(s);
            return false;
        }
        sockets_.push_back(s);
        if (!file.empty())
            files_.push_back(file);
        return true;
    }

    std::vector<int> sockets_;
    std::vector<std::string> files_;
    std::string display_;
};

// Destroys every child of the root window, as `XDestroyWindow` on each
// would from a client of the user's; the count of those it did destroy (a
// window already gone when its turn came does not count).
int destroyEveryTopWindow(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return -1;
    static int failures = 0;
    const auto countFailure = [](Display*, XErrorEvent*) -> int {
        ++failures;
        return 0;
    };
    XErrorHandler previous = XSetErrorHandler(countFailure);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int destroyed = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            failures = 0;
            XDestroyWindow(d, children[i]);
            XSync(d, False);
            if (failures == 0)
                ++destroyed;
        }
        XFree(children);
    }
    XCloseDisplay(d);
    XSetErrorHandler(previous);
    return destroyed;
}

// Whether the saver's window is viewable now, on that display.
bool saverWindowShown(const std::string& display)
{
    return !firstLine(commandOutput("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" +
                                    kTitle + "$' 2>/dev/null"))
                .empty();
}

// ---- The server killed --------------------------------------------------

// Keeps a killed server's display number from being taken by the next X
// server the other tests start while this saver may still be on its way to
// it (the saver would then run on that server instead): the lock file the
// killed server left is made this process's, as a live server's would be,
// and removed when the object goes.
class DisplayNumberHeld {
public:
    explicit DisplayNumberHeld(const std::string& display)
        : lock_("/tmp/.X" + display.substr(display.find(':') + 1) + "-lock")
    {
        unlink(lock_.c_str());
        const int file = open(lock_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (file < 0)
            return;  // a new server took it at once: that is its lock
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
        held_ = write(file, pid, size_t(length)) == length;
        close(file);
    }
    ~DisplayNumberHeld()
    {
        if (held_)
            unlink(lock_.c_str());
    }
    DisplayNumberHeld(const DisplayNumberHeld&) = delete;
    DisplayNumberHeld& operator=(const DisplayNumberHeld&) = delete;

private:
    std::string lock_;
    bool held_ = false;
};

// Xlib's and XCB's own complaints, and the assertion XCB fails under a
// read the connection broke (the program's name, then a source path).
bool saidByXlib(const std::string& line)
{
    return line.rfind("Xlib: ", 0) == 0 || line.rfind("[xcb] ", 0) == 0 ||
           line.find(": Assertion `") != std::string::npos;
}

// Milliseconds from the saver's start to the server's SIGKILL: the display's
// opening, the visuals, the window, its recreation for the pixel format, the
// GL context, the first frames; the last ones come after the window is up.
const int kKillDelaysMs[] = {0,  5,  10, 15, 20,  25,  30,  35,  40,  50,  60,  70,
                             80, 90, 100, 120, 140, 170, 200, 250, 350, 600, 1200};

class ServerKilled : public ::testing::TestWithParam<int> {};

TEST_P(ServerKilled, TheSaverEndsWithOneAndTheLineThatSaysSoNeverBySignal)
{
    PrivateXServer server("1024x768x24");
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";
    const std::string display = server.display();
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, onDisplay(display));
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    server.stop(SIGKILL);
    const DisplayNumberHeld held(display);
    const int code = saver.waitForExit(60s);
    const std::string errors = saver.errors();
    EXPECT_EQ(saver.endingSignal(), 0) << "ended by signal " << saver.endingSignal() << "\n" << errors;
    EXPECT_EQ(code, 1) << errors;
    // The server was gone before the saver reached it, or the loss is the
    // saver's last word: after its line, only what Xlib says of the GL
    // driver's own requests on the broken connection.
    const std::string lost = "morva: lost the connection to the X server " + display;
    const std::string unreached = "morva: cannot open the X display " + display + "\n" + kWindowFailure;
    if (errors == unreached)
        return;
    std::istringstream lines(errors);
    std::string line;
    bool lostSaid = false;
    while (std::getline(lines, line)) {
        if (line == lost) {
            EXPECT_FALSE(lostSaid) << "said twice:\n" << errors;
            lostSaid = true;
        } else {
            EXPECT_TRUE(lostSaid && saidByXlib(line)) << "unexpected: " << line << "\n" << errors;
        }
    }
    EXPECT_TRUE(lostSaid) << errors;
}

INSTANTIATE_TEST_SUITE_P(Moments, ServerKilled, ::testing::ValuesIn(kKillDelaysMs),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "After" + std::to_string(info.param) + "ms";
                         });

// ---- Signals ------------------------------------------------------------

struct SignalCase {
    const char* name;
    int signal;
    int delayMs;  // -1: sent before the program's first instruction
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

const SignalCase kSignalCases[] = {
    {"TermBeforeTheFirstInstruction", SIGTERM, -1},
    {"IntBeforeTheFirstInstruction", SIGINT, -1},
    {"HupBeforeTheFirstInstruction", SIGHUP, -1},
    {"TermAfter1ms", SIGTERM, 1},
    {"IntAfter3ms", SIGINT, 3},
    {"HupAfter6ms", SIGHUP, 6},
    {"TermAfter12ms", SIGTERM, 12},
    {"IntAfter25ms", SIGINT, 25},
    {"HupAfter50ms", SIGHUP, 50},
    {"TermAfter100ms", SIGTERM, 100},
    {"TermAfter200ms", SIGTERM, 200},
};

class SaverSignalled : public ::testing::TestWithParam<SignalCase> {};

// A signal the saver catches ends it with 0 and nothing said, whatever it
// was doing. One sent while the dynamic loader still loads its libraries,
// before any code of the program ran, may end it by the signal's default
// action, as any program; one sent while a launcher blocks it waits and
// arrives at the first instruction.
TEST_P(SaverSignalled, ACaughtSignalEndsItWithZeroAndNothingSaid)
{
    const SignalCase& c = GetParam();
    PrivateXServer server("1024x768x24");
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, onDisplay(server.display()), c.delayMs < 0 ? c.signal : 0);
    bool caught = c.delayMs < 0;
    if (c.delayMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
        caught = saver.catches(c.signal);
        saver.signal(c.signal);
    }
    const int code = saver.waitForExit(60s);
    if (caught || saver.endingSignal() != c.signal) {
        EXPECT_EQ(saver.endingSignal(), 0) << saver.errors();
        EXPECT_EQ(code, 0) << saver.errors();
        EXPECT_EQ(saver.errors(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, SaverSignalled, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// A server that stops answering while the saver draws leaves it inside a
// request no wait of its own can see a signal in: the signal still ends it,
// with 0.
TEST(SaverSignalledStuck, ASignalEndsItWithZeroWhileItsServerAnswersNothing)
{
    PrivateXServer server("1024x768x24");
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, onDisplay(server.display()));
    ASSERT_TRUE(waitUntil([&] { return saverWindowShown(server.display()) || !saver.running(); }, 60s));
    ASSERT_TRUE(saver.running()) << saver.errors();
    server.suspend();
    std::this_thread::sleep_for(500ms);  // the saver's next frames wait on the server
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(60s), 0) << saver.errors();
    EXPECT_EQ(saver.endingSignal(), 0);
    server.resume();
}

// ---- Displays and compositors that never answer --------------------------

enum class MuteKind { X11Unix, X11Tcp, WaylandForced, WaylandElseX11 };

struct MuteCase {
    const char* name;
    MuteKind kind;
    bool signalled;  // SIGTERM a second in, while the saver still waits
};

void PrintTo(const MuteCase& c, std::ostream* out) { *out << c.name; }

const MuteCase kMuteCases[] = {
    {"X11UnixSocket", MuteKind::X11Unix, false},
    {"X11Tcp", MuteKind::X11Tcp, false},
    {"WaylandForced", MuteKind::WaylandForced, false},
    {"WaylandFallsBackToX11", MuteKind::WaylandElseX11, false},
    {"X11UnixSocketThenSigterm", MuteKind::X11Unix, true},
    {"X11TcpThenSigterm", MuteKind::X11Tcp, true},
    {"WaylandThenSigterm", MuteKind::WaylandForced, true},
};

class MuteServer : public ::testing::TestWithParam<MuteCase> {};

TEST_P(MuteServer, IsGivenUpWithOneLineThatNamesItOrASignalEndsTheWait)
{
    const MuteCase& c = GetParam();
    const bool wayland = c.kind == MuteKind::WaylandForced || c.kind == MuteKind::WaylandElseX11;
    std::unique_ptr<MuteListener> mute =
        wayland ? MuteListener::waylandSocket() : MuteListener::xDisplay(c.kind == MuteKind::X11Tcp);
    ASSERT_NE(mute, nullptr) << "no socket to listen on";
    // The fallback draws on a real server; the others have none.
    std::unique_ptr<PrivateXServer> server;
    if (c.kind == MuteKind::WaylandElseX11) {
        server = std::make_unique<PrivateXServer>("1024x768x24");
        ASSERT_FALSE(server->display().empty()) << "no Xvfb";
    }
    const std::string display = server ? server->display() : wayland ? "" : mute->display();
    std::vector<Setting> environment = {{"MORVA_MESSAGEBOX", "stderr"},
                                        {"DISPLAY", display.empty() ? nullptr : display.c_str()},
                                        {"WAYLAND_DISPLAY", wayland ? mute->display().c_str() : nullptr},
                                        {"MORVA_PLATFORM", c.kind == MuteKind::WaylandForced ? "wayland"
                                                           : wayland                         ? nullptr
                                                                                             : "x11"}};
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, environment);
    if (c.signalled) {
        std::this_thread::sleep_for(1s);
        saver.signal(SIGTERM);
        EXPECT_EQ(saver.waitForExit(60s), 0) << saver.errors();
        EXPECT_EQ(saver.errors(), "");
        return;
    }
    if (c.kind == MuteKind::WaylandElseX11) {
        // As if no compositor were there: the saver runs on X11.
        EXPECT_TRUE(waitUntil([&] { return saverWindowShown(display) || !saver.running(); }, 60s));
        EXPECT_TRUE(saver.running()) << saver.errors();
        saver.signal(SIGTERM);
        EXPECT_EQ(saver.waitForExit(60s), 0) << saver.errors();
        EXPECT_EQ(saver.errors(), "");
        return;
    }
    EXPECT_EQ(saver.waitForExit(60s), 1) << saver.errors();
    EXPECT_EQ(saver.errors(),
              c.kind == MuteKind::WaylandForced
                  ? "ERROR: No Wayland compositor answers at \"" + mute->display() +
                        "\" (it takes the connection but does not answer).\n"
                  : "morva: the X display " + mute->display() + " does not answer\n" + kWindowFailure);
}

INSTANTIATE_TEST_SUITE_P(Sockets, MuteServer, ::testing::ValuesIn(kMuteCases),
                         [](const ::testing::TestParamInfo<MuteCase>& info) { return info.param.name; });

// ---- The window destroyed by another client -----------------------------

// Milliseconds from the saver's start to the destruction of every top-level
// window: before the first window, the window on the default visual, its
// recreation for the pixel format, the GL context, the map, the first
// frames; -1 once the window is seen on screen.
const int kDestroyDelaysMs[] = {0,  10, 20, 30,  40,  50,  60,  70,  80, 90,
                                100, 115, 130, 150, 175, 200, 250, 300, 500, -1};

class WindowDestroyed : public ::testing::TestWithParam<int> {};

// A window of the saver's destroyed ends it with 0 and nothing said; when
// the moment found none (before the first, or between the saver's own
// destruction of a window and the making of the next), it runs on until a
// signal ends it.
TEST_P(WindowDestroyed, EndsTheSaverWithZeroAtAnyMoment)
{
    PrivateXServer server("1024x768x24");
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";
    ChildProcess saver(MORVA_TEST_SAVER, {"s"}, onDisplay(server.display()));
    if (GetParam() >= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    else
        ASSERT_TRUE(waitUntil([&] { return saverWindowShown(server.display()) || !saver.running(); }, 60s));
    const int destroyed = destroyEveryTopWindow(server.display());
    ASSERT_GE(destroyed, 0) << "cannot reach the server";
    if (destroyed == 0) {
        // Nothing of the saver's was hit, and its own windows are no
        // reason to end.
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(saver.running()) << saver.errors();
        saver.signal(SIGTERM);
    }
    EXPECT_EQ(saver.waitForExit(60s), 0) << destroyed << " windows destroyed\n" << saver.errors();
    EXPECT_EQ(saver.endingSignal(), 0);
    EXPECT_EQ(saver.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowDestroyed, ::testing::ValuesIn(kDestroyDelaysMs),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? std::string("OnceShown")
                                                   : "After" + std::to_string(info.param) + "ms";
                         });

}  // namespace
