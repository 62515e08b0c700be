#pragma once

#include <cstdint>

namespace Kolvi {

// The display's native pixel format: channel masks, their widths in bits and
// the index of each mask's lowest bit. The display derives from this; images
// build their premultiplied native data against it.
class NativeDisplay {
public:
    uint32_t mRGBBitCount = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int mRedBits = 0;
    int mGreenBits = 0;
    int mBlueBits = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;

    NativeDisplay() = default;
    NativeDisplay(const NativeDisplay&) = default;
    NativeDisplay& operator=(const NativeDisplay&) = default;
    virtual ~NativeDisplay() = default;

    // Takes the masks and derives each channel's shift (lowest set bit) and
    // width (highest set bit - shift + 1).
    void SetPixelFormat(uint32_t bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
};

} // namespace Kolvi
