#include "platform/gfx/DDScreen.h"

#include <bit>
#include <cstring>

namespace Kolvi {

namespace {

// The channel of the mask as 8 bits, its top bits repeated into the low ones.
uint32_t Widen(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = 32 - std::countl_zero(mask) - shift;
    uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8)
        return (value >> (bits - 8)) & 0xFF;
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        const int move = 8 - filled - bits;
        out |= move >= 0 ? value << move : value >> -move;
        filled += bits;
    }
    return out & 0xFF;
}

uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 1:
        return p[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
            | static_cast<uint32_t>(p[2]) << 16;
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

} // namespace

uint32_t DDPixelToArgb(uint32_t pixel, const DDPixelFormat& format)
{
    if ((format.mFlags & PIXEL_FORMAT_RGB) == 0) {
        // No palette is kept: an index shows as its grey level.
        const uint32_t v = pixel & 0xFF;
        return 0xFF000000u | v << 16 | v << 8 | v;
    }
    return 0xFF000000u | Widen(pixel, format.mRedMask) << 16 | Widen(pixel, format.mGreenMask) << 8
        | Widen(pixel, format.mBlueMask);
}

void DDFrameToArgb(const DDFrame& frame, std::vector<uint32_t>& out)
{
    out.assign(static_cast<size_t>(frame.mWidth) * frame.mHeight, 0);
    if (frame.mPixels == nullptr)
        return;
    const int bytes = frame.mFormat.BytesPerPixel();
    for (int y = 0; y < frame.mHeight; ++y) {
        const uint8_t* row = frame.mPixels + static_cast<size_t>(y) * frame.mPitch;
        uint32_t* dest = out.data() + static_cast<size_t>(y) * frame.mWidth;
        for (int x = 0; x < frame.mWidth; ++x)
            dest[x] = DDPixelToArgb(ReadPixel(row + x * bytes, bytes), frame.mFormat);
    }
}

} // namespace Kolvi
