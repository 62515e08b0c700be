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
    // Whether Gather32 outruns loading lane by lane from indices that scalar
    // code works out.
    static constexpr bool GATHERS = false;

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
    // 32-bit lanes holding 0..32767 (or -1), of a then of b, as 16-bit lanes.
    KOLVI_SSE2 static V PackSmall16(V a, V b) { return _mm_packs_epi32(a, b); }
    // The low 16 bits of each 32-bit lane of a, then of b.
    KOLVI_SSE2 static V PackLow16(V a, V b)
    {
        a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
        b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
        return _mm_packs_epi32(a, b);
    }
    // Signed 32-bit a > b; arithmetic shift right.
    KOLVI_SSE2 static V CmpGt32(V a, V b) { return _mm_cmpgt_epi32(a, b); }
    template <int N> KOLVI_SSE2 static V Sra32(V v) { return _mm_srai_epi32(v, N); }
    // The low 32 bits of each 32-bit product.
    KOLVI_SSE2 static V MulLo32(V a, V b)
    {
        V even = _mm_mul_epu32(a, b);
        V odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
    }
    // The low 32 bits of each product of 32-bit lanes below 65536.
    KOLVI_SSE2 static V MulSmall32(V a, V b) { return Or(Mul16(a, b), Sll32<16>(MulHiU16(a, b))); }
    // The vector whose 32-bit lane k is lane(k).
    template <class Lane> KOLVI_SSE2 static V Lanes32(const Lane& lane)
    {
        return _mm_setr_epi32(int(lane(0)), int(lane(1)), int(lane(2)), int(lane(3)));
    }
    // base[index] of each 32-bit lane; every index must be in range.
    KOLVI_SSE2 static V Gather32(const uint32_t* base, V index)
    {
        alignas(16) uint32_t at[LANES32];
        Store(at, index);
        return Lanes32([&](int k) { return base[at[k]]; });
    }
    // base[at[k]] and base[at[k] + 1] for each 32-bit lane k; every index
    // and the one after it must be in range.
    KOLVI_SSE2 static void GatherPairs32(const uint32_t* base, const uint32_t* at, V& first, V& second)
    {
        const __m128 p01 = _mm_castsi128_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[0])),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[1]))));
        const __m128 p23 = _mm_castsi128_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[2])),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[3]))));
        first = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
        second = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    // Within each 128-bit lane (with one lane, plainly): 16-bit lanes of
    // each 64-bit lane shuffled alike, and 32-bit lanes shuffled, as Imm
    // picks them (two bits a lane, lowest lane first); bytes moved N places
    // down, zeros coming in.
    template <int Imm> KOLVI_SSE2 static V Shuffle16x4(V v)
    {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, Imm), Imm);
    }
    template <int Imm> KOLVI_SSE2 static V Shuffle32(V v) { return _mm_shuffle_epi32(v, Imm); }
    template <int N> KOLVI_SSE2 static V ShiftBytesRight(V v) { return _mm_srli_si128(v, N); }
    // Within each 128-bit lane: the low (high) bytes of a and b interleaved,
    // and the low (high) 64-bit lanes of a and b.
    KOLVI_SSE2 static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    KOLVI_SSE2 static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    KOLVI_SSE2 static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    KOLVI_SSE2 static V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
    // Within each 128-bit lane: a's lanes then b's, 32-bit signed to 16 bits
    // and 16-bit signed to unsigned bytes, saturated.
    KOLVI_SSE2 static V PackS32(V a, V b) { return _mm_packs_epi32(a, b); }
    KOLVI_SSE2 static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
    // Moves the 64-bit lanes between the order a pack within 128-bit lanes
    // leaves them in and the order of the lanes packed, either way (with one
    // 128-bit lane they are in order).
    KOLVI_SSE2 static V PackOrder64(V v) { return v; }
    KOLVI_SSE2 static V SubSatU16(V a, V b) { return _mm_subs_epu16(a, b); }
    // Pairs of signed 16-bit products summed into 32-bit lanes.
    KOLVI_SSE2 static V MAdd16(V a, V b) { return _mm_madd_epi16(a, b); }
    KOLVI_SSE2 static V Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
    // The eight bytes at p in the low 64-bit lane, the rest 0; the low
    // 64-bit lane to p.
    KOLVI_SSE2 static V Load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
    KOLVI_SSE2 static void Store64(void* p, V v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
    // The vector whose 64-bit lane k holds the eight bytes at at(k), and the
    // one whose 128-bit lane k holds the sixteen bytes at at(k).
    template <class At> KOLVI_SSE2 static V Load64s(const At& at)
    {
        return _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(Load64(at(0))), reinterpret_cast<const double*>(at(1))));
    }
    template <class At> KOLVI_SSE2 static V Load128s(const At& at) { return Load(at(0)); }
    // The 32-bit lanes below count set.
    KOLVI_SSE2 static V FirstLanes32(int count)
    {
        return _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_setr_epi32(0, 1, 2, 3));
    }
    // The first count 32-bit lanes from p, the others 0; and the first count
    // lanes of v to p. No word past them is read or written.
    KOLVI_SSE2 static V LoadFirst32(const uint32_t* p, int count)
    {
        alignas(16) uint32_t lanes[LANES32] = {};
        for (int i = 0; i < count && i < LANES32; ++i)
            lanes[i] = p[i];
        return Load(lanes);
    }
    KOLVI_SSE2 static void StoreFirst32(uint32_t* p, int count, V v)
    {
        alignas(16) uint32_t lanes[LANES32];
        Store(lanes, v);
        for (int i = 0; i < count && i < LANES32; ++i)
            p[i] = lanes[i];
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
