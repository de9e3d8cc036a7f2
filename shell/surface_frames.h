// Where a frame's surface triangles come from. With the worker on (the
// default), the surface of the next frame is polygonised on a worker thread
// while this frame is submitted, rasterised and swapped, from the blobs'
// places at the next step of the clock and the camera of the moment; the
// next frame takes that mesh if the blobs stand where the worker put them
// and the camera is the same, and polygonises itself afresh otherwise (Tab
// held the clock back, the view was resized). Either way the frame shows
// exactly the triangles its own inputs give.
//
// MORVA_WORKERS=0 (core/worker_threads.h, read at the first frame) turns
// the worker off: every frame is polygonised on the drawing thread.
#pragma once

#include <cstdint>

class SurfaceMesh;

// The mesh of the global surface as it stands now (its blobs moved for this
// frame), through the camera's frustum; then the job for the frame at
// nextTime is started. The mesh stays as it is until the next call.
const SurfaceMesh& polygoniseFrame(double nextTime);

// How the frames got their meshes since the start (or the last reset).
struct SurfaceFrameCounts {
    uint64_t fromWorker = 0;     // the worker's mesh was the frame's
    uint64_t polygonisedAgain = 0;  // the worker's job had other inputs
    uint64_t withoutWorker = 0;  // no job: the first frame, or the worker off
};
SurfaceFrameCounts surfaceFrameCounts();
void resetSurfaceFrameCounts();

// For tests and the preview: the worker on or off from now on, whatever
// MORVA_WORKERS says. Turning it off drops a job in hand.
void useSurfaceWorker(bool on);
bool surfaceWorkerInUse();
