#pragma once

#include <cstdint>

namespace Kolvi {

class D3DTexture;

// One texel as 0xAARRGGBB, the position wrapped round the texture or clamped
// to its edge.
uint32_t FetchTexel(const D3DTexture& texture, int x, int y, bool clampU, bool clampV);

// The texture at (u, v), 0..1 across it: the texel under the point, or with
// linear the four texels around it weighted by the distance to their centres.
uint32_t SampleTexture(const D3DTexture& texture, float u, float v, bool linear, bool clampU, bool clampV);

} // namespace Kolvi
