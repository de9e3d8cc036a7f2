// Sections:
//   The Windows directory
//   The server's blanking and the saver flag
//   Termination signals
//   The monitor's power state and the user's DPMS timeouts
#include "platform/system.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/byte_string.h"
#include "platform/x11/x_display_internal.h"
#include "platform/x11/x_errors_internal.h"

#ifdef MORVA_HAVE_DPMS
#include <X11/extensions/dpms.h>
#endif

#if !defined(MORVA_BIN_TO_WINDOWS_DIR) || !defined(MORVA_MODULE_TO_WINDOWS_DIR) || \
    !defined(MORVA_BUILD_TREE_MARKER)
#error "the build must say where the installed scene lies and name the build-tree marker"
#endif

// ---- The Windows directory ----------------------------------------------

namespace {

constexpr const char* kSceneFolder = "###morva!_data###";
// Where an installed program finds its Windows directory, relative to its own
// folder, as the install layout the build was configured with puts it: the
// saver in the binary directory, the xscreensaver module in its module
// directory. Each program tries both; only one lands on the scene.
constexpr const char* kInstalledWindowsDirs[] = {MORVA_BIN_TO_WINDOWS_DIR, MORVA_MODULE_TO_WINDOWS_DIR};
// The file at the top of a build tree that names the tree's Windows
// directory, relative to the folder it lies in. Install never copies it.
constexpr const char* kBuildTreeMarker = MORVA_BUILD_TREE_MARKER;

bool isDirectory(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The folder a path lies in: "/" for the root's children, empty when the
// path has no folder part.
std::string parentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string joinPath(const std::string& folder, const std::string& relative)
{
    if (relative.empty() || relative == ".")
        return folder;
    if (relative[0] == '/')
        return relative;
    return folder == "/" ? folder + relative : folder + "/" + relative;
}

// The running program's path; empty when the system does not tell.
std::string executablePath()
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The Windows directory named by a build-tree marker in the program's folder
// or one above it; empty for a program that does not lie in a build tree.
std::string buildTreeWindowsDirectory(const std::string& programFolder)
{
    for (std::string folder = programFolder; !folder.empty();) {
        const std::string marker = joinPath(folder, kBuildTreeMarker);
        if (isRegularFile(marker)) {
            std::ifstream text(marker);
            std::string relative;
            std::getline(text, relative);
            return joinPath(folder, relative);
        }
        if (folder == "/")
            break;
        folder = parentFolder(folder);
    }
    return std::string();
}

// Where the install layout puts the Windows directory of a program in this
// folder: the first candidate that holds the scene folder, else the first
// that exists, else the saver's. An installed program whose scene is missing
// is thereby told where it should have been, never sent to a build tree.
std::string installedWindowsDirectory(const std::string& programFolder, bool& holdsScene)
{
    holdsScene = false;
    for (const char* relative : kInstalledWindowsDirs) {
        const std::string candidate = joinPath(programFolder, relative);
        if (isDirectory(candidate + "/" + kSceneFolder)) {
            holdsScene = true;
            return candidate;
        }
    }
    for (const char* relative : kInstalledWindowsDirs) {
        const std::string candidate = joinPath(programFolder, relative);
        if (isDirectory(candidate))
            return candidate;
    }
    return joinPath(programFolder, kInstalledWindowsDirs[0]);
}

}  // namespace

ModuleHandle moduleHandle()
{
    static const char module = 0;
    return &module;
}

bool windowsDirectory(ByteString& directory)
{
    const char* override = std::getenv("MORVA_WINDOWS_DIR");
    if (override != nullptr && override[0] != '\0') {
        directory.assign(override);
        return isDirectory(override);
    }
    const std::string programFolder = parentFolder(executablePath());
    if (programFolder.empty()) {
        directory.assign("");
        return false;
    }
    bool holdsScene = false;
    const std::string installed = installedWindowsDirectory(programFolder, holdsScene);
    const std::string buildTree = holdsScene ? std::string() : buildTreeWindowsDirectory(programFolder);
    const std::string& chosen = buildTree.empty() ? installed : buildTree;
    directory.assign(chosen.c_str());
    return isDirectory(chosen);
}

bool setCurrentDirectory(const char* path)
{
    return path != nullptr && chdir(path) == 0;
}

// ---- The server's blanking and the saver flag ---------------------------

namespace {

bool saverRunning = false;
bool blankingSuspended = false;  // a suspend request of ours is in force

bool serverBlanking(XConnection& x)
{
    if (connectionLost())
        return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info == nullptr)
        return false;
    const bool on = XScreenSaverQueryInfo(x.display, x.root, info) != 0 &&
                    info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

// The server keeps a suspension as a resource of the requesting connection
// and frees it, with its effect, when that connection closes. Without the
// extension the server's blanking stays as it is.
void suspendServerBlanking()
{
    XConnection* x = xConnection();
    if (x == nullptr || blankingSuspended)
        return;
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(x->display, &eventBase, &errorBase))
        return;
    XScreenSaverSuspend(x->display, True);
    blankingSuspended = true;
    // A blanking already under way is ended. Otherwise the server's idle
    // count is left alone, so the monitor still sleeps on time (a reset
    // would count the DPMS timeouts from the saver's start).
    if (serverBlanking(*x))
        XResetScreenSaver(x->display);
    if (!connectionLost())
        XSync(x->display, False);
}

void resumeServerBlanking()
{
    XConnection* x = existingXConnection();
    if (x == nullptr || !blankingSuspended)
        return;
    XScreenSaverSuspend(x->display, False);
    XSync(x->display, False);
    blankingSuspended = false;
}

}  // namespace

bool setScreenSaverRunning(bool running)
{
    if (running == saverRunning)
        return true;
    saverRunning = running;
    if (running) {
        catchTerminationSignals();
        suspendServerBlanking();
    } else {
        resumeServerBlanking();
    }
    return true;
}

bool screenSaverRunning()
{
    return saverRunning;
}

// ---- Termination signals ------------------------------------------------

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The longest an orderly end may take once a signal asked for it. Past it
// the program is stuck somewhere no wait of its own can see the request (a
// server that stopped answering in the middle of a request, a driver that
// waits on it), and it ends at once, with the same 0 as an orderly end: the
// server lifts its blanking suspension and frees the windows as the
// connection closes, and nothing the saver writes is left half done.
constexpr unsigned kShutdownGraceSeconds = 5;

volatile sig_atomic_t terminationRequested = 0;
volatile sig_atomic_t graceArmed = 0;
bool signalsCaught = false;
bool graceCaught = false;
// Written by the signal handler so that a wait on it ends at once (the flag
// alone could be set just before the wait begins). Both ends non-blocking.
int wakePipe[2] = {-1, -1};

// Only records the request and wakes whoever waits; the program's own
// thread acts on it. errno is kept for the code the signal interrupted.
void requestTermination(int)
{
    const int savedErrno = errno;
    terminationRequested = 1;
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    }
    if (graceCaught && !graceArmed) {
        graceArmed = 1;
        alarm(kShutdownGraceSeconds);
    }
    errno = savedErrno;
}

ImmediateEnd givenEnd = nullptr;

void endAfterGrace(int)
{
    givenEnd(0);
}

void drainWakePipe()
{
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

// A signal handler that blocks the whole set while it runs, so a second
// signal of the set waits until it is done with the first.
bool catchSignal(int number, void (*handler)(int))
{
    struct sigaction current = {};
    sigaction(number, nullptr, &current);
    if (current.sa_handler != SIG_DFL)
        return false;  // the program (or its host) decided otherwise
    struct sigaction request = {};
    request.sa_handler = handler;
    sigemptyset(&request.sa_mask);
    for (const int other : kTerminationSignals)
        sigaddset(&request.sa_mask, other);
    return sigaction(number, &request, nullptr) == 0;
}

}  // namespace

void catchTerminationSignals()
{
    if (signalsCaught)
        return;
    signalsCaught = true;
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    graceCaught = givenEnd != nullptr && catchSignal(SIGALRM, endAfterGrace);
    sigset_t caught;
    sigemptyset(&caught);
    for (const int number : kTerminationSignals)
        if (catchSignal(number, requestTermination))
            sigaddset(&caught, number);
    // A launcher may start the program with these signals blocked: one sent
    // then would wait unseen for ever. Unblocked here, a signal sent at any
    // moment before (even before the program's first instruction) is
    // delivered now, to the handler.
    if (graceCaught)
        sigaddset(&caught, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

void setImmediateEnd(ImmediateEnd end)
{
    givenEnd = end;
}

ImmediateEnd immediateEnd()
{
    return givenEnd;
}

bool takeTerminationRequest()
{
    if (!terminationRequested)
        return false;
    terminationRequested = 0;
    drainWakePipe();
    return true;
}

bool terminationPending()
{
    return terminationRequested != 0;
}

int terminationWakeDescriptor()
{
    return wakePipe[0];
}

// ---- The monitor's power state and the user's DPMS timeouts -------------

namespace {

// The most of the power-state file read: its first word, after a little
// leading space.
constexpr size_t kPowerFileBytesRead = 32;

MonitorPower powerNamed(const std::string& word)
{
    if (word == "standby")
        return MonitorPower::Standby;
    if (word == "suspend")
        return MonitorPower::Suspend;
    if (word == "off")
        return MonitorPower::Off;
    return MonitorPower::On;
}

MonitorPower powerFromFile(const char* path)
{
    // Only the first word counts, and no state's name is longer than a few
    // bytes: one bounded read that never waits (a FIFO with no writer), so
    // no file, an endless one included, can hold up or swamp the loop.
    char text[kPowerFileBytesRead] = {};
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return MonitorPower::On;
    const ssize_t got = read(file, text, sizeof text);
    close(file);
    std::istringstream words(std::string(text, got > 0 ? static_cast<size_t>(got) : 0));
    std::string word;
    words >> word;
    return powerNamed(word);
}

#ifdef MORVA_HAVE_DPMS
bool dpmsUsable(XConnection& x)
{
    if (connectionLost())
        return false;
    static Display* probed = nullptr;
    static bool usable = false;
    if (probed != x.display) {
        int eventBase = 0, errorBase = 0;
        usable = DPMSQueryExtension(x.display, &eventBase, &errorBase) && DPMSCapable(x.display);
        probed = x.display;
    }
    return usable;
}

MonitorPower powerForLevel(CARD16 level)
{
    switch (level) {
    case DPMSModeStandby:
        return MonitorPower::Standby;
    case DPMSModeSuspend:
        return MonitorPower::Suspend;
    case DPMSModeOff:
        return MonitorPower::Off;
    default:
        return MonitorPower::On;
    }
}

CARD16 levelForPower(MonitorPower power)
{
    switch (power) {
    case MonitorPower::Standby:
        return DPMSModeStandby;
    case MonitorPower::Suspend:
        return DPMSModeSuspend;
    case MonitorPower::Off:
        return DPMSModeOff;
    default:
        return DPMSModeOn;
    }
}

// What the server's own timer would do, had the suspension not stopped it.
// Input powers the monitor up again in the server itself.
void applyUserPowerTimeouts(XConnection& x, CARD16 level)
{
    if (connectionLost())
        return;
    CARD16 standby = 0, suspend = 0, off = 0;
    if (!DPMSGetTimeouts(x.display, &standby, &suspend, &off))
        return;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info == nullptr)
        return;
    const bool known = XScreenSaverQueryInfo(x.display, x.root, info) != 0;
    const unsigned long idleMs = info->idle;
    XFree(info);
    if (!known)
        return;
    const MonitorPower current = powerForLevel(level);
    const MonitorPower due = powerDueAfterIdle(idleMs, {standby, suspend, off}, current);
    if (due == current)
        return;
    XErrorTrap trap(x.display);  // refused if DPMS was switched off meanwhile
    DPMSForceLevel(x.display, levelForPower(due));
    trap.failed();
}
#endif

}  // namespace

MonitorPower powerDueAfterIdle(uint64_t idleMs, const PowerTimeouts& timeouts,
                               MonitorPower current)
{
    auto reached = [&](uint32_t seconds) { return seconds > 0 && idleMs >= seconds * 1000ull; };
    MonitorPower due = MonitorPower::On;
    if (reached(timeouts.off))
        due = MonitorPower::Off;
    else if (reached(timeouts.suspend))
        due = MonitorPower::Suspend;
    else if (reached(timeouts.standby))
        due = MonitorPower::Standby;
    // The states are declared from on to off: deeper compares greater.
    return due > current ? due : current;
}

MonitorPower monitorPower()
{
    const char* file = std::getenv("MORVA_MONITOR_POWER_FILE");
    if (file != nullptr && file[0] != '\0')
        return powerFromFile(file);
#ifdef MORVA_HAVE_DPMS
    XConnection* x = existingXConnection();
    if (x == nullptr || !dpmsUsable(*x))
        return MonitorPower::On;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (!DPMSInfo(x->display, &level, &enabled))
        return MonitorPower::On;
    if (saverRunning && enabled) {
        applyUserPowerTimeouts(*x, level);
        DPMSInfo(x->display, &level, &enabled);
    }
    return powerForLevel(level);
#else
    return MonitorPower::On;
#endif
}
