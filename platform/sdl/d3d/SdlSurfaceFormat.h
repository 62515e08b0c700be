#pragma once

#include "platform/gfx/DDTypes.h"

#include <cstdint>

// The SDL pixel formats that the 3D device over SDL's renderer keeps a
// surface's pixels in.

namespace Kolvi {

// The SDL pixel format that holds a surface format's values as they are
// (RGB565, RGB555 or ARGB8888 for the 32-bit RGB format); 0 for none.
uint32_t SdlSurfaceFormat(const DDPixelFormat& format);

// The SDL format of a target texture for a surface format: the surface's own
// for 16 bits, ARGB8888 otherwise.
uint32_t SdlTargetTextureFormat(const DDPixelFormat& format);

} // namespace Kolvi
