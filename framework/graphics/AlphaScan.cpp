#include "framework/graphics/AlphaScan.h"

#include <algorithm>

namespace Kolvi {

AlphaKinds ScanAlphaKinds(const uint32_t* words, size_t count)
{
    // Blocks without a branch per word, which the compiler vectorises; the
    // early stop is looked at between blocks.
    constexpr size_t BLOCK = 512;
    AlphaKinds kinds;
    size_t i = 0;
    while (i < count && !(kinds.mClear && kinds.mPartial)) {
        const size_t end = std::min(count, i + BLOCK);
        uint32_t clear = 0;
        uint32_t partial = 0;
        for (; i < end; ++i) {
            const uint32_t alpha = words[i] >> 24;
            clear |= alpha == 0 ? 1u : 0u;
            // 1..254; 0 and 255 wrap to 0xFFFFFFFF and 254.
            partial |= alpha - 1u < 254u ? 1u : 0u;
        }
        kinds.mClear = kinds.mClear || clear != 0;
        kinds.mPartial = kinds.mPartial || partial != 0;
    }
    return kinds;
}

AlphaKinds ScanAlphaKindsReference(const uint32_t* words, size_t count)
{
    AlphaKinds kinds;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = words[i] >> 24;
        if (alpha == 0)
            kinds.mClear = true;
        else if (alpha != 255)
            kinds.mPartial = true;
    }
    return kinds;
}

} // namespace Kolvi
