// morva-preview: renders the saver's own scene and frames off-screen (or in a
// window on the current display) and keeps the last frame as a PNG.
//
//   morva-preview [--size 800x600] [--frames 300] [--seed 1] [--out preview.png]
//                 [--monitors 1024x768+0+0,600x1024+1024+0]
//
// The scene is set up and every frame drawn by the saver's own code, with a
// fixed random seed so the same command gives the same picture. Without a
// usable $DISPLAY it starts a private Xvfb. With --monitors the picture is
// a screen of several monitors, as the stand-alone saver shows it: one view
// of the one scene per monitor, each framed for its own shape, and black
// where no monitor is. It prints the frame rate reached,
// swaps included, and the drawing thread's CPU time per frame: what is left
// of a frame when a real GPU does the rasterising.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <time.h>
#include <unistd.h>

#include "core/exit_code.h"
#include "platform/gl_window.h"
#include "png_writer.h"
#include "preview_display.h"
#include "shell/saver_core.h"
#include "shell/surface_frames.h"

namespace {

constexpr char kTitle[] = "morva! preview";
constexpr char kUsage[] =
    "usage: morva-preview [--size WIDTHxHEIGHT] [--frames N] [--seed S] [--out FILE.png]\n"
    "                     [--monitors WxH+X+Y[,WxH+X+Y...]]\n";
constexpr int kLargestSide = 8192;

struct Options {
    int width = 800;
    int height = 600;
    long frames = 300;
    unsigned seed = 1;
    std::string out = "morva-preview.png";
    std::vector<ViewPlace> monitors;  // empty: one view over the picture
};

bool parseSize(const char* text, int& width, int& height)
{
    char tail = 0;
    return std::sscanf(text, "%dx%d%c", &width, &height, &tail) == 2 && width > 0 && height > 0 &&
           width <= kLargestSide && height <= kLargestSide;
}

// Monitors as "WxH+X+Y", comma-separated, each wholly inside the picture.
bool parseMonitors(const char* text, Options& options)
{
    options.monitors.clear();
    for (const char* at = text; *at != '\0';) {
        int width = 0, height = 0, x = 0, y = 0, used = 0;
        if (std::sscanf(at, "%dx%d+%d+%d%n", &width, &height, &x, &y, &used) != 4 || width <= 0 ||
            height <= 0 || x < 0 || y < 0 || x + width > options.width ||
            y + height > options.height)
            return false;
        ViewPlace place;
        place.x = x;
        place.y = y;
        place.width = uint32_t(width);
        place.height = uint32_t(height);
        place.drawableWidth = uint32_t(options.width);
        place.drawableHeight = uint32_t(options.height);
        options.monitors.push_back(place);
        at += used;
        if (*at == ',' && at[1] != '\0')
            ++at;
        else if (*at != '\0')
            return false;
    }
    return !options.monitors.empty();
}

bool parseOptions(int argc, char** argv, Options& options)
{
    if (argc % 2 != 1)
        return false;  // every option takes one value
    const char* monitors = nullptr;  // read once the size is known
    for (int i = 1; i < argc; i += 2) {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        char* end = nullptr;
        if (std::strcmp(name, "--size") == 0) {
            if (!parseSize(value, options.width, options.height))
                return false;
        } else if (std::strcmp(name, "--frames") == 0) {
            options.frames = std::strtol(value, &end, 10);
            if (*end || options.frames < 1)
                return false;
        } else if (std::strcmp(name, "--seed") == 0) {
            options.seed = unsigned(std::strtoul(value, &end, 10));
            if (*end)
                return false;
        } else if (std::strcmp(name, "--out") == 0) {
            options.out = value;
        } else if (std::strcmp(name, "--monitors") == 0) {
            monitors = value;
        } else {
            return false;
        }
    }
    return monitors == nullptr || parseMonitors(monitors, options);
}

// The back buffer as RGB rows, top row first.
std::vector<uint8_t> readFrame(int width, int height)
{
    const size_t rowBytes = size_t(width) * 3;
    std::vector<uint8_t> bottomUp(rowBytes * size_t(height));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[rowBytes * size_t(y)], &bottomUp[rowBytes * size_t(height - 1 - y)],
                    rowBytes);
    return topDown;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Set-up makes the Windows directory current: a relative output path is
// taken from where the preview was started.
std::string absolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char here[4096];
    return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

GlWindow* openPreviewWindow(const Options& options, PreviewDisplay& privateDisplay)
{
    if (std::getenv("DISPLAY"))
        if (GlWindow* window = openGlWindow(options.width, options.height, kTitle))
            return window;
    if (!privateDisplay.startPrivateServer(options.width, options.height)) {
        std::fprintf(stderr, "morva-preview: no display, and Xvfb could not be started\n");
        return nullptr;
    }
    return openGlWindow(options.width, options.height, kTitle);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return exitCodeNumber(ExitCode::Usage);
    }

    options.out = absolutePath(options.out);

    PreviewDisplay privateDisplay;
    GlWindow* window = openPreviewWindow(options, privateDisplay);
    if (!window)
        return exitCodeNumber(ExitCode::Failure);
    useNewGlContext();
    chooseTrails(glWindowKeepsBackBuffer(window), false);
    resizeView(uint32_t(options.width), options.height);  // the saver's viewport and camera
    if (!options.monitors.empty()) {
        // What no monitor shows stays as a new window starts: black.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        swapGlWindow(window);
        glClear(GL_COLOR_BUFFER_BIT);
        placeViews(options.monitors.data(), uint32_t(options.monitors.size()));
    }
    std::srand(options.seed);
    // A failure has been told; the window goes before the private server.
    const SaverStatus status = setupScene();
    if (status != SaverStatus::Ok) {
        closeGlWindow(window);
        return exitCodeNumber(saverExitCode(status));
    }

    std::vector<uint8_t> lastFrame;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    for (long frame = 1; frame <= options.frames; ++frame) {
        drawFrame();
        if (frame == options.frames)
            lastFrame = readFrame(options.width, options.height);
        swapGlWindow(window);
    }
    glFinish();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    closeGlWindow(window);

    const SurfaceFrameCounts counts = surfaceFrameCounts();
    std::printf("%ld frames at %dx%d in %.2f s: %.1f frames per second, %.2f ms drawing-thread "
                "CPU per frame (trails: %s; surface worker: %s, %llu frames from it)\n",
                options.frames, options.width, options.height, seconds,
                double(options.frames) / seconds, 1e3 * cpuSeconds / double(options.frames),
                trailSchemeInForce(), surfaceWorkerInUse() ? "on" : "off",
                static_cast<unsigned long long>(counts.fromWorker));
    if (!writePng(options.out.c_str(), options.width, options.height, lastFrame.data())) {
        std::fprintf(stderr, "morva-preview: cannot write %s\n", options.out.c_str());
        return exitCodeNumber(ExitCode::Failure);
    }
    std::printf("wrote %s\n", options.out.c_str());
    return exitCodeNumber(ExitCode::Ok);
}
