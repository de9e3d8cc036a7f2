// The saver's frame rate against this GL's ceiling for the same pictures,
// and the drawing thread's CPU with the surface worker on and off, in one
// run of alternated rounds on the display in $DISPLAY (tools/with-xvfb.sh
// gives it a private one):
//
//   morva_bench_ceiling [--size 1024x768] [--frames 300] [--rounds 5]
//
// The frames are recorded first: the triangles of every frame of the run,
// polygonised by the saver's own code for the saver's own clock and camera.
// Each round then draws the same frames three ways, one after the other:
//   ceiling      the fade and each frame's triangles through one vertex
//                array (one glDrawArrays), with the frame's caustics shader
//                and colour: the least this GL must do for these pictures;
//   saver        drawFrame itself, the surface worker on (the default);
//   saver alone  drawFrame with every frame polygonised on the drawing thread.
// Every way swaps after each frame and finishes the GL before its clock
// stops. One round goes first unrecorded: it pays what only the first frames
// of a run pay (the driver compiling each way's vertex and fragment code,
// the first touch of the recording and of the worker's meshes, the worker's
// thread), which no steady frame pays and which fell on the first ceiling
// round alone. Printed per round and as medians: frames per second, the
// drawing thread's CPU per frame, and the ratios between the ways; then, as
// medians, where each way's frame goes: the drawing thread's CPU up to the
// swap, and the swap's CPU and wall time (with llvmpipe the swap sends the
// frame's buffered vertices through the vertex pipeline, waits for the
// rasteriser threads and puts the picture to the display).
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "core/exit_code.h"
#include "gl/gl_state_cache.h"
#include "gl/render_device.h"
#include "metaball/metaball_surface.h"
#include "metaball/polygoniser_scratch.h"
#include "platform/gl_window.h"
#include "resources/resource_set.h"
#include "shader/shader_pool.h"
#include "shell/frame.h"
#include "shell/saver_core.h"
#include "shell/surface_frames.h"

namespace {

constexpr float kFadeAlpha = 0.1f;  // the frame's own fade
constexpr float kSurfaceGreen = 0.04f, kSurfaceBlue = 0.132f;

struct Options {
    int width = 1024;
    int height = 768;
    long frames = 300;
    int rounds = 5;
};

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        if (std::strcmp(argv[i], "--size") == 0) {
            if (std::sscanf(value, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                return false;
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            o.frames = std::atol(value);
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            o.rounds = std::atoi(value);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && o.frames > 0 && o.rounds > 0;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Every frame's triangles, one after the other in one array.
struct Recording {
    std::vector<MeshVertex> vertices;
    std::vector<size_t> firsts;  // frame f's vertices start here; one past the last at the end
};

Recording recordFrames(long frames)
{
    Recording r;
    OwnPolygoniserScratch scratch;
    SurfaceMesh mesh;
    double time = 0;
    for (long f = 0; f < frames; ++f) {
        moveBlobs(time);
        surface.polygoniseInto(camera.frustum, scratch, mesh);
        r.firsts.push_back(r.vertices.size());
        r.vertices.insert(r.vertices.end(), mesh.vertices, mesh.vertices + mesh.vertexCount);
        time += kFrameTimeStep;
    }
    r.firsts.push_back(r.vertices.size());
    return r;
}

struct Figures {
    double fps = 0;
    double cpuMs = 0;  // drawing thread, per frame
    // The same frame in two: up to the swap, and the swap itself.
    double drawCpuMs = 0;
    double swapCpuMs = 0;
    double swapWallMs = 0;
};

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Figures timeFrames(GlWindow* window, long frames, const std::function<void(long)>& drawOne)
{
    glFinish();
    const double start = steadySeconds();
    const double cpuStart = threadCpuSeconds();
    double swapCpu = 0, swapWall = 0;
    for (long f = 0; f < frames; ++f) {
        drawOne(f);
        const double swapStart = steadySeconds(), swapCpuStart = threadCpuSeconds();
        swapGlWindow(window);
        swapCpu += threadCpuSeconds() - swapCpuStart;
        swapWall += steadySeconds() - swapStart;
    }
    glFinish();
    const double seconds = steadySeconds() - start;
    const double perFrameMs = 1e3 / double(frames);
    Figures figures;
    figures.fps = double(frames) / seconds;
    figures.cpuMs = (threadCpuSeconds() - cpuStart) * perFrameMs;
    figures.swapCpuMs = swapCpu * perFrameMs;
    figures.swapWallMs = swapWall * perFrameMs;
    figures.drawCpuMs = figures.cpuMs - figures.swapCpuMs;
    return figures;
}

// The ceiling's frame: what drawFrame sends for the fade, then the surface
// as one array.
void drawCeilingFrame(const Recording& r, long f)
{
    setBlending(true);
    setBlendFunction(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    renderDevice.fadeScreen(kFadeAlpha, 0);
    setDepthTest(false);
    const double time = double(f) * kFrameTimeStep;
    setCurrentColour(surfaceRed(time), kSurfaceGreen, kSurfaceBlue);
    const ShaderPool& shaders = resources.shaders;
    shaders.items[causticsShaderIndex(uint32_t(f), shaders.count)].apply();
    glDrawArrays(GL_TRIANGLES, GLint(r.firsts[size_t(f)]), GLsizei(r.firsts[size_t(f) + 1] - r.firsts[size_t(f)]));
}

Figures ceilingRound(GlWindow* window, const Recording& r, long frames)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), &r.vertices[0].s);
    glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), &r.vertices[0].x);
    const Figures figures = timeFrames(window, frames, [&](long f) { drawCeilingFrame(r, f); });
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return figures;
}

Figures saverRound(GlWindow* window, long frames, bool worker)
{
    useSurfaceWorker(worker);
    animTime = 0;
    frameCount = 0;
    return timeFrames(window, frames, [](long) { drawFrame(); });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// The three ways of one round, in their order.
struct Round {
    Figures ceiling, saver, alone;
};

Round runRound(GlWindow* window, const Recording& r, long frames)
{
    Round round;
    round.ceiling = ceilingRound(window, r, frames);
    round.saver = saverRound(window, frames, true);
    round.alone = saverRound(window, frames, false);
    return round;
}

// The medians of where one way's frames went.
struct FrameSplit {
    std::vector<double> drawCpu, swapCpu, swapWall;

    void add(const Figures& f)
    {
        drawCpu.push_back(f.drawCpuMs);
        swapCpu.push_back(f.swapCpuMs);
        swapWall.push_back(f.swapWallMs);
    }
    void print(const char* way) const
    {
        std::printf("  %-12s drawing %.3f ms CPU; swap %.3f ms CPU, %.3f ms wall\n", way,
                    median(drawCpu), median(swapCpu), median(swapWall));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs("usage: morva_bench_ceiling [--size WxH] [--frames N] [--rounds R]\n", stderr);
        return exitCodeNumber(ExitCode::Usage);
    }
    GlWindow* window = openGlWindow(o.width, o.height, "morva! ceiling");
    if (window == nullptr) {
        std::fputs("morva_bench_ceiling: no GL window on $DISPLAY\n", stderr);
        return exitCodeNumber(ExitCode::Failure);
    }
    useNewGlContext();
    chooseTrails(glWindowKeepsBackBuffer(window), false);
    resizeView(uint32_t(o.width), o.height);
    std::srand(1);
    const SaverStatus status = setupScene();
    if (status != SaverStatus::Ok) {
        closeGlWindow(window);
        return exitCodeNumber(saverExitCode(status));
    }
    const Recording recording = recordFrames(o.frames);
    std::printf("%ld frames at %dx%d, %zu triangles per frame on average, %d rounds (trails: %s)\n",
                o.frames, o.width, o.height, recording.vertices.size() / 3 / size_t(o.frames),
                o.rounds, trailSchemeInForce());
    std::printf("%-6s %14s %14s %14s %12s %12s\n", "round", "ceiling fps", "saver fps",
                "alone fps", "saver cpu ms", "alone cpu ms");
    std::vector<double> fpsRatio, cpuRatio, ceilingCpu, saverCpu, aloneCpu;
    FrameSplit ceilingSplit, saverSplit, aloneSplit;
    runRound(window, recording, o.frames);  // the warm-up, unrecorded
    for (int round = 1; round <= o.rounds; ++round) {
        const Round r = runRound(window, recording, o.frames);
        const Figures& ceiling = r.ceiling;
        const Figures& saver = r.saver;
        const Figures& alone = r.alone;
        std::printf("%-6d %14.1f %14.1f %14.1f %12.3f %12.3f\n", round, ceiling.fps, saver.fps,
                    alone.fps, saver.cpuMs, alone.cpuMs);
        fpsRatio.push_back(saver.fps / ceiling.fps);
        cpuRatio.push_back(saver.cpuMs / alone.cpuMs);
        ceilingCpu.push_back(ceiling.cpuMs);
        saverCpu.push_back(saver.cpuMs);
        aloneCpu.push_back(alone.cpuMs);
        ceilingSplit.add(ceiling);
        saverSplit.add(saver);
        aloneSplit.add(alone);
    }
    closeGlWindow(window);
    std::printf("medians: saver / ceiling frame rate %.2fx; drawing-thread CPU per frame %.3f ms "
                "(worker on) / %.3f ms (worker off) = %.2fx; the ceiling's %.3f ms\n",
                median(fpsRatio), median(saverCpu), median(aloneCpu), median(cpuRatio),
                median(ceilingCpu));
    std::puts("where the frame goes, medians per frame:");
    ceilingSplit.print("ceiling");
    saverSplit.print("saver");
    aloneSplit.print("saver alone");
    return exitCodeNumber(ExitCode::Ok);
}
