#pragma once

#include "framework/geometry/Color.h"
#include "framework/graphics/RotatedSampling.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"

#include <cstdint>

// The pixel rules of the rotated blit onto a memory image, shared by the
// scalar loop and the vector one that must give the same pixels.
namespace Kolvi::MemoryImageRotateDetail {

enum RotatedRule {
    ROTATED_NORMAL,
    ROTATED_NORMAL_COLORED,
    ROTATED_ADDITIVE,
    ROTATED_ADDITIVE_COLORED,
};

struct RotatedDraw {
    RotatedSampling::Taps mTaps;
    Color mColor;
    PixelBlend::ColorFactors mFactors;
    const uint8_t* mSat;
};

// Where a blit's rows go: the destination's pixels and width, and the
// steps per column.
struct RowTarget {
    uint32_t* mBits;
    int mWidth;
    int mCos16;
    int mSin16;
};

// Draws count rows, each its span of the walk (RotatedSampling::WalkRows);
// one call serves many rows, so that the loop's set-up is made once.
using RowsFunction = void (*)(const RotatedDraw&, const RowTarget&, const RotatedSampling::RowSpan*, int);

// The first pixel of a row's span.
inline uint32_t* SpanStart(const RowTarget& target, const RotatedSampling::RowSpan& row)
{
    return target.mBits + static_cast<size_t>(row.mDestY) * static_cast<size_t>(target.mWidth)
        + static_cast<size_t>(row.mStartCol + row.mFirst);
}

// The AVX2 loop of a rule for a source of 32-bit pixels, the general walk
// or the translation's; the additive ones need the standard saturation table.
RowsFunction Avx2Rows(RotatedRule rule, bool translation);

// The loop that draws the rows: the general walk, or the translation's when
// the steps are a translation (IsTranslation); the vector loop of the level
// where one serves (32-bit source; additive rules with the standard table).
// Every choice gives the general walk's pixels.
RowsFunction PickRotatedRows(
    RotatedRule rule, bool palette, bool translation, PixelKernelLevel level, bool standardTable);

} // namespace Kolvi::MemoryImageRotateDetail
