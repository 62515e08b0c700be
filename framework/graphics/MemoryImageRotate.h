#pragma once

#include "framework/geometry/Color.h"
#include "framework/graphics/RotatedSampling.h"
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

// The AVX2 loop of a rule for a source of 32-bit pixels; the additive ones
// need the standard saturation table.
SpanFunction Avx2RotatedSpan(RotatedRule rule);

} // namespace Kolvi::MemoryImageRotateDetail
