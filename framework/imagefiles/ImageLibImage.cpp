/*
 * Manages the zeroed pixel memory behind decoded images and decides which dimensions are accepted.
 */
#include "framework/imagefiles/ImageLib.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace Kolvi::ImageLib {

std::atomic<uint32_t> gAlphaImageColor { 0xFFFFFFu };

Image::Image(int width, int height)
    : mWidth(width > 0 ? width : 0)
    , mHeight(height > 0 ? height : 0)
    , mPixels(AllocatePixels(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight)))
{
    if (!mPixels)
        throw std::bad_alloc();
}

Image::~Image()
{
    std::free(mPixels);
}

bool IsAcceptableSize(long width, long height)
{
    if (width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
        return false;
    // Sides are at most 16384 here, so the product cannot overflow: 16384 x 4096 is exactly 2^26
    // and passes, 16384 x 4097 does not.
    return static_cast<size_t>(width) * static_cast<size_t>(height) <= MAX_IMAGE_PIXELS;
}

uint32_t* Image::AllocatePixels(size_t count)
{
    // Never null for an empty image.
    return static_cast<uint32_t*>(std::calloc(count > 0 ? count : 1, sizeof(uint32_t)));
}

} // namespace Kolvi::ImageLib
