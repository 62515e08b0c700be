/*
 * Carries pixels between a MemoryImage and the plain arrays of DrawReference, so that a test can
 * draw the same start pixels both ways and compare the results. Load fills the image from an
 * array, Read copies the image's words back out, and FirstDifference turns a mismatch into text
 * for a failure message.
 */
#pragma once

#include "DrawReference.h"
#include "KernelLevels.h"

#include "framework/graphics/MemoryImage.h"

#include <cstdio>
#include <string>
#include <vector>

namespace DrawTest {

inline void Load(Kolvi::MemoryImage& image, const DrawReference::Pixels& pixels, bool analyze = true)
{
    image.SetBits(pixels.mWords.data(), pixels.mWidth, pixels.mHeight, analyze);
}

inline DrawReference::Pixels Read(Kolvi::MemoryImage& image)
{
    const uint32_t* bits = image.GetBits();
    return { image.mWidth, image.mHeight, std::vector<uint32_t>(bits, bits + image.GetPixelCount()) };
}

inline DrawReference::Pixels Uniform(int width, int height, uint32_t pixel)
{
    return { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel) };
}

// The first differing pixel, for failure messages; empty when equal.
inline std::string FirstDifference(const DrawReference::Pixels& got, const DrawReference::Pixels& want)
{
    // The sizes must agree before the loop, which takes its bound from got and indexes want with
    // it.
    if (got.mWidth != want.mWidth || got.mHeight != want.mHeight)
        return "size differs";
    for (size_t i = 0; i < got.mWords.size(); ++i) {
        if (got.mWords[i] != want.mWords[i]) {
            char text[96];
            snprintf(text, sizeof(text), "pixel (%d, %d): got %08X, want %08X",
                static_cast<int>(i % got.mWidth), static_cast<int>(i / got.mWidth), got.mWords[i],
                want.mWords[i]);
            return text;
        }
    }
    return "";
}

} // namespace DrawTest
