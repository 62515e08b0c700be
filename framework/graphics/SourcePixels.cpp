#include "framework/graphics/SourcePixels.h"

#include "framework/graphics/MemoryImage.h"

#include <cstdint>

namespace Kolvi {

SourcePixels SourcePixels::Of(MemoryImage& image)
{
    if (image.mPalette && image.mPaletteIndices) {
        SourcePixels pixels;
        pixels.mIndices = image.mPaletteIndices.get();
        pixels.mPalette = image.mPalette.get();
        pixels.mWidth = image.mWidth;
        pixels.mHeight = image.mHeight;
        return pixels;
    }
    return BitsOf(image);
}

SourcePixels SourcePixels::BitsOf(MemoryImage& image)
{
    SourcePixels pixels;
    pixels.mBits = image.GetBits();
    if (pixels.mBits) {
        pixels.mWidth = image.mWidth;
        pixels.mHeight = image.mHeight;
    }
    return pixels;
}

const uint32_t* SourcePixels::LookUpRow(size_t start, int count, uint32_t* scratch) const
{
    const uint8_t* indices = mIndices + start;
    for (int i = 0; i < count; ++i)
        scratch[i] = mPalette[indices[i]];
    return scratch;
}

bool RectInsideImage(const Rect& rect, int width, int height)
{
    if (rect.mX < 0 || rect.mY < 0 || rect.mWidth < 0 || rect.mHeight < 0)
        return false;
    return static_cast<int64_t>(rect.mX) + rect.mWidth <= width
        && static_cast<int64_t>(rect.mY) + rect.mHeight <= height;
}

} // namespace Kolvi
