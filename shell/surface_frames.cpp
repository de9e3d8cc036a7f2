/*
 * Collects the mesh a view's worker made ahead, or polygonises on the calling thread when finish()
 * gives none. The worker then gets the next frame's inputs. The on/off choice and the counts sit
 * in scene.surfaceFrames, shared by all views.
 */
#include "shell/surface_frames.h"

#include <memory>

#include "camera/frustum.h"
#include "core/worker_threads.h"
#include "metaball/metaball_surface.h"
#include "metaball/surface_worker.h"
#include "shell/scene.h"
#include "shell/scene_setup.h"

namespace {

void decideOnce(SurfaceFrameState& f)
{
    if (f.decided)
        return;
    f.decided = true;
    f.workerOn = workerThreadsAllowed();
}

void dropJobs()
{
    for (View& view : scene.views)
        if (view.surface)
            view.surface->worker.finish(surface, Frustum());
}

}  // namespace

const SurfaceMesh& polygoniseView(View& view, const Frustum& frustum, double nextTime)
{
    SurfaceFrameState& f = scene.surfaceFrames;
    decideOnce(f);
    if (!view.surface)
        view.surface = std::make_unique<ViewSurface>();
    SurfaceWorker& worker = view.surface->worker;
    // Read before finish() takes the job: with a null mesh, this alone tells a rejected job from
    // no job at all.
    const bool jobInHand = worker.jobInHand();
    const SurfaceMesh* mesh = worker.finish(surface, frustum);
    if (mesh != nullptr) {
        ++f.counts.fromWorker;
    } else {
        ++(jobInHand ? f.counts.polygonisedAgain : f.counts.withoutWorker);
        surface.polygoniseHere(frustum, view.surface->ownMesh);
        mesh = &view.surface->ownMesh;
    }
    if (f.workerOn) {
        MetaballSurface& next = worker.nextInputs();
        // The inputs must be complete before start(); moving the blobs in the copy leaves the
        // global surface at this frame's time.
        copyInputs(surface, next);
        moveBlobs(next, nextTime);
        worker.start(frustum);
    }
    return *mesh;
}

SurfaceFrameCounts surfaceFrameCounts() { return scene.surfaceFrames.counts; }

void resetSurfaceFrameCounts() { scene.surfaceFrames.counts = SurfaceFrameCounts(); }

void useSurfaceWorker(bool on)
{
    SurfaceFrameState& f = scene.surfaceFrames;
    // Marked as decided so that a later decideOnce() cannot overwrite the caller's choice with the
    // setting.
    f.decided = true;
    f.workerOn = on;
    dropJobs();
}

bool surfaceWorkerInUse()
{
    SurfaceFrameState& f = scene.surfaceFrames;
    decideOnce(f);
    return f.workerOn;
}
