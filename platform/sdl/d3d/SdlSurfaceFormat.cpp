/*
 * Matches a surface's pixel format to SDL's, and from that match picks a texture format for
 * targets.
 */
#include "platform/sdl/d3d/SdlSurfaceFormat.h"

#include <SDL.h>

// Surface formats named as SDL names them.

namespace Kolvi {

uint32_t SdlSurfaceFormat(const DDPixelFormat& format)
{
    if (format == DDPixelFormat::R5G6B5())
        return SDL_PIXELFORMAT_RGB565;
    if (format == DDPixelFormat::X1R5G5B5())
        return SDL_PIXELFORMAT_RGB555;
    // The alpha mask is not compared, so 32-bit formats with or without alpha both match.
    if (format.mBitCount == 32 && (format.mFlags & PIXEL_FORMAT_RGB) != 0 && format.mRedMask == 0xFF0000
        && format.mGreenMask == 0xFF00 && format.mBlueMask == 0xFF)
        return SDL_PIXELFORMAT_ARGB8888;
    return 0;
}

uint32_t SdlTargetTextureFormat(const DDPixelFormat& format)
{
    const uint32_t own = SdlSurfaceFormat(format);
    if (own == SDL_PIXELFORMAT_RGB565 || own == SDL_PIXELFORMAT_RGB555)
        return own;
    // A format without a match (0) ends here too, so this never returns 0.
    return SDL_PIXELFORMAT_ARGB8888;
}

} // namespace Kolvi
