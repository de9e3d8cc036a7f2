#include "metaball/metaball_surface.h"

#include <new>

#include "core/startup_order.h"
#include "metaball/sampling_grid.h"

MORVA_STARTUP(MORVA_ORDER_SURFACE) MetaballSurface surface;

namespace {

constexpr uint32_t kDefaultBlobCount = 25;
constexpr float kNewBlobRadius = 400.0f;

}  // namespace

MetaballSurface::MetaballSurface()
{
    nodePoolCapacity = 50000;
    bounds.min->set(-300.0f, -300.0f, -300.0f);
    bounds.max->set(300.0f, 300.0f, 300.0f);
    depth = 4;
    isoLevel = 0.5f;
    allocateBlobs(kDefaultBlobCount);
}

MetaballSurface::~MetaballSurface()
{
    delete grid;
    freeBlobs();
}

bool MetaballSurface::accepts(uint32_t) { return true; }

int32_t MetaballSurface::typeCode() const { return kTypeCodeMetaballSurface; }

// The surface's geometry is rebuilt by every polygonisation.
void MetaballSurface::build() {}

void MetaballSurface::resizeBlobs(uint32_t count)
{
    freeBlobs();
    allocateBlobs(count);
}

void MetaballSurface::refreshBlobBounds()
{
    for (uint32_t i = 0; i < blobCount; ++i) {
        blobs[i].bounds.centre = blobs[i].centre;
        blobs[i].bounds.radius = blobs[i].radius;
    }
}

// A blob array that cannot be had leaves an empty blob set: the field is 0
// everywhere and both polygonisers simply draw nothing.
void MetaballSurface::allocateBlobs(uint32_t count)
{
    blobCount = 0;
    blobs = count > 0 ? new (std::nothrow) Blob[count] : nullptr;
    if (blobs == nullptr)
        return;
    blobCount = count;
    for (uint32_t i = 0; i < blobCount; ++i)
        blobs[i].set(Vector3(0.0f, 0.0f, 0.0f), kNewBlobRadius);
}

void MetaballSurface::freeBlobs()
{
    delete[] blobs;
    blobs = nullptr;
    blobCount = 0;
}
