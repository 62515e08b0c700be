// The cursor and icon file reader, over the bytes in memory: a picture it
// reads is whole, of a size it allows, with its hot spot on it.

#include "platform/CursorFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kolvi::CursorImage image;
    if (!Kolvi::ParseCursorFile(data, size, image))
        return 0;
    if (image.mWidth < 1 || image.mWidth > 256 || image.mHeight < 1 || image.mHeight > 256
        || image.mPixels.size() != static_cast<size_t>(image.mWidth) * static_cast<size_t>(image.mHeight)
        || image.mHotX < 0 || image.mHotX >= image.mWidth || image.mHotY < 0 || image.mHotY >= image.mHeight)
        std::abort();
    return 0;
}
