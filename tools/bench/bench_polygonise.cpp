// Polygonising the scene's surface: the adaptive octree of the frame (with
// each field kernel), the same octree written plainly as it was before the
// per-cell blob lists and the kernels (the tests' oracle), and a plain
// uniform grid of the same leaf resolution, all on the same animation. Each
// iteration is one frame; the counters are per frame, and the drawing
// thread's CPU time per frame is measured on its own clock. At the end the
// run prints the octree's speed-up per triangle over the plain one.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "camera/camera.h"
#include "metaball/field_kernel.h"
#include "metaball/metaball_surface.h"
#include "metaball/octree.h"
#include "metaball/probes.h"
#include "shader/shader.h"
#include "tests/metaball/plain_polygoniser.h"
#include "tests/metaball/scene_blobs.h"
#include "tests/support/gl_trace.h"
#include "uniform_grid.h"

PolygoniserProbes polygoniserProbes;

namespace {

constexpr unsigned kSeed = 1;
constexpr int kAnimationFrames = 300;  // the blobs' paths over 3 units of time
constexpr float kFrameStep = 0.01f;
constexpr uint32_t kLeafCellsPerAxis = 32;  // 2^5: the octree's leaves at depth 5

struct Scene {
    SceneBlobs blobs{kSeed};
    Shader shader;

    Scene()
    {
        camera.setPerspective(90, 1024.0f / 768.0f, 1, 15000);
        camera.lookAt(0, 0, -500, 0, 0, 0);
        camera.apply();
        SceneBlobs::configure(surface);
        surface.shader = &shader;
    }
};

// One scene for both benchmarks, so they run the same frames.
Scene& scene()
{
    static Scene instance;
    return instance;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

template <typename Polygonise>
void runFrames(benchmark::State& state, Polygonise polygonise)
{
    const Scene& frames = scene();
    polygoniserProbes = PolygoniserProbes();
    glTrace.clear();
    int frame = 0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        frames.blobs.place(surface, kFrameStep * float(frame));
        frame = (frame + 1) % kAnimationFrames;
        polygonise();
    }
    const double cpu = threadCpuSeconds() - cpuStart;
    const auto perFrame = [&](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = perFrame(cpu * 1e3);
    // Three glVertex3f calls per triangle.
    const double vertices = double(glTrace.count(GlFunction::Vertex3f));
    state.counters["cpu_us_per_tri"] = benchmark::Counter(vertices > 0 ? cpu * 1e6 * 3.0 / vertices : 0);
    state.counters["fieldAt"] = perFrame(double(polygoniserProbes.fieldSamples));
    state.counters["falloff"] = perFrame(double(polygoniserProbes.falloffs));
    state.counters["cells"] = perFrame(double(polygoniserProbes.leafCells));
    state.counters["triangles"] = perFrame(vertices / 3.0);
    state.counters["subdivided"] = perFrame(double(polygoniserProbes.subdividedCells));
}

void octreePolygonise(benchmark::State& state)
{
    const FieldKernel kernel = FieldKernel(state.range(0));
    if (!useFieldKernel(kernel)) {
        state.SkipWithError("field kernel not supported on this processor");
        return;
    }
    uint64_t nodes = 0;
    runFrames(state, [&nodes] {
        surface.polygonise();
        nodes += nodePool.next;
    });
    state.counters["nodes"] = benchmark::Counter(double(nodes), benchmark::Counter::kAvgIterations);
    useFieldKernel(bestFieldKernel());
}

// The reference: the octree as it was, every sample over every blob.
void plainOctreePolygonise(benchmark::State& state)
{
    runFrames(state, [] { plainPolygonise(surface); });
}

void uniformGridMarchingCubes(benchmark::State& state)
{
    static UniformGridPolygoniser grid(kLeafCellsPerAxis);
    runFrames(state, [] { grid.polygonise(surface); });
}

}  // namespace

// At least one pass over the whole animation per benchmark; arguments of
// the octree: 0 scalar, 1 SSE2, 2 AVX2 field kernel.
BENCHMARK(plainOctreePolygonise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(octreePolygonise)->Unit(benchmark::kMillisecond)->MinTime(2.0)->DenseRange(0, 2);
BENCHMARK(uniformGridMarchingCubes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {

// Keeps each benchmark's CPU time per triangle for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perTriangle;

    // Colour only on a terminal, so that a saved report reads plainly.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("cpu_us_per_tri");
            if (!run.error_occurred && found != run.counters.end())
                perTriangle[run.benchmark_name()] = found->second.value;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The GL calls only count, so the figures are the polygonisers' alone.
    glTrace.mode = GlTraceMode::Count;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plain = reporter.perTriangle.find("plainOctreePolygonise/min_time:2.000");
    if (plain != reporter.perTriangle.end())
        for (const auto& [name, perTriangle] : reporter.perTriangle)
            if (name != plain->first && perTriangle > 0)
                std::printf("speed-up per triangle over the plain octree: %-40s %.2fx\n",
                            name.c_str(), plain->second / perTriangle);
    benchmark::Shutdown();
    return 0;
}
