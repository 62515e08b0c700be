/*
 * Presents an image's pixels as palette indices plus palette or as 32-bit words, and tests or
 * trims rectangles against an image's size. The views hold raw pointers into the image, which must
 * outlive them.
 */
#include "framework/graphics/SourcePixels.h"

#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstdint>

namespace Kolvi {

SourcePixels SourcePixels::Of(MemoryImage& image)
{
    // Needs both parts; such an image is read without calling GetBits.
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
    // Requires a paletted view and room for count entries in scratch; start counts pixels from the
    // image's first.
    const uint8_t* indices = mIndices + start;
    for (int i = 0; i < count; ++i)
        scratch[i] = mPalette[indices[i]];
    return scratch;
}

bool RectInsideImage(const Rect& rect, int width, int height)
{
    if (rect.mX < 0 || rect.mY < 0 || rect.mWidth < 0 || rect.mHeight < 0)
        return false;
    // Summed in 64 bits, since mX 2147483647 plus width 1 overflows an int. Empty rectangles on
    // the edge pass.
    return static_cast<int64_t>(rect.mX) + rect.mWidth <= width
        && static_cast<int64_t>(rect.mY) + rect.mHeight <= height;
}

Rect ClipToImage(const Rect& rect, int width, int height)
{
    int64_t left = std::max<int64_t>(rect.mX, 0);
    int64_t top = std::max<int64_t>(rect.mY, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(rect.mX) + rect.mWidth, width);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(rect.mY) + rect.mHeight, height);
    // Negative sizes end here too. With width 10, mX -5 and mWidth 8 leave columns 0 to 2.
    if (right <= left || bottom <= top)
        return Rect();
    return Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
        static_cast<int>(bottom - top));
}

} // namespace Kolvi
