#pragma once

#include "framework/imagefiles/ImageLib.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Hands the fuzzer's bytes to a reader as an open file.
inline int FuzzReader(Kolvi::ImageLib::Image* (*read)(std::FILE*), const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    Kolvi::ImageLib::Image* image = read(file);
    if (image) {
        // Read the last pixel so that a short allocation shows.
        size_t count = static_cast<size_t>(image->mWidth) * static_cast<size_t>(image->mHeight);
        if (count > 0) {
            volatile uint32_t last = image->mPixels[count - 1];
            (void)last;
        }
        delete image;
    }
    std::fclose(file);
    return 0;
}
