#pragma once

// The operations the vector row loops are written over, for AVX2: eight
// 32-bit or sixteen 16-bit lanes. Every function is built for AVX2; callers
// pick them at run time, on CPUs that have it.

#include <immintrin.h>

#include <cstdint>

#define KOLVI_AVX2 __attribute__((target("avx2")))

namespace Kolvi {

struct Avx2Ops {
    using V = __m256i;
    static constexpr int LANES32 = 8;
    // Whether Gather32 outruns loading lane by lane from indices that scalar
    // code works out.
    static constexpr bool GATHERS = true;

    KOLVI_AVX2 static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    KOLVI_AVX2 static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    KOLVI_AVX2 static V Zero() { return _mm256_setzero_si256(); }
    KOLVI_AVX2 static V Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    KOLVI_AVX2 static V Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    KOLVI_AVX2 static V And(V a, V b) { return _mm256_and_si256(a, b); }
    KOLVI_AVX2 static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    // ~a & b.
    KOLVI_AVX2 static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    KOLVI_AVX2 static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    KOLVI_AVX2 static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    KOLVI_AVX2 static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    KOLVI_AVX2 static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    KOLVI_AVX2 static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    KOLVI_AVX2 static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    // The high 16 bits of the signed and of the unsigned 16-bit products.
    KOLVI_AVX2 static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    KOLVI_AVX2 static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    KOLVI_AVX2 static V Avg16(V a, V b) { return _mm256_avg_epu16(a, b); }
    KOLVI_AVX2 static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    KOLVI_AVX2 static V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
    KOLVI_AVX2 static V SubSat8(V a, V b) { return _mm256_subs_epu8(a, b); }
    // One bit per byte; ALL_BYTES when every byte has its top bit set.
    KOLVI_AVX2 static int MoveMask(V v) { return _mm256_movemask_epi8(v); }
    static constexpr int ALL_BYTES = -1;
    KOLVI_AVX2 static V CmpEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    KOLVI_AVX2 static V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    template <int N> KOLVI_AVX2 static V Srl16(V v) { return _mm256_srli_epi16(v, N); }
    template <int N> KOLVI_AVX2 static V Sll16(V v) { return _mm256_slli_epi16(v, N); }
    template <int N> KOLVI_AVX2 static V Srl32(V v) { return _mm256_srli_epi32(v, N); }
    template <int N> KOLVI_AVX2 static V Sll32(V v) { return _mm256_slli_epi32(v, N); }
    // Shifts by a count known only at run time.
    KOLVI_AVX2 static V ShiftRight32(V v, int n) { return _mm256_srl_epi32(v, _mm_cvtsi32_si128(n)); }
    KOLVI_AVX2 static V ShiftLeft32(V v, int n) { return _mm256_sll_epi32(v, _mm_cvtsi32_si128(n)); }
    // mask ? a : b, per byte.
    KOLVI_AVX2 static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    // Each odd 16-bit lane copied into the even lane below it.
    KOLVI_AVX2 static V OddPairs16(V v)
    {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xF5), 0xF5);
    }
    // Even 16-bit lanes from a, odd ones from b.
    KOLVI_AVX2 static V EvenFrom(V a, V b) { return _mm256_blend_epi16(b, a, 0x55); }
    // Whether every bit of bits is set in v; whether none is.
    KOLVI_AVX2 static bool AllBitsSet(V v, V bits) { return _mm256_testc_si256(v, bits); }
    KOLVI_AVX2 static bool NoBitsSet(V v, V bits) { return _mm256_testz_si256(v, bits); }
    // 32-bit lanes: den with 0 read as 1; num / den truncated, exact while
    // both stay below 2^24.
    KOLVI_AVX2 static V AtLeastOne32(V v) { return _mm256_max_epi32(v, _mm256_set1_epi32(1)); }
    KOLVI_AVX2 static V DivTrunc32(V num, V den)
    {
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(den)));
    }
    // 32-bit lanes holding 0..32767 (or -1), of a then of b, as 16-bit lanes in order.
    KOLVI_AVX2 static V PackSmall16(V a, V b)
    {
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    }
    // The low 16 bits of each 32-bit lane of a, then of b, in order.
    KOLVI_AVX2 static V PackLow16(V a, V b)
    {
        V low = _mm256_set1_epi32(0xFFFF);
        return _mm256_permute4x64_epi64(
            _mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8);
    }
    // Signed 32-bit a > b; arithmetic shift right.
    KOLVI_AVX2 static V CmpGt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    template <int N> KOLVI_AVX2 static V Sra32(V v) { return _mm256_srai_epi32(v, N); }
    // The low 32 bits of each 32-bit product.
    KOLVI_AVX2 static V MulLo32(V a, V b) { return _mm256_mullo_epi32(a, b); }
    // The low 32 bits of each product of 32-bit lanes below 65536.
    KOLVI_AVX2 static V MulSmall32(V a, V b) { return _mm256_mullo_epi32(a, b); }
    // The vector whose 32-bit lane k is lane(k).
    template <class Lane> KOLVI_AVX2 static V Lanes32(const Lane& lane)
    {
        return _mm256_setr_epi32(int(lane(0)), int(lane(1)), int(lane(2)), int(lane(3)), int(lane(4)),
            int(lane(5)), int(lane(6)), int(lane(7)));
    }
    // base[index] of each 32-bit lane; every index must be in range and
    // below 2^31.
    KOLVI_AVX2 static V Gather32(const uint32_t* base, V index)
    {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
    }
    // base[at[k]] and base[at[k] + 1] for each 32-bit lane k; every index
    // and the one after it must be in range and below 2^31.
    KOLVI_AVX2 static void GatherPairs32(const uint32_t* base, const uint32_t* at, V& first, V& second)
    {
        const V index = Load(at);
        first = Gather32(base, index);
        second = Gather32(base + 1, index);
    }
    // Within each 128-bit lane: 16-bit lanes of each 64-bit lane shuffled
    // alike, and 32-bit lanes shuffled, as Imm picks them (two bits a lane,
    // lowest lane first); bytes moved N places down, zeros coming in.
    template <int Imm> KOLVI_AVX2 static V Shuffle16x4(V v)
    {
        // One byte shuffle: byte b of a 128-bit lane comes from byte
        // 8 * (b / 8) + 2 * (16-bit lane picked for lane b / 2 % 4) + b % 2.
        constexpr auto from = [](int b) {
            return static_cast<char>(8 * (b / 8) + 2 * ((Imm >> (2 * (b / 2 % 4))) & 3) + b % 2);
        };
        return _mm256_shuffle_epi8(v,
            _mm256_setr_epi8(from(0), from(1), from(2), from(3), from(4), from(5), from(6), from(7), from(8),
                from(9), from(10), from(11), from(12), from(13), from(14), from(15), from(0), from(1),
                from(2), from(3), from(4), from(5), from(6), from(7), from(8), from(9), from(10), from(11),
                from(12), from(13), from(14), from(15)));
    }
    template <int Imm> KOLVI_AVX2 static V Shuffle32(V v) { return _mm256_shuffle_epi32(v, Imm); }
    template <int N> KOLVI_AVX2 static V ShiftBytesRight(V v) { return _mm256_srli_si256(v, N); }
    // Within each 128-bit lane: the low (high) bytes of a and b interleaved,
    // and the low (high) 64-bit lanes of a and b.
    KOLVI_AVX2 static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    KOLVI_AVX2 static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    KOLVI_AVX2 static V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    KOLVI_AVX2 static V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
    // Within each 128-bit lane: a's lanes then b's, 32-bit signed to 16 bits
    // and 16-bit signed to unsigned bytes, saturated.
    KOLVI_AVX2 static V PackS32(V a, V b) { return _mm256_packs_epi32(a, b); }
    KOLVI_AVX2 static V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
    // Moves the 64-bit lanes between the order a pack within 128-bit lanes
    // leaves them in (a0 b0 | a1 b1) and the order of the lanes packed
    // (a0 a1 | b0 b1), either way.
    KOLVI_AVX2 static V PackOrder64(V v) { return _mm256_permute4x64_epi64(v, 0xD8); }
    KOLVI_AVX2 static V SubSatU16(V a, V b) { return _mm256_subs_epu16(a, b); }
    // Pairs of signed 16-bit products summed into 32-bit lanes.
    KOLVI_AVX2 static V MAdd16(V a, V b) { return _mm256_madd_epi16(a, b); }
    KOLVI_AVX2 static V Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    // The eight bytes at p in the low 64-bit lane, the rest 0; the low
    // 64-bit lane to p.
    KOLVI_AVX2 static V Load64(const void* p)
    {
        return _mm256_zextsi128_si256(_mm_loadl_epi64(static_cast<const __m128i*>(p)));
    }
    KOLVI_AVX2 static void Store64(void* p, V v)
    {
        _mm_storel_epi64(static_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    }
    // The vector whose 64-bit lane k holds the eight bytes at at(k), and the
    // one whose 128-bit lane k holds the sixteen bytes at at(k).
    template <class At> KOLVI_AVX2 static V Load64s(const At& at)
    {
        auto two = [&](int k) KOLVI_AVX2 {
            __m128i low = _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(at(k))));
            return _mm_castpd_si128(
                _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(at(k + 1))));
        };
        return _mm256_inserti128_si256(_mm256_castsi128_si256(two(0)), two(2), 1);
    }
    template <class At> KOLVI_AVX2 static V Load128s(const At& at)
    {
        return _mm256_loadu2_m128i(
            reinterpret_cast<const __m128i*>(at(1)), reinterpret_cast<const __m128i*>(at(0)));
    }
    // The 32-bit lanes below count set.
    KOLVI_AVX2 static V FirstLanes32(int count)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    // The first count 32-bit lanes from p, the others 0; and the first count
    // lanes of v to p. No word past them is read or written.
    KOLVI_AVX2 static V LoadFirst32(const uint32_t* p, int count)
    {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes32(count));
    }
    KOLVI_AVX2 static void StoreFirst32(uint32_t* p, int count, V v)
    {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes32(count), v);
    }
    // The last count (fewer than LANES32) 32-bit pixels of a row through
    // block(source, destination), by masked loads (other lanes read 0) and
    // a masked store.
    template <class Block>
    KOLVI_AVX2 static void Tail(uint32_t* dst, const uint32_t* src, int count, const Block& block)
    {
        V mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        V s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src), mask);
        V d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), mask, block(s, d));
    }
};

} // namespace Kolvi
