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

using SpanFunction = void (*)(const RotatedDraw&, uint32_t*, int, int, int, int, int);

// The AVX2 loops of a rule for a source of 32-bit pixels, the general walk
// and the translation's; the additive ones need the standard saturation table.
SpanFunction Avx2RotatedSpan(RotatedRule rule);
SpanFunction Avx2TranslatedSpan(RotatedRule rule);

// The loop that draws each row: the general walk, or the translation's when
// the steps are a translation (IsTranslation); the vector loop of the level
// where one serves (32-bit source; additive rules with the standard table).
// Every choice gives the general walk's pixels.
SpanFunction PickRotatedSpan(
    RotatedRule rule, bool palette, bool translation, PixelKernelLevel level, bool standardTable);

} // namespace Kolvi::MemoryImageRotateDetail
