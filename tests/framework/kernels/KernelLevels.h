/*
 * Lets a test repeat its checks from the scalar kernels up to the best available level, name that
 * level in a failure message, and hold drawing at one level for a scope.
 */
#pragma once

#include "framework/kernels/BlitKernels.h"

#include <vector>

namespace DrawTest {

// Every kernel level this CPU runs, scalar first.
inline std::vector<Kolvi::PixelKernelLevel> KernelLevels()
{
    std::vector<Kolvi::PixelKernelLevel> levels;
    // Relies on the level values being consecutive and rising from scalar to best.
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
    // Restores the level found on entry, so nested scopes unwind correctly.
    ~KernelLevelScope() { Kolvi::SetPixelKernelLevel(mSaved); }
    KernelLevelScope(const KernelLevelScope&) = delete;
    KernelLevelScope& operator=(const KernelLevelScope&) = delete;

private:
    Kolvi::PixelKernelLevel mSaved;
};

} // namespace DrawTest
