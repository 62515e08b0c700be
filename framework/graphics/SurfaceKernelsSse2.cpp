// SSE2 forms of the surface row loops: four 32-bit or eight 16-bit pixels at
// a time (see SurfaceSimd.h).
#include "framework/graphics/SurfaceKernels.h"

#include <emmintrin.h>

#include <cstring>

#define KOLVI_SURFACE_TARGET __attribute__((target("sse2")))

namespace Kolvi::SurfaceKernelDetail {

namespace {

struct Ops {
    using V = __m128i;
    static constexpr int LANES32 = 4;

    KOLVI_SURFACE_TARGET static V Load(const void* p)
    {
        return _mm_loadu_si128(static_cast<const __m128i*>(p));
    }
    KOLVI_SURFACE_TARGET static void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    KOLVI_SURFACE_TARGET static V Zero() { return _mm_setzero_si128(); }
    KOLVI_SURFACE_TARGET static V Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    KOLVI_SURFACE_TARGET static V Set32(int v) { return _mm_set1_epi32(v); }
    KOLVI_SURFACE_TARGET static V And(V a, V b) { return _mm_and_si128(a, b); }
    KOLVI_SURFACE_TARGET static V Or(V a, V b) { return _mm_or_si128(a, b); }
    KOLVI_SURFACE_TARGET static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    KOLVI_SURFACE_TARGET static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    KOLVI_SURFACE_TARGET static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    KOLVI_SURFACE_TARGET static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V Avg16(V a, V b) { return _mm_avg_epu16(a, b); }
    KOLVI_SURFACE_TARGET static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
    // One bit per byte; ALL_BYTES when every byte has its top bit set.
    KOLVI_SURFACE_TARGET static int MoveMask(V v) { return _mm_movemask_epi8(v); }
    static constexpr int ALL_BYTES = 0xFFFF;
    KOLVI_SURFACE_TARGET static V CmpEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    KOLVI_SURFACE_TARGET static V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    template <int N> KOLVI_SURFACE_TARGET static V Srl16(V v) { return _mm_srli_epi16(v, N); }
    template <int N> KOLVI_SURFACE_TARGET static V Sll16(V v) { return _mm_slli_epi16(v, N); }
    template <int N> KOLVI_SURFACE_TARGET static V Srl32(V v) { return _mm_srli_epi32(v, N); }
    template <int N> KOLVI_SURFACE_TARGET static V Sll32(V v) { return _mm_slli_epi32(v, N); }
    // mask ? a : b, per byte.
    KOLVI_SURFACE_TARGET static V Select(V mask, V a, V b)
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // 32-bit lanes holding 0..32767, of a then of b, as 16-bit lanes.
    KOLVI_SURFACE_TARGET static V PackSmall16(V a, V b) { return _mm_packs_epi32(a, b); }
    // The low 16 bits of each 32-bit lane of a, then of b.
    KOLVI_SURFACE_TARGET static V PackLow16(V a, V b)
    {
        a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
        b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
        return _mm_packs_epi32(a, b);
    }
};

#include "framework/graphics/SurfaceSimd.h"

} // namespace

const SurfaceRowKernels<uint16_t>& Sse2Kernels565()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout565>();
    return kernels;
}

const SurfaceRowKernels<uint16_t>& Sse2Kernels555()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout555>();
    return kernels;
}

const SurfaceRowKernels<uint32_t>& Sse2Kernels888()
{
    static const SurfaceRowKernels<uint32_t> kernels = Kernels32();
    return kernels;
}

} // namespace Kolvi::SurfaceKernelDetail
