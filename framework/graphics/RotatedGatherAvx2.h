#pragma once

// The AVX2 side of the rotated sampling, shared by the vector loops onto
// surfaces and onto memory images: eight bilinear samples at a time, their
// four taps gathered from the source's 32-bit pixels. Weights and coverages
// are worked out in 32-bit lanes as the scalar sample does; the
// coverage-weighted channel sums fit 16-bit lanes (their coverages add up to
// at most 255). Include only from files built for the avx2 target's functions.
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

// The coverage-weighted sums of eight bilinear samples, each in a 32-bit lane.
struct Sums {
    __m256i mRed;
    __m256i mGreen;
    __m256i mBlue;
    __m256i mCoverage;
};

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
    __m256i weights[4] = { _mm256_srli_epi32(_mm256_mullo_epi32(gx, gy), 16),
        _mm256_srli_epi32(_mm256_mullo_epi32(fx, gy), 16), _mm256_srli_epi32(_mm256_mullo_epi32(gx, fy), 16),
        _mm256_srli_epi32(_mm256_mullo_epi32(fx, fy), 16) };

    __m256i coverage = _mm256_setzero_si256();
    __m256i blueRed = _mm256_setzero_si256();
    __m256i green = _mm256_setzero_si256();
    __m256i low = Set32(0x00FF00FF), byte = Set32(0xFF);
    for (int t = 0; t < 4; ++t) {
        __m256i a = _mm256_srli_epi32(_mm256_mullo_epi32(weights[t], _mm256_srli_epi32(taps[t], 24)), 16);
        if constexpr (Colored)
            a = _mm256_srli_epi32(_mm256_mullo_epi16(a, colorAlpha), 8);
        coverage = _mm256_add_epi32(coverage, a);
        __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        blueRed = _mm256_add_epi16(blueRed, _mm256_mullo_epi16(_mm256_and_si256(taps[t], low), a2));
        green = _mm256_add_epi16(
            green, _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(taps[t], 8), byte), a));
    }
    return { _mm256_srli_epi32(blueRed, 16), green, _mm256_and_si256(blueRed, Set32(0xFFFF)), coverage };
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
    __m256i colorAlpha = Set32(taps.mColorAlpha);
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

} // namespace Kolvi::RotatedSampling::Avx2
