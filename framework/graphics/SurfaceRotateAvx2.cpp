// AVX2 loops of the rotated blit onto a surface: eight destination pixels at
// a time, their four taps gathered from the source's 32-bit pixels. Weights
// and coverages are worked out in 32-bit lanes as the scalar loop does; the
// coverage-weighted channel sums fit 16-bit lanes (their coverages add up to
// at most 255). The last pixels of a span are one more, masked, step. Every
// pixel comes out as the scalar loop gives it.
#include "framework/graphics/SurfaceRotate.h"

#include <immintrin.h>

#define KOLVI_AVX2 __attribute__((target("avx2")))

namespace Kolvi::SurfaceRotateDetail {

namespace {

using SurfaceLayouts::Layout555;
using SurfaceLayouts::Layout565;
using SurfaceLayouts::Layout888;

KOLVI_AVX2 inline __m256i Set32(uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int>(v));
}

// The coverage-weighted sums of eight bilinear samples.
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

// One channel of eight destination pixels (values in 32-bit lanes).
template <class L, RotatedRule Rule, int Channel>
KOLVI_AVX2 inline __m256i ChannelValue(const RotatedPen& pen, __m256i sum, __m256i d, __m256i inv)
{
    constexpr int shift = L::SHIFT[Channel];
    constexpr int bits = L::BITS[Channel];
    constexpr int top = (1 << bits) - 1;
    __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, shift), Set32(top));
    __m256i value;
    if constexpr (Rule == ROTATED_ADDITIVE) {
        __m256i k = Set32(pen.mK[Channel]);
        __m256i t;
        if constexpr (Channel == 0)
            t = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sum, 16 - bits), k), 8);
        else
            t = _mm256_srli_epi32(_mm256_mullo_epi32(sum, k), 24 - bits);
        value = _mm256_min_epi32(_mm256_add_epi32(t, dc), Set32(top));
    } else {
        __m256i source;
        if constexpr (Rule == ROTATED_NORMAL) {
            source = _mm256_srli_epi32(sum, 16 - bits);
        } else {
            __m256i c1 = Set32(pen.mColorPlus1[Channel]);
            if constexpr (Channel == 2)
                source = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sum, 8), c1), 16 - bits);
            else
                source = _mm256_srli_epi32(_mm256_mullo_epi32(sum, c1), 24 - bits);
        }
        value = _mm256_add_epi32(source, _mm256_srli_epi32(_mm256_mullo_epi16(dc, inv), 8));
    }
    return _mm256_slli_epi32(value, shift);
}

template <class L, RotatedRule Rule>
KOLVI_AVX2 inline __m256i Pixels(const RotatedPen& pen, const Sums& s, __m256i d)
{
    __m256i inv = _mm256_sub_epi32(Set32(256), s.mCoverage);
    return _mm256_or_si256(_mm256_or_si256(ChannelValue<L, Rule, 0>(pen, s.mRed, d, inv),
                               ChannelValue<L, Rule, 1>(pen, s.mGreen, d, inv)),
        ChannelValue<L, Rule, 2>(pen, s.mBlue, d, inv));
}

// Eight 32-bit results as eight 16-bit pixels (their low halves).
KOLVI_AVX2 inline __m128i Narrow(__m256i p)
{
    p = _mm256_and_si256(p, Set32(0xFFFF));
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(p, p), 0xD8));
}

template <class L, RotatedRule Rule>
KOLVI_AVX2 void Span(
    const RotatedPen& pen, typename L::Pixel* dst, int u, int v, int cos16, int sin16, int count)
{
    constexpr bool colored = Rule == ROTATED_NORMAL_COLORED;
    const Taps& taps = pen.mTaps;
    int stride = taps.mPixels.mWidth;
    const uint32_t* base = taps.mPixels.mBits
        + static_cast<size_t>(taps.mSourceY) * static_cast<size_t>(stride)
        + static_cast<size_t>(taps.mSourceX);
    __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uStep = Set32(static_cast<uint32_t>(cos16) * 8), vStep = Set32(static_cast<uint32_t>(sin16) * 8);
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(cos16)));
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(sin16)));
    __m256i colorAlpha = Set32(taps.mColorAlpha);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        Sums s = Gather<colored, false>(base, stride, us, vs, colorAlpha, lane);
        if constexpr (sizeof(typename L::Pixel) == 4) {
            __m256i* at = reinterpret_cast<__m256i*>(dst + k);
            _mm256_storeu_si256(at, Pixels<L, Rule>(pen, s, _mm256_loadu_si256(at)));
        } else {
            __m128i* at = reinterpret_cast<__m128i*>(dst + k);
            __m256i d = _mm256_cvtepu16_epi32(_mm_loadu_si128(at));
            _mm_storeu_si128(at, Narrow(Pixels<L, Rule>(pen, s, d)));
        }
        us = _mm256_add_epi32(us, uStep);
        vs = _mm256_add_epi32(vs, vStep);
    }
    int rest = count - k;
    if (rest <= 0)
        return;
    // The last pixels: the lanes past the span gather nothing and are not written.
    __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane);
    Sums s = Gather<colored, true>(base, stride, us, vs, colorAlpha, mask);
    if constexpr (sizeof(typename L::Pixel) == 4) {
        int* at = reinterpret_cast<int*>(dst + k);
        _mm256_maskstore_epi32(at, mask, Pixels<L, Rule>(pen, s, _mm256_maskload_epi32(at, mask)));
    } else {
        alignas(16) uint16_t pixels[8] = {};
        for (int i = 0; i < rest; ++i)
            pixels[i] = dst[k + i];
        __m128i* at = reinterpret_cast<__m128i*>(pixels);
        __m256i d = _mm256_cvtepu16_epi32(_mm_load_si128(at));
        _mm_store_si128(at, Narrow(Pixels<L, Rule>(pen, s, d)));
        for (int i = 0; i < rest; ++i)
            dst[k + i] = pixels[i];
    }
}

template <class L> auto Pick(RotatedRule rule)
{
    switch (rule) {
    case ROTATED_NORMAL:
        return Span<L, ROTATED_NORMAL>;
    case ROTATED_NORMAL_COLORED:
        return Span<L, ROTATED_NORMAL_COLORED>;
    default:
        return Span<L, ROTATED_ADDITIVE>;
    }
}

} // namespace

RotatedSpan16 Avx2RotatedSpan565(RotatedRule rule)
{
    return Pick<Layout565>(rule);
}

RotatedSpan16 Avx2RotatedSpan555(RotatedRule rule)
{
    return Pick<Layout555>(rule);
}

RotatedSpan32 Avx2RotatedSpan888(RotatedRule rule)
{
    return Pick<Layout888>(rule);
}

} // namespace Kolvi::SurfaceRotateDetail
