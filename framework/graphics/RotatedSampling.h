#pragma once

#include "framework/geometry/Rect.h"
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

// What the rotated blits of memory images and of surfaces share: the walk
// over the destination rows with their 16.16 start positions and clipped
// column spans, and the bilinear sample at one position.
namespace Kolvi::RotatedSampling {

// 16.16 positions are signed 32-bit: source rectangles stay below this.
constexpr int MAX_ROTATED_SOURCE = 32767;

// The source rectangle's pixels as the taps read them.
struct Taps {
    SourcePixels mPixels;
    int mSourceX = 0;
    int mSourceY = 0;
    // Folded into each tap's coverage by the coloured normal rule.
    uint32_t mColorAlpha = 255;
};

// The bilinear sample at (u, v): total coverage h and the coverage-weighted
// channel sums (each tap's coverage times its 8-bit channel value).
struct Sample {
    uint32_t mCoverage;
    uint32_t mRed;
    uint32_t mGreen;
    uint32_t mBlue;
};

template <bool Palette> inline uint32_t Tap(const Taps& taps, size_t index)
{
    if constexpr (Palette)
        return taps.mPixels.mPalette[taps.mPixels.mIndices[index]];
    else
        return taps.mPixels.mBits[index];
}

// The four bilinear weights of a 16.16 position's fractions (forced odd),
// each below 65536.
struct Weights {
    uint32_t m00;
    uint32_t m10;
    uint32_t m01;
    uint32_t m11;
};

inline Weights WeightsOf(int u, int v)
{
    uint32_t fx = (static_cast<uint32_t>(u) & 0xFFFE) + 1;
    uint32_t fy = (static_cast<uint32_t>(v) & 0xFFFE) + 1;
    return { ((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16, ((65536 - fx) * fy) >> 16,
        (fx * fy) >> 16 };
}

// The index of the top-left tap of the sample at (u, v).
inline size_t TapIndex(const Taps& taps, int u, int v)
{
    size_t stride = static_cast<size_t>(taps.mPixels.mWidth);
    return (static_cast<size_t>(taps.mSourceY + (v >> 16))) * stride + static_cast<size_t>(taps.mSourceX + (u >> 16));
}

// The sample whose top-left tap is at index, with the given weights.
template <bool Palette, bool Colored> inline Sample SampleAt(const Taps& taps, size_t index, const Weights& w)
{
    using namespace PixelBlend;
    size_t stride = static_cast<size_t>(taps.mPixels.mWidth);
    uint32_t p00 = Tap<Palette>(taps, index);
    uint32_t p10 = Tap<Palette>(taps, index + 1);
    uint32_t p01 = Tap<Palette>(taps, index + stride);
    uint32_t p11 = Tap<Palette>(taps, index + stride + 1);

    uint32_t a00 = (w.m00 * AlphaOf(p00)) >> 16;
    uint32_t a10 = (w.m10 * AlphaOf(p10)) >> 16;
    uint32_t a01 = (w.m01 * AlphaOf(p01)) >> 16;
    uint32_t a11 = (w.m11 * AlphaOf(p11)) >> 16;
    if constexpr (Colored) {
        uint32_t cA = taps.mColorAlpha;
        a00 = (a00 * cA) >> 8;
        a10 = (a10 * cA) >> 8;
        a01 = (a01 * cA) >> 8;
        a11 = (a11 * cA) >> 8;
    }
    return { a00 + a10 + a01 + a11, a00 * RedOf(p00) + a10 * RedOf(p10) + a01 * RedOf(p01) + a11 * RedOf(p11),
        a00 * GreenOf(p00) + a10 * GreenOf(p10) + a01 * GreenOf(p01) + a11 * GreenOf(p11),
        a00 * BlueOf(p00) + a10 * BlueOf(p10) + a01 * BlueOf(p01) + a11 * BlueOf(p11) };
}

template <bool Palette, bool Colored> inline Sample TakeSample(const Taps& taps, int u, int v)
{
    return SampleAt<Palette, Colored>(taps, TapIndex(taps, u, v), WeightsOf(u, v));
}

// The steps per destination column: (int)(cos(angle) x 65536), (int)(sin(angle) x 65536).
struct Steps {
    int mCos16;
    int mSin16;
};

inline Steps StepsOf(double angle)
{
    return { static_cast<int>(std::cos(angle) * 65536), static_cast<int>(std::sin(angle) * 65536) };
}

// Steps of one source pixel to the right per column and none down: the
// angle is nought at the steps' precision and the walk a translation. Along
// a row the taps are then neighbours and the weights stay the same, so the
// translation loops take the weights once per row and the taps in a run.
inline bool IsTranslation(const Steps& steps)
{
    return steps.mCos16 == 65536 && steps.mSin16 == 0;
}

// The samples of count columns of a translation from (u, v), handed to
// fn(k, sample) left to right: the general walk's samples, taken with the
// row's weights.
template <bool Palette, bool Colored, class Fn>
inline void ForTranslatedSamples(const Taps& taps, int u, int v, int count, Fn&& fn)
{
    const Weights w = WeightsOf(u, v);
    size_t index = TapIndex(taps, u, v);
    for (int k = 0; k < count; ++k, ++index)
        fn(k, SampleAt<Palette, Colored>(taps, index, w));
}

// One destination row's visited span: columns mFirst .. mFirst + mCount - 1
// counted from mStartCol, the first of them sampling at (mU, mV).
struct RowSpan {
    int mDestY;
    int mStartCol;
    int mFirst;
    int mCount;
    int mU;
    int mV;
};

// A double that fits a signed 32-bit integer once truncated.
inline bool FitsInt(double v)
{
    return v > -2147483648.0 && v < 2147483648.0;
}

// Walks the rows of bounds (from ComputeRotatedBounds) and hands each row's
// clipped span to fn. Rows and columns that would fall outside a destWidth x
// destHeight destination are left out.
template <class Fn>
void WalkRows(const RectD& bounds, float x, float y, double angle, float centerX, float centerY,
    const Rect& sourceRect, int destWidth, int destHeight, const Steps& steps, Fn&& fn)
{
    double cosA = std::cos(angle);
    double sinA = std::sin(angle);
    int startRow = static_cast<int>(bounds.mY);
    int startCol = static_cast<int>(bounds.mX);
    int lastColumn = std::min(static_cast<int>(bounds.mWidth - 1), destWidth - 1 - startCol);
    float dx0 = static_cast<float>(startCol) - centerX - x;
    // A translation's row is drawn when its v leaves both tap rows inside the
    // source; its columns then depend on uRow alone, which mostly stays the
    // same from row to row, so the last clip is kept.
    const bool translation = IsTranslation(steps);
    const int64_t vEnd = (static_cast<int64_t>(sourceRect.mHeight) << 16) - 0x10000;
    bool clipKept = false, keptDrawn = false;
    int keptU = 0, keptFirst = 0, keptLast = 0;
    for (int i = 0; i < bounds.mHeight; ++i) {
        int destY = startRow + i;
        if (destY >= destHeight)
            break;
        float dy = static_cast<float>(destY) - centerY - y;
        double uStart = (dx0 * cosA - dy * sinA + centerX) * 65536;
        double vStart = (dx0 * sinA + dy * cosA + centerY) * 65536;
        if (!FitsInt(uStart) || !FitsInt(vStart))
            continue;
        int uRow = static_cast<int>(uStart);
        int vRow = static_cast<int>(vStart);
        int first, last;
        if (translation) {
            if (vRow < 0 || vRow >= vEnd)
                continue;
            if (!clipKept || uRow != keptU) {
                keptDrawn = ClipRotatedRow(uRow, vRow, steps.mCos16, steps.mSin16, sourceRect.mWidth,
                    sourceRect.mHeight, lastColumn, keptFirst, keptLast);
                keptU = uRow;
                clipKept = true;
            }
            if (!keptDrawn)
                continue;
            first = keptFirst;
            last = keptLast;
        } else if (!ClipRotatedRow(uRow, vRow, steps.mCos16, steps.mSin16, sourceRect.mWidth,
                       sourceRect.mHeight, lastColumn, first, last)) {
            continue;
        }
        int u = static_cast<int>(uRow + static_cast<int64_t>(first) * steps.mCos16);
        int v = static_cast<int>(vRow + static_cast<int64_t>(first) * steps.mSin16);
        fn(RowSpan { destY, startCol, first, last - first + 1, u, v });
    }
}

} // namespace Kolvi::RotatedSampling
