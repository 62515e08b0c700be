#pragma once

#include <cstdint>

namespace Kolvi {

// A 64 x 64 thumbnail of a width x height picture (both above 0): each
// pixel is the one under the centre of its cell.
void SampleThumbnail(const uint32_t* bits, int width, int height, uint32_t* thumbnail);

} // namespace Kolvi
