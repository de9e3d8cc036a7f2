/*
 * Starts a private Xvfb server and points this process's DISPLAY at it. startPrivateServer picks a
 * display number that looks free, forks the server and polls for its socket. DISPLAY changes only
 * on success, so X clients must connect after that. The destructor uses the stored pid to stop and
 * reap the server.
 */
#include "preview_display.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFirstDisplayNumber = 70;
constexpr int kDisplayNumbersTried = 30;
constexpr auto kStartTimeout = std::chrono::seconds(30);  // generous: a loaded machine is slow to start a server

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A leftover socket or lock file also rules a number out, even with no server running.
bool displayNumberTaken(int n)
{
    return exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
           exists("/tmp/.X" + std::to_string(n) + "-lock");
}

}  // namespace

PreviewDisplay::~PreviewDisplay()
{
    // kill() with zero or a negative pid would signal a whole group of processes.
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

bool PreviewDisplay::startPrivateServer(int width, int height)
{
    int number = -1;
    // Tries 70 to 99.
    for (int n = kFirstDisplayNumber; n < kFirstDisplayNumber + kDisplayNumbersTried; ++n)
        if (!displayNumberTaken(n)) {
            number = n;
            break;
        }
    if (number < 0)
        return false;

    const std::string display = ":" + std::to_string(number);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server = fork();
    if (server < 0)
        return false;
    if (server == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if execlp fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }

    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!exists(socket)) {
        // WNOHANG gives 0 while the child runs; its pid means it has exited and been reaped.
        if (waitpid(server, nullptr, WNOHANG) == server) {
            server = -1;  // it could not start (display taken meanwhile, or no Xvfb)
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}
