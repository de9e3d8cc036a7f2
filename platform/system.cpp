// Sections: the Windows directory; the server's blanking and its
// suspension; termination signals; the monitor's power state and the user's
// DPMS timeouts. Public functions follow the internal ones, in that order.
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
#include <string>

#include "core/byte_string.h"
#include "platform/termination.h"
#include "platform/x_display.h"

#ifdef MORVA_HAVE_DPMS
#include <X11/extensions/dpms.h>
#endif

#ifndef MORVA_BUILD_WINDOWS_DIR
#error "MORVA_BUILD_WINDOWS_DIR must name the build tree's data directory"
#endif

namespace {

constexpr const char* kSceneFolder = "###morva!_data###";
// Where an installed program finds the scene, relative to its own folder:
// <prefix>/bin/morva, and the xscreensaver module in
// <prefix>/libexec/xscreensaver/morva.
constexpr const char* kInstalledData[] = {"/../share/morva", "/../../share/morva"};

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

bool saverRunning = false;
bool blankingSuspended = false;  // a suspend request of ours is in force
volatile sig_atomic_t terminationRequested = 0;
bool signalsCaught = false;
// Written by the signal handler so that a wait on it ends at once (the flag
// alone could be set just before the wait begins). Both ends non-blocking.
int wakePipe[2] = {-1, -1};

bool isDirectory(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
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

bool serverBlanking(XConnection& x)
{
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
    errno = savedErrno;
}

void drainWakePipe()
{
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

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
    std::ifstream file(path);
    std::string word;
    file >> word;
    return powerNamed(word);
}

#ifdef MORVA_HAVE_DPMS
bool dpmsUsable(XConnection& x)
{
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
    const std::string program = executablePath();
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        for (const char* relative : kInstalledData) {
            const std::string installed = program.substr(0, slash) + relative;
            if (isDirectory(installed + "/" + kSceneFolder)) {
                directory.assign(installed.c_str());
                return true;
            }
        }
    }
    directory.assign(MORVA_BUILD_WINDOWS_DIR);
    return isDirectory(MORVA_BUILD_WINDOWS_DIR);
}

bool setCurrentDirectory(const char* path)
{
    return path != nullptr && chdir(path) == 0;
}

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

void catchTerminationSignals()
{
    if (signalsCaught)
        return;
    signalsCaught = true;
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    for (const int number : kTerminationSignals) {
        struct sigaction current = {};
        sigaction(number, nullptr, &current);
        if (current.sa_handler != SIG_DFL)
            continue;  // the program (or its host) decided otherwise
        struct sigaction request = {};
        request.sa_handler = requestTermination;
        sigemptyset(&request.sa_mask);
        // A second signal of the set waits until the handler is done with
        // the first.
        for (const int other : kTerminationSignals)
            sigaddset(&request.sa_mask, other);
        sigaction(number, &request, nullptr);
    }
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
