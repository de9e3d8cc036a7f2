#include "platform/system.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/byte_string.h"
#include "platform/x_display.h"

#ifdef MORVA_HAVE_DPMS
#include <X11/extensions/dpms.h>
#endif

#if !defined(MORVA_BIN_TO_WINDOWS_DIR) || !defined(MORVA_MODULE_TO_WINDOWS_DIR) || \
    !defined(MORVA_BUILD_TREE_MARKER)
#error "the build must say where the installed scene lies and name the build-tree marker"
#endif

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

// The X server's blanking settings as they were before the saver suspended
// them.
struct ServerBlanking {
    bool suspended = false;
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
    bool dpmsWasEnabled = false;
};

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

bool saverRunning = false;
volatile sig_atomic_t terminationRequested = 0;
bool signalHandled[sizeof kTerminationSignals / sizeof kTerminationSignals[0]] = {};
ServerBlanking savedBlanking;
bool restoreAtExitRegistered = false;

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

void suspendServerBlanking()
{
    XConnection* x = xConnection();
    if (x == nullptr || savedBlanking.suspended)
        return;
    ServerBlanking& saved = savedBlanking;
    XGetScreenSaver(x->display, &saved.timeout, &saved.interval, &saved.preferBlanking,
                    &saved.allowExposures);
    // A timeout of 0 turns the server's saver off; the reset ends a blanking
    // that is already under way.
    XSetScreenSaver(x->display, 0, saved.interval, saved.preferBlanking, saved.allowExposures);
    XResetScreenSaver(x->display);
#ifdef MORVA_HAVE_DPMS
    int eventBase = 0, errorBase = 0;
    if (DPMSQueryExtension(x->display, &eventBase, &errorBase) && DPMSCapable(x->display)) {
        CARD16 level = 0;
        BOOL enabled = False;
        DPMSInfo(x->display, &level, &enabled);
        saved.dpmsWasEnabled = enabled;
        if (enabled)
            DPMSDisable(x->display);
    }
#endif
    XSync(x->display, False);
    saved.suspended = true;
}

void restoreServerBlanking()
{
    XConnection* x = existingXConnection();
    if (x == nullptr || !savedBlanking.suspended)
        return;
    const ServerBlanking& saved = savedBlanking;
    XSetScreenSaver(x->display, saved.timeout, saved.interval, saved.preferBlanking,
                    saved.allowExposures);
#ifdef MORVA_HAVE_DPMS
    if (saved.dpmsWasEnabled)
        DPMSEnable(x->display);
#endif
    // A round trip: the settings are in force before the program goes on
    // (or ends).
    XSync(x->display, False);
    savedBlanking.suspended = false;
}

// The server keeps its settings after we disconnect, so a process that ends
// with the flag set (a scene that fails to load exits directly) still gives
// the server its blanking back.
void restoreAtExit()
{
    if (saverRunning)
        restoreServerBlanking();
}

// Only records the request; the message queue turns it into close requests
// on the program's own thread. A second signal finds the default restored.
void requestTermination(int signalNumber)
{
    terminationRequested = 1;
    signal(signalNumber, SIG_DFL);
}

void catchTerminationSignals(bool catching)
{
    for (size_t i = 0; i < sizeof kTerminationSignals / sizeof kTerminationSignals[0]; ++i) {
        const int number = kTerminationSignals[i];
        if (catching) {
            struct sigaction current = {};
            sigaction(number, nullptr, &current);
            if (current.sa_handler != SIG_DFL)
                continue;  // the program (or its host) decided otherwise
            struct sigaction request = {};
            request.sa_handler = requestTermination;
            sigemptyset(&request.sa_mask);
            sigaction(number, &request, nullptr);
            signalHandled[i] = true;
        } else if (signalHandled[i]) {
            signal(number, SIG_DFL);
            signalHandled[i] = false;
        }
    }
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

bool setScreenSaverRunning(bool running)
{
    if (running == saverRunning)
        return true;
    saverRunning = running;
    if (running) {
        if (!restoreAtExitRegistered && std::atexit(restoreAtExit) == 0)
            restoreAtExitRegistered = true;
        suspendServerBlanking();
        catchTerminationSignals(true);
    } else {
        catchTerminationSignals(false);
        restoreServerBlanking();
    }
    return true;
}

bool screenSaverRunning()
{
    return saverRunning;
}

bool takeTerminationRequest()
{
    if (!terminationRequested)
        return false;
    terminationRequested = 0;
    return true;
}
