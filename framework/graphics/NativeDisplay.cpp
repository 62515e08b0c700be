/*
 * Turns a pixel format's channel masks into the shifts and widths used to pack pixels.
 */
#include "framework/graphics/NativeDisplay.h"

#include <bit>

namespace Kolvi {

namespace {

void MaskShape(uint32_t mask, int& shift, int& bits)
{
    // Without this exit an empty mask would give shift 32 and width -32.
    if (mask == 0) {
        shift = 0;
        bits = 0;
        return;
    }
    shift = std::countr_zero(mask);
    // Mask 0xF800 has shift 11 and highest 15, so bits is 5.
    int highest = 31 - std::countl_zero(mask);
    bits = highest - shift + 1;
}

} // namespace

void NativeDisplay::SetPixelFormat(uint32_t bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    mRGBBitCount = bitCount;
    mRedMask = redMask;
    mGreenMask = greenMask;
    mBlueMask = blueMask;
    MaskShape(redMask, mRedShift, mRedBits);
    MaskShape(greenMask, mGreenShift, mGreenBits);
    MaskShape(blueMask, mBlueShift, mBlueBits);
}

} // namespace Kolvi
