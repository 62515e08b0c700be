#pragma once

// The AVX2 side of the rotated sampling, shared by the vector loops onto
// surfaces and onto memory images: eight bilinear samples at a time, their
// four taps gathered from the source's 32-bit pixels (or, for a translation,
// loaded as runs). The weights are worked out in 32-bit lanes as the scalar
// sample does; coverages and the coverage-weighted channel sums fit 16-bit
// words (the coverages of a sample add up to at most 255), so each pixel's
// blue and red, and its green and alpha, are worked on as the two words of
// its lane. Include only from files built for the avx2 target's functions.
#include "framework/graphics/RotatedSampling.h"

#include <immintrin.h>

#ifndef KOLVI_AVX2
#define KOLVI_AVX2 __attribute__((target("avx2")))
#endif

namespace Kolvi::RotatedSampling::Avx2 {

KOLVI_AVX2 inline __m256i Set32(uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int>(v));
}

// The coverage-weighted sums of eight bilinear samples, each in a 32-bit
// lane, and the word pairs they come from.
struct Sums {
    __m256i mRed;
    __m256i mGreen;
    __m256i mBlue;
    __m256i mCoverage;
    __m256i mBlueRed; // blue sum in the low word, red sum in the high word
    __m256i mGreenPair; // green sum in the low word (the high word is not a sum)
    __m256i mCoverageHigh; // coverage in the high word, 0 in the low word
};

// A lane's word 1 (a value below 256) copied into both words.
KOLVI_AVX2 inline __m256i HighToBothWords(__m256i v)
{
    const __m256i pattern = _mm256_setr_epi8(2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1, 2, -1, 2,
        -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1);
    return _mm256_shuffle_epi8(v, pattern);
}

// The sums of eight samples from their four taps (top-left, top-right,
// bottom-left, bottom-right) and the taps' bilinear weights, each below 65536
// and held in the high word of its lane: coverage (w x alpha) >> 16 (then
// (coverage x colour alpha) >> 8, colourAlpha holding that alpha x 256 in the
// high words), then the coverage-weighted channels.
template <bool Colored>
KOLVI_AVX2 inline Sums SumsOf(const __m256i taps[4], const __m256i highWeights[4], __m256i colorAlpha)
{
    __m256i coverage = _mm256_setzero_si256();
    __m256i blueRed = _mm256_setzero_si256();
    __m256i greenAlpha = _mm256_setzero_si256();
    const __m256i low = Set32(0x00FF00FF);
    for (int t = 0; t < 4; ++t) {
        __m256i ga = _mm256_srli_epi16(taps[t], 8);
        // The low words' product is 0: green times no weight.
        __m256i a = _mm256_mulhi_epu16(ga, highWeights[t]);
        if constexpr (Colored)
            a = _mm256_mulhi_epu16(a, colorAlpha);
        coverage = _mm256_add_epi32(coverage, a);
        __m256i a2 = HighToBothWords(a);
        blueRed = _mm256_add_epi16(blueRed, _mm256_mullo_epi16(_mm256_and_si256(taps[t], low), a2));
        greenAlpha = _mm256_add_epi16(greenAlpha, _mm256_mullo_epi16(ga, a2));
    }
    const __m256i word = Set32(0xFFFF);
    return { _mm256_srli_epi32(blueRed, 16), _mm256_and_si256(greenAlpha, word), _mm256_and_si256(blueRed, word),
        _mm256_srli_epi32(coverage, 16), blueRed, greenAlpha, coverage };
}

// The colour alpha as SumsOf takes it.
KOLVI_AVX2 inline __m256i ColorAlphaOf(const Taps& taps)
{
    return Set32(taps.mColorAlpha << 24);
}

// The taps of the lanes in mask (all ones: every lane); the others read as 0.
template <bool Colored, bool Masked>
KOLVI_AVX2 inline Sums Gather(
    const uint32_t* base, int stride, __m256i u, __m256i v, __m256i colorAlpha, __m256i mask)
{
    const int* p = reinterpret_cast<const int*>(base);
    __m256i offset = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_srai_epi32(v, 16), _mm256_set1_epi32(stride)), _mm256_srai_epi32(u, 16));
    __m256i taps[4];
    if constexpr (Masked) {
        __m256i zero = _mm256_setzero_si256();
        taps[0] = _mm256_mask_i32gather_epi32(zero, p, offset, mask, 4);
        taps[1] = _mm256_mask_i32gather_epi32(zero, p + 1, offset, mask, 4);
        taps[2] = _mm256_mask_i32gather_epi32(zero, p + stride, offset, mask, 4);
        taps[3] = _mm256_mask_i32gather_epi32(zero, p + stride + 1, offset, mask, 4);
    } else {
        taps[0] = _mm256_i32gather_epi32(p, offset, 4);
        taps[1] = _mm256_i32gather_epi32(p + 1, offset, 4);
        taps[2] = _mm256_i32gather_epi32(p + stride, offset, 4);
        taps[3] = _mm256_i32gather_epi32(p + stride + 1, offset, 4);
    }

    __m256i odd = Set32(0xFFFE), one = Set32(1), full = Set32(65536);
    __m256i fx = _mm256_add_epi32(_mm256_and_si256(u, odd), one);
    __m256i fy = _mm256_add_epi32(_mm256_and_si256(v, odd), one);
    __m256i gx = _mm256_sub_epi32(full, fx);
    __m256i gy = _mm256_sub_epi32(full, fy);
    // Each weight (a product >> 16) lands in the high word.
    __m256i word = Set32(0xFFFF0000u);
    __m256i weights[4] = { _mm256_and_si256(_mm256_mullo_epi32(gx, gy), word),
        _mm256_and_si256(_mm256_mullo_epi32(fx, gy), word), _mm256_and_si256(_mm256_mullo_epi32(gx, fy), word),
        _mm256_and_si256(_mm256_mullo_epi32(fx, fy), word) };
    return SumsOf<Colored>(taps, weights, colorAlpha);
}

// Walks one span of count columns from (u, v) eight at a time: store.Eight(k,
// sums) for each whole group starting at column k, then store.Last(k, rest,
// mask, sums) for the rest (mask: its lanes; the others gathered nothing).
template <bool Colored, class Store>
KOLVI_AVX2 inline void WalkSpan(const Taps& taps, int u, int v, int cos16, int sin16, int count, Store& store)
{
    int stride = taps.mPixels.mWidth;
    const uint32_t* base = taps.mPixels.mBits + static_cast<size_t>(taps.mSourceY) * static_cast<size_t>(stride)
        + static_cast<size_t>(taps.mSourceX);
    __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uStep = Set32(static_cast<uint32_t>(cos16) * 8), vStep = Set32(static_cast<uint32_t>(sin16) * 8);
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(cos16)));
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(sin16)));
    __m256i colorAlpha = ColorAlphaOf(taps);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        store.Eight(k, Gather<Colored, false>(base, stride, us, vs, colorAlpha, lane));
        us = _mm256_add_epi32(us, uStep);
        vs = _mm256_add_epi32(vs, vStep);
    }
    int rest = count - k;
    if (rest <= 0)
        return;
    __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane);
    store.Last(k, rest, mask, Gather<Colored, true>(base, stride, us, vs, colorAlpha, mask));
}

// The same walk for a translation (IsTranslation): the taps of eight columns
// are runs of neighbours in two source rows, loaded whole, and the weights
// are the row's.
template <bool Colored, class Store>
KOLVI_AVX2 inline __attribute__((always_inline)) void WalkTranslatedSpan(const Taps& taps, int u, int v, int count, Store& store)
{
    size_t stride = static_cast<size_t>(taps.mPixels.mWidth);
    const int* top = reinterpret_cast<const int*>(taps.mPixels.mBits + TapIndex(taps, u, v));
    const int* bottom = top + stride;
    const Weights w = WeightsOf(u, v);
    const __m256i weights[4] = { Set32(w.m00 << 16), Set32(w.m10 << 16), Set32(w.m01 << 16), Set32(w.m11 << 16) };
    __m256i colorAlpha = ColorAlphaOf(taps);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i run[4] = { _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + k)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + k + 1)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + k)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + k + 1)) };
        store.Eight(k, SumsOf<Colored>(run, weights, colorAlpha));
    }
    int rest = count - k;
    if (rest <= 0)
        return;
    // Only the rest's taps are read: they lie inside the source rectangle.
    __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i run[4] = { _mm256_maskload_epi32(top + k, mask), _mm256_maskload_epi32(top + k + 1, mask),
        _mm256_maskload_epi32(bottom + k, mask), _mm256_maskload_epi32(bottom + k + 1, mask) };
    store.Last(k, rest, mask, SumsOf<Colored>(run, weights, colorAlpha));
}

} // namespace Kolvi::RotatedSampling::Avx2
