/*
 * Hands a view its mesh for the current frame, then gets the next one under way. polygoniseView
 * collects the view's worker result, polygonises on the calling thread when that gives no mesh,
 * and last starts a job for nextTime. The on/off choice and the counters are shared by the views.
 */
#include "shell/surface_frames.h"

#include "camera/frustum.h"
#include "core/worker_threads.h"
#include "metaball/metaball_surface.h"
#include "metaball/surface_worker.h"
#include "shell/frame.h"
#include "shell/saver_core.h"

namespace {

struct SurfaceFrames {
    bool decided = false;  // the setting has been read, or a caller chose
    bool workerOn = true;
    SurfaceWorker workers[kMaxViews];   // each makes its thread on its first job
    SurfaceMesh ownMeshes[kMaxViews];   // the frames polygonised here
    SurfaceFrameCounts counts;
};

SurfaceFrames& frames()
{
    static SurfaceFrames instance;
    return instance;
}

void decideOnce(SurfaceFrames& f)
{
    if (f.decided)
        return;
    f.decided = true;
    f.workerOn = workerThreadsAllowed();
}


// finish is called only to end each job; the mesh it may return is ignored.
void dropJobs(SurfaceFrames& f)
{
    for (SurfaceWorker& worker : f.workers)
        worker.finish(surface, Frustum());
}

}  // namespace

const SurfaceMesh& polygoniseView(uint32_t view, const Frustum& frustum, double nextTime)
{
    SurfaceFrames& f = frames();
    decideOnce(f);
    SurfaceWorker& worker = f.workers[view];
    // Asked before finish takes the job, so a null mesh can be counted as a rejected job or as no
    // job.
    const bool jobInHand = worker.jobInHand();
    const SurfaceMesh* mesh = worker.finish(surface, frustum);
    if (mesh != nullptr) {
        ++f.counts.fromWorker;
    } else {
        ++(jobInHand ? f.counts.polygonisedAgain : f.counts.withoutWorker);
        surface.polygoniseHere(frustum, f.ownMeshes[view]);
        mesh = &f.ownMeshes[view];
    }
    if (f.workerOn) {
        MetaballSurface& next = worker.nextInputs();
        // Blobs are moved in the worker's copy, leaving the global surface at this frame's places.
        copyInputs(surface, next);
        moveBlobs(next, nextTime);
        worker.start(frustum);
    }
    return *mesh;
}

SurfaceFrameCounts surfaceFrameCounts() { return frames().counts; }

void resetSurfaceFrameCounts() { frames().counts = SurfaceFrameCounts(); }

void useSurfaceWorker(bool on)
{
    SurfaceFrames& f = frames();
    // Keeps a later decideOnce from overwriting the caller's choice.
    f.decided = true;
    f.workerOn = on;
    dropJobs(f);
}

bool surfaceWorkerInUse()
{
    SurfaceFrames& f = frames();
    decideOnce(f);
    return f.workerOn;
}
