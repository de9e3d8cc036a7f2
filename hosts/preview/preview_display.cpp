#include "preview_display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);  // generous: a loaded machine is slow to start a server

// Reads the display number the server writes once it accepts connections;
// -1 when it ends, closes the pipe without one, or takes too long.
int readDisplayNumber(int pipeEnd)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return -1;
        pollfd ready = {pipeEnd, POLLIN, 0};
        const int polled = poll(&ready, 1, int(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return -1;
        char buffer[16];
        const ssize_t got = read(pipeEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;  // the server ended without a number
        text.append(buffer, size_t(got));
        const size_t end = text.find('\n');
        if (end != std::string::npos) {
            char* last = nullptr;
            const long number = std::strtol(text.c_str(), &last, 10);
            return last == text.c_str() + end && number >= 0 ? int(number) : -1;
        }
    }
}

}  // namespace

PreviewDisplay::~PreviewDisplay()
{
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

bool PreviewDisplay::startPrivateServer(int width, int height)
{
    // The server picks a free display number itself and writes it to the
    // pipe once it accepts connections (-displayfd): no number is guessed,
    // so two previews, or a preview and a test run, never race for one.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string writeEnd = std::to_string(ends[1]);
    server = fork();
    if (server < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (server == 0) {
        // The server goes with the preview however it ends: a preview killed
        // outright runs no destructor of its own to stop it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        fcntl(ends[1], F_SETFD, 0);  // the one descriptor the server inherits
        // Plain descriptors: stdio is not safe to use between fork and exec.
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    const int number = readDisplayNumber(ends[0]);
    close(ends[0]);
    if (number < 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;  // it could not start (no Xvfb, or no display free)
        return false;
    }
    setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
    return true;
}
