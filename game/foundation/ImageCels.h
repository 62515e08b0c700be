#pragma once

#include "framework/graphics/Image.h"

namespace Kolvi {

// The cel rows the game counts for an image: a missing image, or one without
// rows, counts as a single row, so nothing divides by zero.
inline int CelRowCount(const Image* image)
{
    return image != nullptr && image->mRows > 0 ? image->mRows : 1;
}

} // namespace Kolvi
