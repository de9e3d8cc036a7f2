// A stand-in for the window a screen-saver host makes: opens a plain window
// of the given size, prints its X id on standard output and keeps it until
// SIGTERM, SIGINT or the window manager's close. Nothing is drawn into it,
// so whatever shows in it came from the module under test.
//
//   host_test_window <width> <height> [input-only | screen-visual]
//
// input-only makes an InputOnly window instead, which nothing can draw in;
// screen-visual makes it on the screen's default visual, whose swaps (on
// Mesa) do not promise to keep the back buffer, as a host that takes what
// the screen offers does.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/host_window.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv)
{
    const bool inputOnly = argc == 4 && std::strcmp(argv[3], "input-only") == 0;
    const bool screenVisual = argc == 4 && std::strcmp(argv[3], "screen-visual") == 0;
    if (argc != 3 && !inputOnly && !screenVisual) {
        std::fprintf(stderr, "usage: host_test_window <width> <height> [input-only | screen-visual]\n");
        return 2;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    HostWindowRequest request;
    request.target = HostTarget::OwnWindow;
    request.width = std::atoi(argv[1]);
    request.height = std::atoi(argv[2]);
    request.title = "host test window";
    request.inputOnly = inputOnly;
    request.screenVisual = screenVisual;
    HostWindow* window = openHostWindow(request);
    if (window == nullptr)
        return 1;
    std::printf("0x%llx\n", static_cast<unsigned long long>(hostWindowId(window)));
    std::fflush(stdout);
    while (!stopRequested && pumpHostWindow(window))
        usleep(20000);
    closeHostWindow(window);
    return 0;
}
