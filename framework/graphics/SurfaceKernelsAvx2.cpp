// AVX2 forms of the surface row loops: eight 32-bit or sixteen 16-bit pixels
// at a time (see SurfaceSimd.h).
#include "framework/graphics/SurfaceKernels.h"

#include <immintrin.h>

#include <cstring>

#define KOLVI_SURFACE_TARGET __attribute__((target("avx2")))

namespace Kolvi::SurfaceKernelDetail {

namespace {

struct Ops {
    using V = __m256i;
    static constexpr int LANES32 = 8;

    KOLVI_SURFACE_TARGET static V Load(const void* p)
    {
        return _mm256_loadu_si256(static_cast<const __m256i*>(p));
    }
    KOLVI_SURFACE_TARGET static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    KOLVI_SURFACE_TARGET static V Zero() { return _mm256_setzero_si256(); }
    KOLVI_SURFACE_TARGET static V Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    KOLVI_SURFACE_TARGET static V Set32(int v) { return _mm256_set1_epi32(v); }
    KOLVI_SURFACE_TARGET static V And(V a, V b) { return _mm256_and_si256(a, b); }
    KOLVI_SURFACE_TARGET static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    KOLVI_SURFACE_TARGET static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    KOLVI_SURFACE_TARGET static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    KOLVI_SURFACE_TARGET static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    KOLVI_SURFACE_TARGET static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V Avg16(V a, V b) { return _mm256_avg_epu16(a, b); }
    KOLVI_SURFACE_TARGET static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
    // One bit per byte; ALL_BYTES when every byte has its top bit set.
    KOLVI_SURFACE_TARGET static int MoveMask(V v) { return _mm256_movemask_epi8(v); }
    static constexpr int ALL_BYTES = -1;
    KOLVI_SURFACE_TARGET static V CmpEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    template <int N> KOLVI_SURFACE_TARGET static V Srl16(V v) { return _mm256_srli_epi16(v, N); }
    template <int N> KOLVI_SURFACE_TARGET static V Sll16(V v) { return _mm256_slli_epi16(v, N); }
    template <int N> KOLVI_SURFACE_TARGET static V Srl32(V v) { return _mm256_srli_epi32(v, N); }
    template <int N> KOLVI_SURFACE_TARGET static V Sll32(V v) { return _mm256_slli_epi32(v, N); }
    // mask ? a : b, per byte.
    KOLVI_SURFACE_TARGET static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    // 32-bit lanes holding 0..32767, of a then of b, as 16-bit lanes in order.
    KOLVI_SURFACE_TARGET static V PackSmall16(V a, V b)
    {
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    }
    // The low 16 bits of each 32-bit lane of a, then of b, in order.
    KOLVI_SURFACE_TARGET static V PackLow16(V a, V b)
    {
        V low = _mm256_set1_epi32(0xFFFF);
        return _mm256_permute4x64_epi64(
            _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8);
    }
};

#include "framework/graphics/SurfaceSimd.h"

} // namespace

const SurfaceRowKernels<uint16_t>& Avx2Kernels565()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout565>();
    return kernels;
}

const SurfaceRowKernels<uint16_t>& Avx2Kernels555()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout555>();
    return kernels;
}

const SurfaceRowKernels<uint32_t>& Avx2Kernels888()
{
    static const SurfaceRowKernels<uint32_t> kernels = Kernels32();
    return kernels;
}

} // namespace Kolvi::SurfaceKernelDetail
