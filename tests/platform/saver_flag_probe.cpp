// Sets the screen-saver flag in a process of its own, for the tests of what
// happens when a process ends, or is asked to end, while the flag is set:
//
//   saver_flag_probe exit       sets the flag and exits with it still set
//   saver_flag_probe terminate  sets the flag, sends itself SIGTERM and
//                               waits for the close request it becomes
//
// Prints "flag set" once the flag is set. Exit codes: 0 done; 1 bad
// arguments; 2, 3 no window class or window; 4 no quit request in time; 5
// the flag did not take.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/window_class.h"

namespace {

LResult quitOnClose(WindowHandle, uint32_t message, WParam, LParam)
{
    if (message == WM_CLOSE)
        postQuitMessage(0);
    return 0;
}

int setFlagOrFail()
{
    setScreenSaverRunning(true);
    if (!screenSaverRunning())
        return 5;
    std::printf("flag set\n");
    std::fflush(stdout);
    return 0;
}

int terminateWhileSet()
{
    if (!registerWindowClass(testWindowClass("saver flag probe", quitOnClose)))
        return 2;
    WindowHandle window = createWindow(0, "saver flag probe", "saver flag probe", WS_POPUP, 0, 0,
                                       10, 10, nullptr, moduleHandle());
    if (window == nullptr)
        return 3;
    if (const int failed = setFlagOrFail())
        return failed;
    kill(getpid(), SIGTERM);  // survived: the signal only asked to close
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Message message;
    while (std::chrono::steady_clock::now() < deadline) {
        if (peekMessage(message, nullptr, 0, 0, PM_REMOVE) && message.message == WM_QUIT) {
            destroyWindow(window);
            setScreenSaverRunning(false);
            return 0;
        }
        usleep(1000);
    }
    return 4;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "exit") == 0)
        std::exit(setFlagOrFail());
    if (argc == 2 && std::strcmp(argv[1], "terminate") == 0)
        return terminateWhileSet();
    std::fprintf(stderr, "usage: saver_flag_probe exit|terminate\n");
    return 1;
}
