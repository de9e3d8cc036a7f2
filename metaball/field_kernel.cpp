// The three field kernels and the choice among them. The scalar one is the
// reference: the same expression as Blob::falloff. The SSE2 and AVX2 ones
// evaluate two and four points per instruction in double precision, round
// each falloff to float and add it to the point's float sum, blob by blob.
#include "metaball/field_kernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVA_X86_KERNELS 1
#endif

namespace {

// Falls from 1 at the blob's centre to 0 at v = 0.5, since 4(v * v - v + 0.25) is 4(v - 0.5)^2: v
// = 0.25 gives 0.25.
inline float termFalloff(const BlobTerm& t, float x, float y, float z)
{
    const double dx = double(x) - t.x;
    const double dy = double(y) - t.y;
    const double dz = double(z) - t.z;
    const double v = t.factor * (dx * dx + dy * dy + dz * dz);
    // Past 0.5 the polynomial climbs again (v = 1 would give 1), so without this cut distant blobs
    // would add to the field.
    if (v >= 0.5)
        return 0.0f;
    return float(4.0 * (v * v - v + 0.25));
}

// Covers points first to count - 1, where count is an end index and not a length; out is indexed
// like x, y and z. With no terms each of those points gets 0.
void sumScalar(const BlobTerm* terms, uint32_t termCount, const float* x, const float* y,
               const float* z, uint32_t first, uint32_t count, float* out)
{
    for (uint32_t i = first; i < count; ++i) {
        float sum = 0.0f;
        for (uint32_t j = 0; j < termCount; ++j)
            sum += termFalloff(terms[j], x[i], y[i], z[i]);
        out[i] = sum;
    }
}

#ifdef MORVA_X86_KERNELS

// Two points' falloffs for one blob, rounded to float in the low two lanes.
inline __m128 falloffSse2(const BlobTerm& t, __m128d px, __m128d py, __m128d pz)
{
    const __m128d dx = _mm_sub_pd(px, _mm_set1_pd(t.x));
    const __m128d dy = _mm_sub_pd(py, _mm_set1_pd(t.y));
    const __m128d dz = _mm_sub_pd(pz, _mm_set1_pd(t.z));
    const __m128d d2 =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
    const __m128d v = _mm_mul_pd(_mm_set1_pd(t.factor), d2);
    // Keeps the scalar order of operations; the shorter (v - 0.5)^2 is equal on paper but can
    // round differently and break the match between kernels.
    const __m128d poly = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(v, v), v), _mm_set1_pd(0.25));
    const __m128d f = _mm_mul_pd(_mm_set1_pd(4.0), poly);
    // v >= 0.5 gives 0; a NaN v fails the test and keeps its NaN, as in scalar code.
    const __m128d outside = _mm_cmpge_pd(v, _mm_set1_pd(0.5));
    // The mask clears outside lanes to +0, and the conversion leaves its two floats in the low
    // half, where the caller's movelh picks them up.
    return _mm_cvtpd_ps(_mm_andnot_pd(outside, f));
}

void sumSse2(const BlobTerm* terms, uint32_t termCount, const float* x, const float* y,
             const float* z, uint32_t count, float* out)
{
    // Steps by whole vectors: a count of 19 runs i = 0, 4, 8, 12, 16 and so reads and writes 20
    // entries.
    for (uint32_t i = 0; i < count; i += 4) {
        const __m128 xs = _mm_loadu_ps(x + i), ys = _mm_loadu_ps(y + i), zs = _mm_loadu_ps(z + i);
        const __m128d xl = _mm_cvtps_pd(xs), yl = _mm_cvtps_pd(ys), zl = _mm_cvtps_pd(zs);
        // The conversion to double reads only the low two floats, so points 2 and 3 are first
        // moved down.
        const __m128d xh = _mm_cvtps_pd(_mm_movehl_ps(xs, xs));
        const __m128d yh = _mm_cvtps_pd(_mm_movehl_ps(ys, ys));
        const __m128d zh = _mm_cvtps_pd(_mm_movehl_ps(zs, zs));
        __m128 sum = _mm_setzero_ps();
        for (uint32_t j = 0; j < termCount; ++j) {
            const __m128 lo = falloffSse2(terms[j], xl, yl, zl);
            const __m128 hi = falloffSse2(terms[j], xh, yh, zh);
            // Puts points 0 and 1 back below 2 and 3, so lane n of the sum stays with point i + n.
            sum = _mm_add_ps(sum, _mm_movelh_ps(lo, hi));
        }
        _mm_storeu_ps(out + i, sum);
    }
}

// The attribute enables AVX2 for this function alone, so the rest of the file can still run on
// processors without it. It must be reached only after the processor check.
__attribute__((target("avx2"))) void sumAvx2(const BlobTerm* terms, uint32_t termCount,
                                             const float* x, const float* y, const float* z,
                                             uint32_t count, float* out)
{
    for (uint32_t i = 0; i < count; i += 4) {
        const __m256d px = _mm256_cvtps_pd(_mm_loadu_ps(x + i));
        const __m256d py = _mm256_cvtps_pd(_mm_loadu_ps(y + i));
        const __m256d pz = _mm256_cvtps_pd(_mm_loadu_ps(z + i));
        __m128 sum = _mm_setzero_ps();
        for (uint32_t j = 0; j < termCount; ++j) {
            const BlobTerm& t = terms[j];
            const __m256d dx = _mm256_sub_pd(px, _mm256_set1_pd(t.x));
            const __m256d dy = _mm256_sub_pd(py, _mm256_set1_pd(t.y));
            const __m256d dz = _mm256_sub_pd(pz, _mm256_set1_pd(t.z));
            const __m256d d2 = _mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
            const __m256d v = _mm256_mul_pd(_mm256_set1_pd(t.factor), d2);
            const __m256d poly =
                _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(v, v), v), _mm256_set1_pd(0.25));
            const __m256d f = _mm256_mul_pd(_mm256_set1_pd(4.0), poly);
            // The ordered comparison is false for a NaN, so the mask leaves that lane's NaN in
            // place, as the SSE2 kernel does.
            const __m256d outside = _mm256_cmp_pd(v, _mm256_set1_pd(0.5), _CMP_GE_OQ);
            sum = _mm_add_ps(sum, _mm256_cvtpd_ps(_mm256_andnot_pd(outside, f)));
        }
        _mm_storeu_ps(out + i, sum);
    }
}

#endif

// Tests from the widest kernel down, so the first match is the best one.
FieldKernel detectBestKernel()
{
#ifdef MORVA_X86_KERNELS
    // Needed before the support queries when this may run ahead of the program's constructors, for
    // instance during static initialisation.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return FieldKernel::Avx2;
    if (__builtin_cpu_supports("sse2"))
        return FieldKernel::Sse2;
#endif
    return FieldKernel::Scalar;
}

// Chosen on first use; tests and the benchmark may force another.
FieldKernel& kernelInUse()
{
    // The first initialisation is thread-safe, but later writes through the reference are plain
    // ones: a kernel must not be switched while another thread is summing.
    static FieldKernel kernel = detectBestKernel();
    return kernel;
}

}  // namespace

FieldKernel bestFieldKernel()
{
    // Held apart from the kernel in use, so forcing a slower one does not change what counts as
    // supported.
    static const FieldKernel best = detectBestKernel();
    return best;
}

bool fieldKernelSupported(FieldKernel kernel)
{
    // Relies on the enumerators running from least to most demanding: with Sse2 as best, Avx2
    // compares greater and is refused.
    return kernel == FieldKernel::Scalar || kernel <= bestFieldKernel();
}

bool useFieldKernel(FieldKernel kernel)
{
    if (!fieldKernelSupported(kernel))
        return false;
    kernelInUse() = kernel;
    return true;
}

void sumFalloffs(const BlobTerm* terms, uint32_t termCount, const float* x, const float* y,
                 const float* z, uint32_t count, float* out)
{
    // Widened before multiplying so the product cannot overflow 32 bits; padding lanes are not
    // counted.
    MORVA_PROBE_ADD(falloffs, uint64_t(count) * termCount);
    switch (kernelInUse()) {
#ifdef MORVA_X86_KERNELS
    case FieldKernel::Avx2:
        sumAvx2(terms, termCount, x, y, z, count, out);
        return;
    case FieldKernel::Sse2:
        sumSse2(terms, termCount, x, y, z, count, out);
        return;
#endif
    // Takes Scalar, and is the only path in builds without the x86 kernels.
    default:
        sumScalar(terms, termCount, x, y, z, 0, count, out);
        return;
    }
}
