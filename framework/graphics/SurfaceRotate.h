#pragma once

#include "framework/graphics/RotatedSampling.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"

#include <cstdint>

// The pixel rules of the rotated blit onto a surface, shared by the scalar
// loops and the vector ones that must give the same pixels.
namespace Kolvi::SurfaceRotateDetail {

using RotatedSampling::Sample;
using RotatedSampling::TakeSample;
using RotatedSampling::Taps;
using SurfaceRules::Tables;

enum RotatedRule {
    ROTATED_NORMAL,
    ROTATED_NORMAL_COLORED,
    ROTATED_ADDITIVE,
};

struct RotatedPen {
    Taps mTaps;
    uint32_t mColorPlus1[3]; // c + 1 per channel, for the coloured normal rule
    uint32_t mK[3]; // c x alpha / 255 per channel, for the additive rule
    Tables mTables;
};

// The channel sums as the surface rules take them: each channel's byte
// within an ARGB word times the coverage (red 32 bits up, green 24, blue 16).
inline void SumsOf(const Sample& s, uint32_t sum[3])
{
    sum[0] = s.mRed << 16;
    sum[1] = s.mGreen << 8;
    sum[2] = s.mBlue;
}

inline constexpr int BYTE_TOP[3] = { 32, 24, 16 };

template <class L, RotatedRule Rule>
inline uint32_t ApplyRotated(const L& l, const RotatedPen& pen, const Sample& s, uint32_t d)
{
    uint32_t sum[3];
    SumsOf(s, sum);
    uint32_t v = 0;
    if constexpr (Rule == ROTATED_ADDITIVE) {
        const uint32_t* k = pen.mK;
        int b0 = l.BITS[0], b1 = l.BITS[1], b2 = l.BITS[2];
        uint32_t t[3] = { ((sum[0] >> (32 - b0)) * k[0]) >> 8, (sum[1] * k[1]) >> (24 - b1 + 8),
            (sum[2] * k[2]) >> (16 - b2 + 8) };
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t m = l.MASK[ch];
            int shift = l.SHIFT[ch];
            v |= static_cast<uint32_t>(pen.mTables.mTable[ch][t[ch] + ((d & m) >> shift)]) << shift;
        }
    } else {
        uint32_t inv = 256 - s.mCoverage;
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t m = l.MASK[ch];
            uint32_t source = Rule == ROTATED_NORMAL ? sum[ch] : (sum[ch] >> 8) * pen.mColorPlus1[ch];
            v |= ((source >> (BYTE_TOP[ch] - l.BITS[ch])) << l.SHIFT[ch]) + ((((d & m) * inv) >> 8) & m);
        }
    }
    return v;
}

template <class L, bool Palette, RotatedRule Rule>
void RotatedSpanOn(
    const L& l, const RotatedPen& pen, typename L::Pixel* dst, int u, int v, int cos16, int sin16, int count)
{
    using Pixel = typename L::Pixel;
    constexpr bool colored = Rule == ROTATED_NORMAL_COLORED;
    for (int k = 0; k < count; ++k, u += cos16, v += sin16) {
        Sample s = TakeSample<Palette, colored>(pen.mTaps, u, v);
        dst[k] = static_cast<Pixel>(ApplyRotated<L, Rule>(l, pen, s, dst[k]));
    }
}

// A translation's row (IsTranslation): the same pixels with the row's
// weights taken once.
template <class L, bool Palette, RotatedRule Rule>
void TranslatedSpanOn(const L& l, const RotatedPen& pen, typename L::Pixel* dst, int u, int v, int count)
{
    using Pixel = typename L::Pixel;
    constexpr bool colored = Rule == ROTATED_NORMAL_COLORED;
    RotatedSampling::ForTranslatedSamples<Palette, colored>(pen.mTaps, u, v, count, [&](int k, const Sample& s) {
        dst[k] = static_cast<Pixel>(ApplyRotated<L, Rule>(l, pen, s, dst[k]));
    });
}

using RotatedSpan16
    = void (*)(const RotatedPen& pen, uint16_t* dst, int u, int v, int cos16, int sin16, int count);
using RotatedSpan32
    = void (*)(const RotatedPen& pen, uint32_t* dst, int u, int v, int cos16, int sin16, int count);

// The AVX2 loops for a source of 32-bit pixels, of the general walk or of a
// translation (which ignores the steps it is passed); the additive ones need
// the standard saturation tables.
RotatedSpan16 Avx2RotatedSpan565(RotatedRule rule, bool translation);
RotatedSpan16 Avx2RotatedSpan555(RotatedRule rule, bool translation);
RotatedSpan32 Avx2RotatedSpan888(RotatedRule rule, bool translation);

} // namespace Kolvi::SurfaceRotateDetail
