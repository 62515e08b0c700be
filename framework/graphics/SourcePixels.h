#pragma once

#include "framework/geometry/Rect.h"

#include <cstddef>
#include <cstdint>

namespace Kolvi {

class MemoryImage;

// Read access to a memory image's pixels as 0xAARRGGBB words without
// converting it: a palettized image is read through its palette.
class SourcePixels {
public:
    const uint32_t* mBits = nullptr;
    const uint8_t* mIndices = nullptr;
    const uint32_t* mPalette = nullptr;
    int mWidth = 0;
    int mHeight = 0;

    SourcePixels() = default;
    // The palette form when the image has one, else its 32-bit pixels
    // (GetBits). Empty when neither can be had.
    static SourcePixels Of(MemoryImage& image);
    // Always the 32-bit pixels (GetBits converts a palettized image).
    static SourcePixels BitsOf(MemoryImage& image);

    bool IsEmpty() const { return !mBits && !(mIndices && mPalette); }

    uint32_t At(int x, int y) const
    {
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
        return mBits ? mBits[i] : mPalette[mIndices[i]];
    }

    // count pixels of row y from column x: straight from the 32-bit pixels, or
    // looked up into scratch (count words) for a palettized image.
    const uint32_t* Row(int x, int y, int count, uint32_t* scratch) const
    {
        size_t start = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
        return mBits ? mBits + start : LookUpRow(start, count, scratch);
    }

private:
    const uint32_t* LookUpRow(size_t start, int count, uint32_t* scratch) const;
};

// Whether the rectangle has a non-negative size and lies inside a width x
// height image.
bool RectInsideImage(const Rect& rect, int width, int height);

// The part of the rectangle inside a width x height image (empty when none),
// worked out without overflow for rectangles reaching past the int range.
Rect ClipToImage(const Rect& rect, int width, int height);

} // namespace Kolvi
