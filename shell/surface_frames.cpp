#include "shell/surface_frames.h"

#include "camera/camera.h"
#include "core/worker_threads.h"
#include "metaball/metaball_surface.h"
#include "metaball/polygoniser_scratch.h"
#include "metaball/surface_worker.h"
#include "shell/frame.h"

namespace {

struct SurfaceFrames {
    bool decided = false;  // the setting has been read, or a caller chose
    bool workerOn = true;
    SurfaceWorker worker;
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

// The frame's own polygonisation, on this thread, into the surface's mesh.
const SurfaceMesh& polygoniseHere()
{
    static PolygoniserScratch scratch(nodePool, surface.octree);
    surface.polygoniseInto(camera.frustum, scratch, surface.mesh);
    return surface.mesh;
}

}  // namespace

const SurfaceMesh& polygoniseFrame(double nextTime)
{
    SurfaceFrames& f = frames();
    decideOnce(f);
    const bool jobInHand = f.worker.jobInHand();
    const SurfaceMesh* mesh = f.worker.finish(surface, camera.frustum);
    if (mesh != nullptr) {
        ++f.counts.fromWorker;
    } else {
        ++(jobInHand ? f.counts.polygonisedAgain : f.counts.withoutWorker);
        mesh = &polygoniseHere();
    }
    if (f.workerOn) {
        MetaballSurface& next = f.worker.nextInputs();
        copyInputs(surface, next);
        moveBlobs(next, nextTime);
        f.worker.start(camera.frustum);
    }
    return *mesh;
}

SurfaceFrameCounts surfaceFrameCounts() { return frames().counts; }

void resetSurfaceFrameCounts() { frames().counts = SurfaceFrameCounts(); }

void useSurfaceWorker(bool on)
{
    SurfaceFrames& f = frames();
    f.decided = true;
    f.workerOn = on;
    if (!on)
        f.worker.finish(surface, camera.frustum);
}

bool surfaceWorkerInUse()
{
    SurfaceFrames& f = frames();
    decideOnce(f);
    return f.workerOn;
}
