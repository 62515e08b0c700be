#pragma once

#include "framework/graphics/SurfaceDraw.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The pixel layouts the surface loops are built for. The three formats a
// display offers have their masks, shifts and widths fixed at compile time,
// so that the per-channel arithmetic folds into constants; any other layout
// of 16 or 32 bits goes through the same code with the values read at run
// time.
namespace Kolvi::SurfaceLayouts {

enum LayoutKind {
    LAYOUT_565,
    LAYOUT_555,
    LAYOUT_888,
    LAYOUT_ANY16,
    LAYOUT_ANY32,
};

template <typename P, uint32_t R, uint32_t G, uint32_t B> struct Fixed {
    using Pixel = P;
    static constexpr uint32_t MASK[3] = { R, G, B };
    static constexpr int SHIFT[3] = { std::countr_zero(R), std::countr_zero(G), std::countr_zero(B) };
    static constexpr int BITS[3] = { std::popcount(R), std::popcount(G), std::popcount(B) };
};

using Layout565 = Fixed<uint16_t, 0xF800u, 0x07E0u, 0x001Fu>;
using Layout555 = Fixed<uint16_t, 0x7C00u, 0x03E0u, 0x001Fu>;
using Layout888 = Fixed<uint32_t, 0xFF0000u, 0xFF00u, 0xFFu>;

template <typename P> struct Any {
    using Pixel = P;
    uint32_t MASK[3];
    int SHIFT[3];
    int BITS[3];
};

LayoutKind ClassifyLayout(const SurfaceTarget& target);

// Calls fn with the layout object of the target (which must be drawable).
template <class Fn> void WithLayout(const SurfaceTarget& target, Fn&& fn)
{
    switch (ClassifyLayout(target)) {
    case LAYOUT_565:
        fn(Layout565 {});
        break;
    case LAYOUT_555:
        fn(Layout555 {});
        break;
    case LAYOUT_888:
        fn(Layout888 {});
        break;
    case LAYOUT_ANY16: {
        Any<uint16_t> any { { target.Mask(0), target.Mask(1), target.Mask(2) },
            { target.mShift[0], target.mShift[1], target.mShift[2] },
            { target.mBits[0], target.mBits[1], target.mBits[2] } };
        fn(any);
        break;
    }
    case LAYOUT_ANY32: {
        Any<uint32_t> any { { target.Mask(0), target.Mask(1), target.Mask(2) },
            { target.mShift[0], target.mShift[1], target.mShift[2] },
            { target.mBits[0], target.mBits[1], target.mBits[2] } };
        fn(any);
        break;
    }
    }
}

// Pixel (x, y) counted as first + y x (pitch / n) + x.
template <class L> typename L::Pixel* RowOf(const SurfaceTarget& target, int y)
{
    using Pixel = typename L::Pixel;
    ptrdiff_t stride = target.mPixels.mPitch / static_cast<int>(sizeof(Pixel));
    return static_cast<Pixel*>(target.mPixels.mBits) + static_cast<ptrdiff_t>(y) * stride;
}

// The row start of the stretched and rotated loops: ((pitch x y) / n + x)
// pixels from the first, each further row pitch / n later.
template <class L> typename L::Pixel* SpanStart(const SurfaceTarget& target, int y, int x)
{
    using Pixel = typename L::Pixel;
    int64_t offset
        = static_cast<int64_t>(target.mPixels.mPitch) * y / static_cast<int64_t>(sizeof(Pixel)) + x;
    return static_cast<Pixel*>(target.mPixels.mBits) + offset;
}

template <class L> ptrdiff_t RowStride(const SurfaceTarget& target)
{
    return target.mPixels.mPitch / static_cast<int>(sizeof(typename L::Pixel));
}

} // namespace Kolvi::SurfaceLayouts
