// The frames' surfaces with the worker thread polygonising each next frame:
// what the frame submits is, call for call and bit for bit, what the plain
// polygoniser draws for the frame's own blobs and camera, over 300 frames of
// the saver's clock, with Tab held (the clock going back to 0 after each of
// those frames) and the view resized between frames. The counts say that
// the worker's meshes were taken where the inputs matched and that every
// other frame was polygonised afresh. GL calls are only recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "camera/camera.h"
#include "metaball/metaball_surface.h"
#include "metaball/surface_worker.h"
#include "metaball/plain_polygoniser.h"
#include "metaball/scene_blobs.h"
#include "shader/shader.h"
#include "shell/frame.h"
#include "shell/scene_setup.h"
#include "shell/surface_frames.h"
#include "shell/views.h"
#include "support/gl_trace.h"

namespace {

constexpr unsigned kSeed = 7;
constexpr int kFrames = 300;
constexpr int kTabFrom = 60, kTabUntil = 90;  // Tab held while these frames are drawn
struct Resize {
    int frame;
    uint32_t width;
    int32_t height;
};
constexpr Resize kResizes[] = {{150, 1280, 720}, {220, 600, 1000}};

bool sameCalls(const std::vector<GlTraceCall>& a, const std::vector<GlTraceCall>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].function != b[i].function || a[i].argCount != b[i].argCount ||
            std::memcmp(a[i].args, b[i].args, a[i].argCount * sizeof a[i].args[0]) != 0)
            return false;
    return true;
}

struct WorkerFrames : testing::Test {
    Shader shader;

    void SetUp() override
    {
        SceneBlobs::aimCamera();
        SceneBlobs::configure(surface);
        shader.usesBlend = true;
        surface.shader = &shader;
        std::srand(kSeed);
        drawBlobMotions();
        useSurfaceWorker(true);
        resetSurfaceFrameCounts();
        glTrace.calls.reserve(1 << 20);
    }
    void TearDown() override
    {
        useSurfaceWorker(true);
        surface.shader = nullptr;
    }

    // The frame's submitted calls and the plain polygoniser's for the same
    // inputs; true when they are the same.
    bool frameMatchesPlain(double time, double nextTime)
    {
        moveBlobs(time);
        const SurfaceMesh& mesh = polygoniseView(view, camera.frustum, nextTime);
        glTrace.clear();
        surface.submit(mesh);
        submitted.swap(glTrace.calls);
        glTrace.clear();
        plainPolygonise(surface);
        return sameCalls(submitted, glTrace.calls);
    }
    std::vector<GlTraceCall> submitted;
    View view;
};

TEST_F(WorkerFrames, EveryFrameIsThePlainPolygonisersWithTabAndResizes)
{
    double time = 0;
    size_t vertices = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (const Resize& r : kResizes)
            if (r.frame == frame)
                resizeView(r.width, r.height);
        ASSERT_TRUE(frameMatchesPlain(time, time + kFrameTimeStep))
            << "frame " << frame << ": " << submitted.size() << " submitted calls, "
            << glTrace.calls.size() << " plain ones";
        vertices += glTrace.callsOf(GlFunction::Vertex3f).size();
        time += kFrameTimeStep;
        if (frame >= kTabFrom && frame < kTabUntil)
            time = 0;
    }
    EXPECT_GT(vertices, size_t(kFrames) * 1000) << "the frames draw a real surface";

    // The first frame has no job before it; each frame after a Tab frame,
    // and each first frame in a new shape, finds the job's inputs stale (a
    // new size of the same shape keeps the camera and the frustum).
    const SurfaceFrameCounts counts = surfaceFrameCounts();
    const uint64_t stale = uint64_t(kTabUntil - kTabFrom) + std::size(kResizes);
    EXPECT_EQ(counts.withoutWorker, 1u);
    EXPECT_EQ(counts.polygonisedAgain, stale);
    EXPECT_EQ(counts.fromWorker, uint64_t(kFrames) - 1 - stale);
}

// Two views with cameras of their own shapes, each with its own worker: the
// jobs of both run at once, and each view's frame is the plain polygoniser's
// through its own frustum.
TEST_F(WorkerFrames, TwoViewsEachGetTheirOwnCamerasSurface)
{
    Camera cameras[2];
    cameras[0].setPerspective(90, 1920.0f / 1080.0f, 1, 15000);
    cameras[1].setPerspective(60, 768.0f / 1024.0f, 1, 15000);
    for (Camera& c : cameras) {
        c.lookAt(0, 0, -500, 0, 0, 0);
        c.apply();  // its frustum; GL's matrices are only recorded
    }
    constexpr int kViewFrames = 60;
    View views[2];
    double time = 0;
    for (int frame = 0; frame < kViewFrames; ++frame) {
        moveBlobs(time);
        for (uint32_t view = 0; view < 2; ++view) {
            const SurfaceMesh& mesh = polygoniseView(views[view], cameras[view].frustum, time + kFrameTimeStep);
            glTrace.clear();
            surface.submit(mesh);
            submitted.swap(glTrace.calls);
            glTrace.clear();
            camera.frustum = cameras[view].frustum;  // the plain polygoniser's camera
            plainPolygonise(surface);
            ASSERT_TRUE(sameCalls(submitted, glTrace.calls)) << "frame " << frame << ", view " << view;
            ASSERT_GT(submitted.size(), 100u);
        }
        time += kFrameTimeStep;
    }
    EXPECT_EQ(surfaceFrameCounts().withoutWorker, 2u);
    EXPECT_EQ(surfaceFrameCounts().fromWorker, 2u * (kViewFrames - 1));
}

TEST_F(WorkerFrames, TheWorkerOffPolygonisesEveryFrameHere)
{
    useSurfaceWorker(false);
    for (int frame = 0; frame < 20; ++frame)
        ASSERT_TRUE(frameMatchesPlain(kFrameTimeStep * frame, kFrameTimeStep * (frame + 1)));
    EXPECT_EQ(surfaceFrameCounts().withoutWorker, 20u);
    EXPECT_EQ(surfaceFrameCounts().fromWorker, 0u);
}

// The surface's parameters count among the inputs as much as the blobs and
// the camera do: a job for other values is never taken.
TEST_F(WorkerFrames, AJobForOtherInputsIsNotTaken)
{
    SurfaceWorker worker;
    moveBlobs(1.0);
    const auto startJob = [&] {
        copyInputs(surface, worker.nextInputs());
        ASSERT_TRUE(worker.start(camera.frustum));
    };
    startJob();
    const SurfaceMesh* same = worker.finish(surface, camera.frustum);
    ASSERT_NE(same, nullptr);
    surface.polygonise();
    EXPECT_TRUE(same->sameTriangles(surface.mesh));
    EXPECT_GT(same->vertexCount, 1000u);

    const std::vector<std::function<void()>> changes = {
        [] { surface.depth = 4; },
        [] { surface.isoLevel = 0.25f; },
        [] { surface.bounds.max->x = 1000; },
        [] { surface.blobs[11].set(surface.blobs[11].centre, 90); },
        [] { surface.blobs[3].centre.z = std::nextafter(surface.blobs[3].centre.z, 1e9f); },
        [] { surface.resizeBlobs(11); },
        [] { camera.lookAt(0, 0, -501, 0, 0, 0); camera.apply(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SetUp();
        moveBlobs(1.0);
        startJob();
        changes[i]();
        EXPECT_EQ(worker.finish(surface, camera.frustum), nullptr) << "change " << i;
    }
    EXPECT_EQ(worker.finish(surface, camera.frustum), nullptr) << "no job in hand";
}

}  // namespace
