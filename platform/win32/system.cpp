// The Win32 backend's system services: the module, the Windows directory,
// the current directory and the system's screen-saver flag are Windows'
// own. Requests to end reach a Windows program as window messages
// (WM_CLOSE from taskkill or the task manager, WM_ENDSESSION at log-off),
// which the window procedure handles; no signal comes from outside, so
// there are none to catch. The monitor's power is Windows' business too: it
// powers the monitors down on its own timer, which a running saver does
// not stop.
#include "platform/system.h"

#include <string>

#include "core/byte_string.h"
#include "platform/win32/win32_internal.h"

namespace {

bool saverFlag = false;

}  // namespace

ModuleHandle moduleHandle() { return GetModuleHandleA(nullptr); }

bool windowsDirectory(ByteString& directory)
{
    // The first call gives the length the path needs, terminator included.
    std::string path(MAX_PATH, '\0');
    UINT length = GetWindowsDirectoryA(&path[0], UINT(path.size()));
    if (length >= path.size()) {
        path.assign(length, '\0');
        length = GetWindowsDirectoryA(&path[0], UINT(path.size()));
    }
    if (length == 0 || length >= path.size()) {
        directory.assign("");
        return false;
    }
    path.resize(length);
    directory.assign(path.c_str());
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool setCurrentDirectory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool setScreenSaverRunning(bool running)
{
    // The flag tells Windows not to start a saver of its own on top, and
    // turns off the key combinations that would switch away from this one.
    BOOL previous = FALSE;
    saverFlag = running;
    return SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0) !=
           0;
}

bool screenSaverRunning() { return saverFlag; }

void catchTerminationSignals() {}
bool takeTerminationRequest() { return false; }
bool terminationPending() { return false; }
int terminationWakeDescriptor() { return -1; }

namespace {
ImmediateEnd givenEnd = nullptr;
}
// Kept for the interface: nothing of this backend ends the process from a
// signal handler.
void setImmediateEnd(ImmediateEnd end) { givenEnd = end; }
ImmediateEnd immediateEnd() { return givenEnd; }

MonitorPower monitorPower() { return MonitorPower::On; }
