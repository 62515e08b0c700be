#pragma once

#include "DrawReference.h"

#include "framework/graphics/BlitKernels.h"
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

// Every kernel level this CPU runs, scalar first.
inline std::vector<Kolvi::PixelKernelLevel> KernelLevels()
{
    std::vector<Kolvi::PixelKernelLevel> levels;
    for (int level = Kolvi::PIXELKERNEL_SCALAR; level <= Kolvi::BestPixelKernelLevel(); ++level)
        levels.push_back(static_cast<Kolvi::PixelKernelLevel>(level));
    return levels;
}

inline const char* LevelName(Kolvi::PixelKernelLevel level)
{
    switch (level) {
    case Kolvi::PIXELKERNEL_SCALAR:
        return "scalar";
    case Kolvi::PIXELKERNEL_SSE2:
        return "sse2";
    default:
        return "avx2";
    }
}

// Draws at one kernel level for its lifetime.
class KernelLevelScope {
public:
    explicit KernelLevelScope(Kolvi::PixelKernelLevel level)
        : mSaved(Kolvi::GetPixelKernelLevel())
    {
        Kolvi::SetPixelKernelLevel(level);
    }
    ~KernelLevelScope() { Kolvi::SetPixelKernelLevel(mSaved); }
    KernelLevelScope(const KernelLevelScope&) = delete;
    KernelLevelScope& operator=(const KernelLevelScope&) = delete;

private:
    Kolvi::PixelKernelLevel mSaved;
};

// The first differing pixel, for failure messages; empty when equal.
inline std::string FirstDifference(const DrawReference::Pixels& got, const DrawReference::Pixels& want)
{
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
