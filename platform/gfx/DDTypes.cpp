/*
 * Builds pixel layouts by value in the field order flags, bit count, red, green, blue, alpha.
 */
#include "platform/gfx/DDTypes.h"

namespace Kolvi {

DDPixelFormat DDPixelFormat::X8R8G8B8()
{
    return { PIXEL_FORMAT_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0 };
}

DDPixelFormat DDPixelFormat::R5G6B5()
{
    return { PIXEL_FORMAT_RGB, 16, 0xF800, 0x07E0, 0x001F, 0 };
}

DDPixelFormat DDPixelFormat::X1R5G5B5()
{
    // Bit 15 belongs to no mask, so RgbMask() gives 0x7FFF and leaves it out.
    return { PIXEL_FORMAT_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0 };
}

DDPixelFormat DDPixelFormat::R8G8B8()
{
    return { PIXEL_FORMAT_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0 };
}

DDPixelFormat DDPixelFormat::Palette8()
{
    return { PIXEL_FORMAT_PALETTE8, 8, 0, 0, 0, 0 };
}

} // namespace Kolvi
