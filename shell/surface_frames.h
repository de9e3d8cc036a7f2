// Where a view's surface triangles come from, frame by frame. With the
// worker on (the default), each view has a worker thread of its own that
// polygonises the view's next frame while this one is submitted, rasterised
// and swapped, from the blobs' places at the next step of the clock and the
// view's camera of the moment; several views' next frames are thus
// polygonised at once. The next frame takes a worker's mesh only if the
// blobs stand where the worker put them and the view's frustum is the same,
// and polygonises itself afresh otherwise (Tab held the clock back, the view
// was resized or placed anew), so every frame shows exactly the triangles
// its own inputs give.
//
// MORVA_WORKERS=0 (core/worker_threads.h, read at the first frame) turns
// the workers off: every frame is polygonised on the drawing thread.
#pragma once

#include <cstdint>

class Frustum;
class SurfaceMesh;
struct View;

// The mesh of the global surface as it stands now (its blobs moved for this
// frame) through the view's frustum; then the view's job for the frame at
// nextTime is started on the view's own worker. The mesh stays as it is
// until the view's next call.
const SurfaceMesh& polygoniseView(View& view, const Frustum& frustum, double nextTime);

// How the views' frames got their meshes since the start (or the last reset).
struct SurfaceFrameCounts {
    uint64_t fromWorker = 0;        // the worker's mesh was the frame's
    uint64_t polygonisedAgain = 0;  // the worker's job had other inputs
    uint64_t withoutWorker = 0;     // no job: a view's first frame, or the workers off
};
SurfaceFrameCounts surfaceFrameCounts();
void resetSurfaceFrameCounts();

// Whether the workers run (decided from the setting at the first frame, or
// by a caller), and the counts; part of the scene (shell/scene.h).
struct SurfaceFrameState {
    bool decided = false;
    bool workerOn = true;
    SurfaceFrameCounts counts;
};

// For tests and benchmarks: the workers on or off from now on, whatever
// MORVA_WORKERS says; the jobs in hand are dropped either way.
void useSurfaceWorker(bool on);
bool surfaceWorkerInUse();
