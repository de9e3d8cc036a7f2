/*
 * Runs one polygonisation at a time on a thread made on first use and passes the result back.
 * start() records the frustum, switches meshes and raises jobWaiting_; run() wakes, works without
 * the lock and raises jobDone_; finish() waits for that flag and compares inputs before giving out
 * the mesh. The mutex guards just the three flags; the inputs, the frustum and the mesh being
 * filled change hands through them.
 */
#include "metaball/surface_worker.h"

#include <cstring>
#include <system_error>

#include "core/worker_thread.h"

namespace {

// What tools such as top and perf show for the thread.
constexpr char kThreadName[] = "morva-surface";

// Bytes are compared, not values: 0.0 and -0.0 count as different, while a NaN matches an
// identical NaN.
bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The parts of a blob the polygonisation reads (its bounds are not).
bool sameBlob(const Blob& a, const Blob& b)
{
    return sameBits(a.centre, b.centre) && sameBits(a.radius, b.radius) &&
           sameBits(a.falloffFactor, b.falloffFactor);
}

}  // namespace

void copyInputs(const MetaballSurface& from, MetaballSurface& to)
{
    to.bounds.copyCorners(from.bounds);
    to.depth = from.depth;
    to.isoLevel = from.isoLevel;
    to.nodePoolCapacity = from.nodePoolCapacity;
    if (to.blobCount != from.blobCount)
        to.resizeBlobs(from.blobCount);
    for (uint32_t i = 0; i < to.blobCount; ++i)
        to.blobs[i] = from.blobs[i];
}

bool sameInputs(const MetaballSurface& a, const MetaballSurface& b)
{
    if (!sameBits(*a.bounds.min, *b.bounds.min) || !sameBits(*a.bounds.max, *b.bounds.max) ||
        a.depth != b.depth || !sameBits(a.isoLevel, b.isoLevel) ||
        a.nodePoolCapacity != b.nodePoolCapacity || a.blobCount != b.blobCount)
        return false;
    for (uint32_t i = 0; i < a.blobCount; ++i)
        if (!sameBlob(a.blobs[i], b.blobs[i]))
            return false;
    return true;
}

bool sameFrustum(const Frustum& a, const Frustum& b)
{
    return std::memcmp(a.cornerIndex, b.cornerIndex, sizeof a.cornerIndex) == 0 &&
           std::memcmp(a.planes, b.planes, sizeof a.planes) == 0;
}

SurfaceWorker::~SurfaceWorker()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool SurfaceWorker::start(const Frustum& frustum)
{
    if (inHand_)
        finish(inputs_, frustum_);  // the caller skipped a finish: drop that job
    // One failure is remembered, so later calls do not try to make a thread again.
    if (threadFailed_)
        return false;
    if (!thread_.joinable()) {
        try {
            thread_ = startWorkerThread(kThreadName, [this] { run(); });
        } catch (const std::system_error&) {
            threadFailed_ = true;
            return false;
        }
    }
    frustum_ = frustum;
    // Flips between 0 and 1, so the first job fills meshes_[1] and the second meshes_[0]. The
    // thread is idle here, and unlocking the mutex below makes this write and the frustum visible
    // to it.
    filling_ = 1 - filling_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobWaiting_ = true;
    }
    changed_.notify_all();
    inHand_ = true;
    return true;
}

const SurfaceMesh* SurfaceWorker::finish(const MetaballSurface& surface, const Frustum& frustum)
{
    if (!inHand_)
        return nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The flag is tested before sleeping, so a job that ended before this call is not missed.
        changed_.wait(lock, [this] { return jobDone_; });
        jobDone_ = false;
    }
    inHand_ = false;
    if (!sameInputs(surface, inputs_) || !sameFrustum(frustum, frustum_))
        return nullptr;
    return &meshes_[filling_];
}

void SurfaceWorker::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return jobWaiting_ || stopping_; });
            // Stopping is tested first, so a job still waiting is dropped, while one already
            // running completes before join() returns.
            if (stopping_)
                return;
            jobWaiting_ = false;
        }
        inputs_.polygoniseInto(frustum_, scratch_, meshes_[filling_]);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobDone_ = true;
        }
        changed_.notify_all();
    }
}
