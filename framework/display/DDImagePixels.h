#pragma once

#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/NativeDisplay.h"
#include "platform/gfx/DDTypes.h"

#include <cstddef>
#include <cstdint>

// Pixel access on a locked surface and the conversions between 0xAARRGGBB
// words and a surface's 16- or 32-bit values.

namespace Kolvi {

// The locked pixels a surface description reports.
inline SurfacePixels PixelsOf(const DDSurfaceDesc& desc)
{
    SurfacePixels pixels;
    pixels.mBits = desc.mSurface;
    pixels.mPitch = desc.mPitch;
    pixels.mWidth = desc.mWidth;
    pixels.mHeight = desc.mHeight;
    pixels.mBitsPerPixel = static_cast<int>(desc.mPixelFormat.mBitCount);
    pixels.mRedMask = desc.mPixelFormat.mRedMask;
    pixels.mGreenMask = desc.mPixelFormat.mGreenMask;
    pixels.mBlueMask = desc.mPixelFormat.mBlueMask;
    return pixels;
}

// The top bits of each 8-bit channel, moved to the display's channel
// positions and cut by the surface's masks.
inline uint32_t ConvertToSurface(uint32_t p, const SurfacePixels& surface, const NativeDisplay& display)
{
    const uint32_t blue = ((p >> (8 - display.mBlueBits)) << display.mBlueShift) & surface.mBlueMask;
    const uint32_t green = ((p >> (16 - display.mGreenBits)) << display.mGreenShift) & surface.mGreenMask;
    const uint32_t red = ((p >> (24 - display.mRedBits)) << display.mRedShift) & surface.mRedMask;
    return red | green | blue;
}

// An opaque 0xAARRGGBB word; the dropped low bits of narrow channels read 0.
inline uint32_t ConvertFromSurface(uint32_t v, const NativeDisplay& display)
{
    const uint32_t red = ((v >> display.mRedShift) << (8 - display.mRedBits)) & 255u;
    const uint32_t green = ((v >> display.mGreenShift) << (8 - display.mGreenBits)) & 255u;
    const uint32_t blue = ((v >> display.mBlueShift) << (8 - display.mBlueBits)) & 255u;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// Pixel (x, y) of a locked 16- or 32-bit surface.
inline uint32_t LoadSurfacePixel(const SurfacePixels& pixels, int x, int y)
{
    const uint8_t* row
        = static_cast<const uint8_t*>(pixels.mBits) + static_cast<ptrdiff_t>(y) * pixels.mPitch;
    if (pixels.mBitsPerPixel == 16)
        return reinterpret_cast<const uint16_t*>(row)[x];
    return reinterpret_cast<const uint32_t*>(row)[x];
}

inline void StoreSurfacePixel(const SurfacePixels& pixels, int x, int y, uint32_t value)
{
    uint8_t* row = static_cast<uint8_t*>(pixels.mBits) + static_cast<ptrdiff_t>(y) * pixels.mPitch;
    if (pixels.mBitsPerPixel == 16)
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
    else
        reinterpret_cast<uint32_t*>(row)[x] = value;
}

} // namespace Kolvi
