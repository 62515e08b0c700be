#pragma once

// SDL surfaces over the program's own pixels, for window icons and cursors.

#include <SDL.h>

#include <cstdint>

namespace Kolvi {

// An SDL surface over 32-bit ARGB pixels the caller keeps (icons and colour
// cursors); null for no pixels or a size beyond 1024x1024.
inline SDL_Surface* SurfaceFromPixels(const uint32_t* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return nullptr;
    return SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
}

} // namespace Kolvi
