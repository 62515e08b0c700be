#pragma once

// The operations the vector row loops are written over, for SSE2: four
// 32-bit or eight 16-bit lanes.

#include <emmintrin.h>

#include <cstdint>

#define KOLVI_SSE2 __attribute__((target("sse2")))

namespace Kolvi {

struct Sse2Ops {
    using V = __m128i;
    static constexpr int LANES32 = 4;

    KOLVI_SSE2 static V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    KOLVI_SSE2 static void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    KOLVI_SSE2 static V Zero() { return _mm_setzero_si128(); }
    KOLVI_SSE2 static V Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    KOLVI_SSE2 static V Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    KOLVI_SSE2 static V And(V a, V b) { return _mm_and_si128(a, b); }
    KOLVI_SSE2 static V Or(V a, V b) { return _mm_or_si128(a, b); }
    // ~a & b.
    KOLVI_SSE2 static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    KOLVI_SSE2 static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    KOLVI_SSE2 static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    KOLVI_SSE2 static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    KOLVI_SSE2 static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    KOLVI_SSE2 static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    KOLVI_SSE2 static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    // The high 16 bits of the signed and of the unsigned 16-bit products.
    KOLVI_SSE2 static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    KOLVI_SSE2 static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    KOLVI_SSE2 static V Avg16(V a, V b) { return _mm_avg_epu16(a, b); }
    KOLVI_SSE2 static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    KOLVI_SSE2 static V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
    KOLVI_SSE2 static V SubSat8(V a, V b) { return _mm_subs_epu8(a, b); }
    // One bit per byte; ALL_BYTES when every byte has its top bit set.
    KOLVI_SSE2 static int MoveMask(V v) { return _mm_movemask_epi8(v); }
    static constexpr int ALL_BYTES = 0xFFFF;
    KOLVI_SSE2 static V CmpEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    KOLVI_SSE2 static V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    template <int N> KOLVI_SSE2 static V Srl16(V v) { return _mm_srli_epi16(v, N); }
    template <int N> KOLVI_SSE2 static V Sll16(V v) { return _mm_slli_epi16(v, N); }
    template <int N> KOLVI_SSE2 static V Srl32(V v) { return _mm_srli_epi32(v, N); }
    template <int N> KOLVI_SSE2 static V Sll32(V v) { return _mm_slli_epi32(v, N); }
    // Shifts by a count known only at run time.
    KOLVI_SSE2 static V ShiftRight32(V v, int n) { return _mm_srl_epi32(v, _mm_cvtsi32_si128(n)); }
    KOLVI_SSE2 static V ShiftLeft32(V v, int n) { return _mm_sll_epi32(v, _mm_cvtsi32_si128(n)); }
    // mask ? a : b, per byte.
    KOLVI_SSE2 static V Select(V mask, V a, V b)
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // Each odd 16-bit lane copied into the even lane below it.
    KOLVI_SSE2 static V OddPairs16(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xF5), 0xF5); }
    // Even 16-bit lanes from a, odd ones from b.
    KOLVI_SSE2 static V EvenFrom(V a, V b) { return Select(_mm_set1_epi32(0xFFFF), a, b); }
    // Whether every bit of bits is set in v; whether none is.
    KOLVI_SSE2 static bool AllBitsSet(V v, V bits)
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, bits), bits)) == 0xFFFF;
    }
    KOLVI_SSE2 static bool NoBitsSet(V v, V bits)
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, bits), _mm_setzero_si128())) == 0xFFFF;
    }
    // 32-bit lanes: den with 0 read as 1; num / den truncated, exact while
    // both stay below 2^24.
    KOLVI_SSE2 static V AtLeastOne32(V v)
    {
        return _mm_add_epi32(v, _mm_and_si128(_mm_cmpeq_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(1)));
    }
    KOLVI_SSE2 static V DivTrunc32(V num, V den)
    {
        return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(num), _mm_cvtepi32_ps(den)));
    }
    // 32-bit lanes holding 0..32767, of a then of b, as 16-bit lanes.
    KOLVI_SSE2 static V PackSmall16(V a, V b) { return _mm_packs_epi32(a, b); }
    // The low 16 bits of each 32-bit lane of a, then of b.
    KOLVI_SSE2 static V PackLow16(V a, V b)
    {
        a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
        b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
        return _mm_packs_epi32(a, b);
    }
    // The last count (fewer than LANES32) 32-bit pixels of a row through
    // block(source, destination), by way of a zeroed vector-sized buffer.
    template <class Block>
    KOLVI_SSE2 static void Tail(uint32_t* dst, const uint32_t* src, int count, const Block& block)
    {
        alignas(16) uint32_t s[LANES32] = {}, d[LANES32] = {};
        for (int i = 0; i < count; ++i) {
            s[i] = src[i];
            d[i] = dst[i];
        }
        Store(d, block(Load(s), Load(d)));
        for (int i = 0; i < count; ++i)
            dst[i] = d[i];
    }
};

} // namespace Kolvi
