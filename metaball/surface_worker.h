// SurfaceWorker: polygonises a copy of a surface's inputs on a thread of its
// own, so that the thread that draws only submits the triangles. The caller
// fills the worker's copy (nextInputs) and starts a job with a frustum; the
// job polygonises the copy into one of the worker's two meshes while the
// caller goes on (submitting the mesh of the job before, for instance). When
// the caller needs the frame, finish() waits for the job and hands its mesh
// over only if the job's inputs are, bit for bit, the ones the frame has:
// otherwise (the blobs were put elsewhere, the view or the frustum changed)
// it gives null and the caller polygonises the frame afresh, so a frame is
// never shown from stale inputs.
//
// Invariants: at most one job runs; nextInputs() and the mesh finish() gave
// are the caller's while no job runs, and the mesh stays intact through the
// next start() (the job writes the other mesh) until the finish() after it.
// The thread is made by the first start() and ended by the destructor; it
// takes no signals, which stay with the threads that wait for them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "camera/frustum.h"
#include "metaball/metaball_surface.h"
#include "metaball/polygoniser_scratch.h"
#include "metaball/surface_mesh.h"

class SurfaceWorker {
public:
    SurfaceWorker() = default;
    SurfaceWorker(const SurfaceWorker&) = delete;
    SurfaceWorker& operator=(const SurfaceWorker&) = delete;
    ~SurfaceWorker();

    // The surface the next job polygonises: give it the frame's inputs with
    // copyInputs and move its blobs. Not to be touched while a job runs.
    MetaballSurface& nextInputs() { return inputs_; }
    // Polygonises nextInputs() through the frustum (copied) on the worker
    // thread. False, with nothing started, when no thread can be had: the
    // caller then polygonises on its own thread.
    bool start(const Frustum& frustum);
    // Waits for the job in hand; its mesh when it polygonised exactly this
    // surface's inputs through this frustum, null otherwise or when no job
    // was started. Without a job in hand it gives null at once.
    const SurfaceMesh* finish(const MetaballSurface& surface, const Frustum& frustum);
    // A job was started and has not been finished.
    bool jobInHand() const { return inHand_; }

private:
    void run();

    MetaballSurface inputs_;
    Frustum frustum_;
    OwnPolygoniserScratch scratch_;
    SurfaceMesh meshes_[2];
    int filling_ = 0;         // the mesh the job in hand writes
    bool inHand_ = false;     // started and not yet finished (caller's side)

    std::mutex mutex_;
    std::condition_variable changed_;
    bool jobWaiting_ = false;  // guarded: set by start, cleared by the thread
    bool jobDone_ = false;     // guarded: set by the thread, cleared by finish
    bool stopping_ = false;    // guarded
    std::thread thread_;
    bool threadFailed_ = false;
};

// Gives `to` the inputs of `from` that polygonisation reads: bounds, depth,
// iso level, node ring size and the blobs (centre, radius, falloff). Grows
// to's blob array only when the counts differ.
void copyInputs(const MetaballSurface& from, MetaballSurface& to);
// The same inputs, bit for bit.
bool sameInputs(const MetaballSurface& a, const MetaballSurface& b);
bool sameFrustum(const Frustum& a, const Frustum& b);
