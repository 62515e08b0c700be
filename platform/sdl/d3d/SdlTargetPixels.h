#pragma once

#include "platform/gfx/DDSurface.h"
#include "platform/gfx/DDTypes.h"

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

// Pixels between a target texture of SDL's renderer and a surface's memory,
// in the surface's format: a rectangle read out, and the whole memory put
// in. The caller has drawn first what must land before.

namespace Kolvi {

class SdlRendererTarget;

// A rectangle of the texture (bound for the read) into the same rectangle
// of the memory; scratch holds the pixels of a format SDL does not read
// into.
bool ReadTargetPixels(SdlRendererTarget& target, SDL_Texture* texture, const DDRect& rect,
    const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch);

// The memory's pixels into a target texture of its size (made in
// SdlTargetTextureFormat of its format).
bool UploadTargetPixels(SDL_Renderer* renderer, SDL_Texture* texture, const DDSurfaceMemory& memory,
    std::vector<uint32_t>& scratch);

} // namespace Kolvi
