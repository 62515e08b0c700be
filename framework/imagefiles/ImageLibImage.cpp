#include "framework/imagefiles/ImageLib.h"

#include <cstddef>

namespace Kolvi::ImageLib {

std::atomic<uint32_t> gAlphaImageColor { 0xFFFFFFu };

Image::Image(int width, int height)
    : mWidth(width > 0 ? width : 0)
    , mHeight(height > 0 ? height : 0)
    , mPixels(new uint32_t[static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight)]())
{
}

Image::~Image()
{
    delete[] mPixels;
}

} // namespace Kolvi::ImageLib
