#pragma once

#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"
#include "framework/kernels/BlitKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The row loops of surface drawing that carry most of the pixels: the
// translucent fill and, over a row of native words, the normal blend, the
// coloured blend, the copy and the additive blends. Each has a plain scalar
// form, which is the rule as written, and for the three display formats
// vector forms that give the same pixels.
//
// The blending loops decide each pixel by its own native word, the way the
// run-length walk decides a whole run by its first word: a word of alpha 0
// (for the additive loops: without colour bits) leaves its pixel alone. So a
// walk may hand them any stretch of runs at once.
namespace Kolvi {

// Translucent fill: d becomes mAdd + the sum over the channels of d's channel
// scaled by mKeep / 256 (with the rounding term of 16-bit surfaces).
struct SurfaceFillParams {
    uint32_t mAdd;
    uint32_t mKeep;
};

// A colour as the coloured loops take it: per channel k = alpha x c / 255,
// and the colour's alpha.
struct SurfaceColorParams {
    uint32_t mK[3];
    uint32_t mAlpha;
};

template <typename Pixel> struct SurfaceRowKernels {
    using Layout = SurfaceLayouts::Any<Pixel>;
    void (*mFillRow)(Pixel* dst, int count, const SurfaceFillParams& params, const Layout& layout);
    // White: OverNative, which is the word itself for alpha 255.
    void (*mOverRow)(Pixel* dst, const uint32_t* words, int count, const Layout& layout);
    // Native words copied (the low 16 bits on a 16-bit surface).
    void (*mCopyRow)(Pixel* dst, const uint32_t* words, int count);
    // Coloured: ScaledNative for alpha 255 under an opaque colour, else
    // ColoredNative with E = 256 - alpha x colour alpha / 255.
    void (*mColoredRow)(
        Pixel* dst, const uint32_t* words, int count, const SurfaceColorParams& color, const Layout& layout);
    // Additive, white (AddNative) and coloured (AddNativeColored). The vector
    // forms need the standard saturation tables.
    void (*mAddRow)(Pixel* dst, const uint32_t* words, int count, const SurfaceRules::Tables& tables,
        const Layout& layout);
    void (*mAddColoredRow)(Pixel* dst, const uint32_t* words, int count, const SurfaceColorParams& color,
        const SurfaceRules::Tables& tables, const Layout& layout);
    // The white additive loop over a block of rows: height rows of width
    // words sourceStride words apart, with their run bytes (at the same
    // offsets), onto rows dstStride pixels apart. The run bytes only let a
    // loop pass over black runs, which leave their pixels alone anyway.
    void (*mAddBlock)(Pixel* dst, ptrdiff_t dstStride, const uint32_t* words, const uint8_t* runs,
        ptrdiff_t sourceStride, int width, int height, const SurfaceRules::Tables& tables,
        const Layout& layout);
    // The loops work a vector at a time and pass over vectors of skipped
    // words at little cost: a walk may hand them whole rows.
    bool mVector;
};

namespace SurfaceKernelDetail {

template <class L, typename Pixel> L Pick(const SurfaceLayouts::Any<Pixel>& any)
{
    if constexpr (std::is_same_v<L, SurfaceLayouts::Any<Pixel>>)
        return any;
    else
        return L {};
}

template <class L>
void FillRowScalar(typename L::Pixel* dst, int count, const SurfaceFillParams& params,
    const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    using Pixel = typename L::Pixel;
    L l = Pick<L>(any);
    for (int i = 0; i < count; ++i) {
        uint32_t d = dst[i];
        uint32_t v = params.mAdd;
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t m = l.MASK[ch];
            uint32_t round = SurfaceRules::IsWide<L>() ? 0 : m;
            v += (((d & m) * params.mKeep + round) >> 8) & m;
        }
        dst[i] = static_cast<Pixel>(v);
    }
}

template <class L>
void OverRowScalar(typename L::Pixel* dst, const uint32_t* words, int count,
    const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    using Pixel = typename L::Pixel;
    L l = Pick<L>(any);
    for (int i = 0; i < count; ++i) {
        if ((words[i] >> 24) != 0)
            dst[i] = static_cast<Pixel>(SurfaceRules::OverNative(l, dst[i], words[i]));
    }
}

template <typename Pixel> void CopyRowScalar(Pixel* dst, const uint32_t* words, int count)
{
    if constexpr (sizeof(Pixel) == 4) {
        if (count > 0)
            std::memcpy(dst, words, static_cast<size_t>(count) * 4);
    } else {
        for (int i = 0; i < count; ++i)
            dst[i] = static_cast<Pixel>(words[i]);
    }
}

template <class L>
void ColoredRowScalar(typename L::Pixel* dst, const uint32_t* words, int count,
    const SurfaceColorParams& color, const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    using Pixel = typename L::Pixel;
    L l = Pick<L>(any);
    for (int i = 0; i < count; ++i) {
        uint32_t w = words[i];
        uint32_t alpha = w >> 24;
        if (alpha == 0)
            continue;
        if (alpha == 255 && color.mAlpha == 255)
            dst[i] = static_cast<Pixel>(SurfaceRules::ScaledNative(l, w, color.mK));
        else
            dst[i] = static_cast<Pixel>(
                SurfaceRules::ColoredNative(l, dst[i], w, color.mK, 256 - alpha * color.mAlpha / 255));
    }
}

template <class L>
void AddRowScalar(typename L::Pixel* dst, const uint32_t* words, int count,
    const SurfaceRules::Tables& tables, const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    using Pixel = typename L::Pixel;
    L l = Pick<L>(any);
    for (int i = 0; i < count; ++i) {
        if ((words[i] & 0xFFFFFF) != 0)
            dst[i] = static_cast<Pixel>(SurfaceRules::AddNative(l, dst[i], words[i], tables));
    }
}

template <class L>
void AddColoredRowScalar(typename L::Pixel* dst, const uint32_t* words, int count,
    const SurfaceColorParams& color, const SurfaceRules::Tables& tables,
    const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    using Pixel = typename L::Pixel;
    L l = Pick<L>(any);
    for (int i = 0; i < count; ++i) {
        if ((words[i] & 0xFFFFFF) != 0)
            dst[i]
                = static_cast<Pixel>(SurfaceRules::AddNativeColored(l, dst[i], words[i], color.mK, tables));
    }
}

template <class L>
void AddBlockScalar(typename L::Pixel* dst, ptrdiff_t dstStride, const uint32_t* words, const uint8_t*,
    ptrdiff_t sourceStride, int width, int height, const SurfaceRules::Tables& tables,
    const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    for (int j = 0; j < height; ++j)
        AddRowScalar<L>(dst + j * dstStride, words + j * sourceStride, width, tables, any);
}

template <class L> constexpr SurfaceRowKernels<typename L::Pixel> ScalarKernels()
{
    return { FillRowScalar<L>, OverRowScalar<L>, CopyRowScalar<typename L::Pixel>, ColoredRowScalar<L>,
        AddRowScalar<L>, AddColoredRowScalar<L>, AddBlockScalar<L>, false };
}

// The vector forms (every entry set).
const SurfaceRowKernels<uint16_t>& Sse2Kernels565();
const SurfaceRowKernels<uint16_t>& Sse2Kernels555();
const SurfaceRowKernels<uint32_t>& Sse2Kernels888();
const SurfaceRowKernels<uint16_t>& Avx2Kernels565();
const SurfaceRowKernels<uint16_t>& Avx2Kernels555();
const SurfaceRowKernels<uint32_t>& Avx2Kernels888();

} // namespace SurfaceKernelDetail

// The row loops for one layout at one kernel level (held to what the CPU
// runs). The layouts other than the three display formats only have the
// scalar loops. standardTables false keeps the additive loops scalar.
template <class L>
SurfaceRowKernels<typename L::Pixel> SurfaceKernelsAt(const L&, PixelKernelLevel level, bool standardTables)
{
    using namespace SurfaceKernelDetail;
    using namespace SurfaceLayouts;
    SurfaceRowKernels<typename L::Pixel> kernels = ScalarKernels<L>();
    if (level > BestPixelKernelLevel())
        level = BestPixelKernelLevel();
    if (level == PIXELKERNEL_SCALAR)
        return kernels;
    bool avx2 = level == PIXELKERNEL_AVX2;
    const SurfaceRowKernels<typename L::Pixel>* vector = nullptr;
    if constexpr (std::is_same_v<L, Layout565>)
        vector = avx2 ? &Avx2Kernels565() : &Sse2Kernels565();
    else if constexpr (std::is_same_v<L, Layout555>)
        vector = avx2 ? &Avx2Kernels555() : &Sse2Kernels555();
    else if constexpr (std::is_same_v<L, Layout888>)
        vector = avx2 ? &Avx2Kernels888() : &Sse2Kernels888();
    if (!vector)
        return kernels;
    SurfaceRowKernels<typename L::Pixel> chosen = *vector;
    if (!standardTables) {
        chosen.mAddRow = kernels.mAddRow;
        chosen.mAddColoredRow = kernels.mAddColoredRow;
        chosen.mAddBlock = kernels.mAddBlock;
    }
    return chosen;
}

template <class L>
SurfaceRowKernels<typename L::Pixel> SurfaceKernelsFor(const L& layout, bool standardTables = false)
{
    return SurfaceKernelsAt(layout, GetPixelKernelLevel(), standardTables);
}

// The layout as the kernels take it.
template <class L> SurfaceLayouts::Any<typename L::Pixel> AnyOf(const L& l)
{
    return { { l.MASK[0], l.MASK[1], l.MASK[2] }, { l.SHIFT[0], l.SHIFT[1], l.SHIFT[2] },
        { l.BITS[0], l.BITS[1], l.BITS[2] } };
}

} // namespace Kolvi
