// Polygonising the scene's surface: the adaptive octree of the frame against
// a plain uniform grid of the same leaf resolution, on the same animation.
// Each iteration is one frame; the counters are per frame.
#include <benchmark/benchmark.h>

#include "camera/camera.h"
#include "gl_sink.h"
#include "metaball/metaball_surface.h"
#include "metaball/octree.h"
#include "metaball/probes.h"
#include "shader/shader.h"
#include "tests/metaball/scene_blobs.h"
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

template <typename Polygonise>
void runFrames(benchmark::State& state, Polygonise polygonise)
{
    const Scene& frames = scene();
    polygoniserProbes = PolygoniserProbes();
    glSinkCounts = GlSinkCounts();
    int frame = 0;
    for (auto _ : state) {
        frames.blobs.place(surface, kFrameStep * float(frame));
        frame = (frame + 1) % kAnimationFrames;
        polygonise();
    }
    const auto perFrame = [&](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["fieldAt"] = perFrame(double(polygoniserProbes.fieldSamples));
    state.counters["falloff"] = perFrame(double(polygoniserProbes.falloffs));
    state.counters["cells"] = perFrame(double(polygoniserProbes.leafCells));
    state.counters["triangles"] = perFrame(double(glSinkCounts.vertices) / 3.0);
    state.counters["subdivided"] = perFrame(double(polygoniserProbes.subdividedCells));
}

void octreePolygonise(benchmark::State& state)
{
    uint64_t nodes = 0;
    runFrames(state, [&nodes] {
        surface.polygonise();
        nodes += nodePool.next;
    });
    state.counters["nodes"] = benchmark::Counter(double(nodes), benchmark::Counter::kAvgIterations);
}

void uniformGridMarchingCubes(benchmark::State& state)
{
    static UniformGridPolygoniser grid(kLeafCellsPerAxis);
    runFrames(state, [] { grid.polygonise(surface); });
}

}  // namespace

// At least one pass over the whole animation per benchmark.
BENCHMARK(octreePolygonise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(uniformGridMarchingCubes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
