// The field's inner loop: sums of blob falloffs at a batch of points, the
// work that dominates polygonisation. A blob enters as a BlobTerm, its centre
// and falloff factor widened to double once per frame, exactly as
// Blob::falloff widens them on every call.
//
// Invariant: every kernel gives, for every point, the float that summing
// Blob::falloff over the same blobs, in their order, from 0 gives: the same
// double arithmetic in the same order, the same rounding to float, the same
// float additions. The vector kernels put points in lanes, never blobs, so
// no sum is reassociated; this code is built without contraction of
// multiplies and adds, so no fused multiply-add changes a rounding.
#pragma once

#include <cstdint>

#include "metaball/blob.h"

struct BlobTerm {
    double x = 0, y = 0, z = 0;  // the centre
    double factor = 0;           // falloffFactor

    static BlobTerm of(const Blob& blob)
    {
        return {double(blob.centre.x), double(blob.centre.y), double(blob.centre.z),
                double(blob.falloffFactor)};
    }
};

// Points gathered for one call of a kernel: up to four per edge of a cell
// (its crossing and the three samples of the normal there).
struct PointBatch {
    static constexpr uint32_t kCapacity = 48;
    float x[kCapacity], y[kCapacity], z[kCapacity];
    uint32_t count = 0;

    void add(float px, float py, float pz)
    {
        x[count] = px;
        y[count] = py;
        z[count] = pz;
        ++count;
    }
    // Repeats the last point up to a whole number of four-point vectors, so
    // the kernels need no scalar tail; the results there are not used.
    void padToVectors()
    {
        for (uint32_t i = count; i % kLanes != 0; ++i) {
            x[i] = x[count - 1];
            y[i] = y[count - 1];
            z[i] = z[count - 1];
        }
    }
    static constexpr uint32_t kLanes = 4;
};

enum class FieldKernel : uint8_t { Scalar, Sse2, Avx2 };

// The fastest kernel this processor runs; the one in use until told otherwise.
FieldKernel bestFieldKernel();
bool fieldKernelSupported(FieldKernel kernel);
// For tests and benchmarks that compare the kernels; false, with nothing
// changed, for one this processor cannot run.
bool useFieldKernel(FieldKernel kernel);

// out[i] = sum over terms[0..termCount) of the falloff at (x[i], y[i], z[i]).
// The vector kernels may read and write up to the next multiple of four
// points: the arrays must have that room, and the points there must be set.
void sumFalloffs(const BlobTerm* terms, uint32_t termCount, const float* x, const float* y,
                 const float* z, uint32_t count, float* out);
