// AVX2 forms of the gathering filtered stretch's loops: two cells per
// register, the same sums and pixels as the SSE2 forms.
#include "framework/graphics/FilteredStretchGather.h"

#include "framework/kernels/Avx2Ops.h"

#include <immintrin.h>

namespace Kolvi::FilteredStretch::Detail {

namespace {

// Cells j and j + 1: the SSE2 form's steps in each 128-bit half.
KOLVI_AVX2 inline __m256 TwoCells(const uint32_t* row, const CellTaps* taps)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + taps[0].mStart))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + taps[1].mStart)), 1);
    __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps));
    __m256i next = _mm256_srli_si256(x, 4);
    __m256i low = _mm256_unpacklo_epi8(_mm256_unpacklo_epi8(x, next), zero);
    __m256i high = _mm256_unpacklo_epi8(_mm256_unpackhi_epi8(x, next), zero);
    return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_madd_epi16(low, _mm256_shuffle_epi32(weights, 0x55)),
        _mm256_madd_epi16(high, _mm256_shuffle_epi32(weights, 0xAA))));
}

// Cells j and j + 1 of taps weighing two pixels each.
KOLVI_AVX2 inline __m256 TwoPairs(const uint32_t* row, const CellTaps* taps, const PairWeights* pairWeights)
{
    // Blue, green, red and alpha of each cell's two pixels side by side.
    const __m128i sideBySide = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[0].mStart));
    x = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(x), reinterpret_cast<const double*>(row + taps[1].mStart)));
    __m256i pairs = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(x, sideBySide));
    __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairWeights));
    return _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, weights));
}

// Writes the pixels whose channel sums (16.16, two pixels a vector)
// two(j) gives for j and j + 1, saturated to bytes, eight pixels a store;
// answers how many it wrote (the rest, fewer than eight, is the caller's).
template <class Two> KOLVI_AVX2 inline int StoreSums(int count, uint32_t* out, Two two)
{
    // packs and packus work within each 128-bit half: the eight pixels come
    // out as j, j+2, j+4, j+6 | j+1, j+3, j+5, j+7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        __m256i low = _mm256_packs_epi32(two(j), two(j + 2));
        __m256i high = _mm256_packs_epi32(two(j + 4), two(j + 6));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + j), _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order));
    }
    return j;
}

template <int N>
KOLVI_AVX2 int WeightRowsOf(const float* const* rows, const float* weights, int count, uint32_t* out)
{
    __m256 w[N];
    for (int k = 0; k < N; ++k)
        w[k] = _mm256_set1_ps(weights[k]);
    auto two = [&](int c) KOLVI_AVX2 {
        __m256 s = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + c * 4), w[0]);
        for (int k = 1; k < N; ++k)
            s = _mm256_add_ps(s, _mm256_mul_ps(_mm256_loadu_ps(rows[k] + c * 4), w[k]));
        return _mm256_srai_epi32(_mm256_cvttps_epi32(s), 16);
    };
    return StoreSums(count, out, two);
}

} // namespace

KOLVI_AVX2 int GatherCellsAvx2(const uint32_t* row, const CellTaps* taps, int count, float* out)
{
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        _mm256_storeu_ps(out + j * 4, TwoCells(row, taps + j));
        _mm256_storeu_ps(out + j * 4 + 8, TwoCells(row, taps + j + 2));
    }
    return j;
}

KOLVI_AVX2 int GatherPairsAvx2(
    const uint32_t* row, const CellTaps* taps, const PairWeights* weights, int count, float* out)
{
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        _mm256_storeu_ps(out + j * 4, TwoPairs(row, taps + j, weights + j));
        _mm256_storeu_ps(out + j * 4 + 8, TwoPairs(row, taps + j + 2, weights + j + 2));
    }
    return j;
}

KOLVI_AVX2 int WeighPairRowsAvx2(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const PairWeights* weights, float upper, float lower, int count, uint32_t* out)
{
    const __m256 u = _mm256_set1_ps(upper), l = _mm256_set1_ps(lower);
    auto two = [&](int c) KOLVI_AVX2 {
        __m256 s = _mm256_add_ps(_mm256_mul_ps(TwoPairs(top, taps + c, weights + c), u),
            _mm256_mul_ps(TwoPairs(bottom, taps + c, weights + c), l));
        return _mm256_srai_epi32(_mm256_cvttps_epi32(s), 16);
    };
    return StoreSums(count, out, two);
}

namespace {

// Cells c..c+3 of taps weighing two pixels each where each cell starts two
// pixels after the one before, read in one load: cells c and c + 2 in a, c + 1
// and c + 3 in b (weights wa and wb in the same order).
KOLVI_AVX2 inline void FourAdjacentPairs(const uint32_t* row, int start, __m256i wa, __m256i wb, __m256& a, __m256& b)
{
    // Each cell's two pixels side by side, channel by channel.
    const __m256i sideBySide = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
        3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i zero = _mm256_setzero_si256();
    __m256i x = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start)), sideBySide);
    a = _mm256_cvtepi32_ps(_mm256_madd_epi16(_mm256_unpacklo_epi8(x, zero), wa));
    b = _mm256_cvtepi32_ps(_mm256_madd_epi16(_mm256_unpackhi_epi8(x, zero), wb));
}

} // namespace

KOLVI_AVX2 int WeighAdjacentPairRowsAvx2(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const PairWeights* weights, float upper, float lower, int count, uint32_t* out)
{
    const __m256 u = _mm256_set1_ps(upper), l = _mm256_set1_ps(lower);
    // Four cells' pixels, 16-bit: c, c + 1 | c + 2, c + 3.
    auto four = [&](int c) KOLVI_AVX2 {
        __m256i w01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + c));
        __m256i w23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + c + 2));
        __m256i wa = _mm256_permute2x128_si256(w01, w23, 0x20);
        __m256i wb = _mm256_permute2x128_si256(w01, w23, 0x31);
        __m256 ta, tb, ba, bb;
        FourAdjacentPairs(top, taps[c].mStart, wa, wb, ta, tb);
        FourAdjacentPairs(bottom, taps[c].mStart, wa, wb, ba, bb);
        auto pixels = [&](__m256 t, __m256 b) KOLVI_AVX2 {
            return _mm256_srai_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(t, u), _mm256_mul_ps(b, l))), 16);
        };
        return _mm256_packs_epi32(pixels(ta, ba), pixels(tb, bb));
    };
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        // j, j+1, j+4, j+5 | j+2, j+3, j+6, j+7 out of the pack.
        __m256i p = _mm256_packus_epi16(four(j), four(j + 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute4x64_epi64(p, 0xD8));
    }
    return j;
}

int WeightRowsAvx2(const float* const* rows, const float* weights, int n, int count, uint32_t* out)
{
    switch (n) {
    case 1:
        return WeightRowsOf<1>(rows, weights, count, out);
    case 2:
        return WeightRowsOf<2>(rows, weights, count, out);
    case 3:
        return WeightRowsOf<3>(rows, weights, count, out);
    default:
        return WeightRowsOf<4>(rows, weights, count, out);
    }
}

} // namespace Kolvi::FilteredStretch::Detail
