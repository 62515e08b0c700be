#pragma once

#include "framework/graphics/BlitKernels.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The row loops of surface drawing that carry most of the pixels: the
// translucent fill, the blend of translucent native words, the copy of opaque
// ones and the additive blend. Each has a plain scalar form, which is the
// rule as written, and for the three display formats vector forms that give
// the same pixels.
namespace Kolvi {

// Translucent fill: d becomes mAdd + the sum over the channels of d's channel
// scaled by mKeep / 256 (with the 16-bit rounding term on 16-bit surfaces).
struct SurfaceFillParams {
    uint32_t mAdd;
    uint32_t mKeep;
};

template <typename Pixel> struct SurfaceRowKernels {
    using Layout = SurfaceLayouts::Any<Pixel>;
    void (*mFillRow)(Pixel* dst, int count, const SurfaceFillParams& params, const Layout& layout);
    // Native words of alpha 1..254 over dst (OverNative).
    void (*mOverRow)(Pixel* dst, const uint32_t* words, int count, const Layout& layout);
    // Native words copied (the low 16 bits on a 16-bit surface).
    void (*mCopyRow)(Pixel* dst, const uint32_t* words, int count);
    // Additive white (AddNative); the vector forms need the standard tables.
    void (*mAddRow)(Pixel* dst, const uint32_t* words, int count, const SurfaceRules::Tables& tables,
        const Layout& layout);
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
    uint32_t round[3];
    for (int ch = 0; ch < 3; ++ch)
        round[ch] = SurfaceRules::IsWide<L>() ? 0 : l.MASK[ch];
    for (int i = 0; i < count; ++i) {
        uint32_t d = dst[i];
        uint32_t v = params.mAdd;
        for (int ch = 0; ch < 3; ++ch)
            v += (((d & l.MASK[ch]) * params.mKeep + round[ch]) >> 8) & l.MASK[ch];
        dst[i] = static_cast<Pixel>(v);
    }
}

template <class L>
void OverRowScalar(typename L::Pixel* dst, const uint32_t* words, int count,
    const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    using Pixel = typename L::Pixel;
    L l = Pick<L>(any);
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<Pixel>(SurfaceRules::OverNative(l, dst[i], words[i]));
}

template <typename Pixel> void CopyRowScalar(Pixel* dst, const uint32_t* words, int count)
{
    if constexpr (sizeof(Pixel) == 4) {
        std::memcpy(dst, words, static_cast<size_t>(count) * 4);
    } else {
        for (int i = 0; i < count; ++i)
            dst[i] = static_cast<Pixel>(words[i]);
    }
}

template <class L>
void AddRowScalar(typename L::Pixel* dst, const uint32_t* words, int count,
    const SurfaceRules::Tables& tables, const SurfaceLayouts::Any<typename L::Pixel>& any)
{
    using Pixel = typename L::Pixel;
    L l = Pick<L>(any);
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<Pixel>(SurfaceRules::AddNative(l, dst[i], words[i], tables));
}

template <class L> constexpr SurfaceRowKernels<typename L::Pixel> ScalarKernels()
{
    return { FillRowScalar<L>, OverRowScalar<L>, CopyRowScalar<typename L::Pixel>, AddRowScalar<L> };
}

// The vector forms; null entries fall back to the scalar ones.
const SurfaceRowKernels<uint16_t>& Sse2Kernels565();
const SurfaceRowKernels<uint16_t>& Sse2Kernels555();
const SurfaceRowKernels<uint32_t>& Sse2Kernels888();
const SurfaceRowKernels<uint16_t>& Avx2Kernels565();
const SurfaceRowKernels<uint16_t>& Avx2Kernels555();
const SurfaceRowKernels<uint32_t>& Avx2Kernels888();

} // namespace SurfaceKernelDetail

// The row loops for one layout at one kernel level (held to what the CPU
// runs). The layouts other than the three display formats only have the
// scalar loops. standardTables false keeps the additive loop scalar.
template <class L>
SurfaceRowKernels<typename L::Pixel> SurfaceKernelsAt(const L&, PixelKernelLevel level, bool standardTables)
{
    using namespace SurfaceKernelDetail;
    using namespace SurfaceLayouts;
    SurfaceRowKernels<typename L::Pixel> kernels = ScalarKernels<L>();
    if (level > BestPixelKernelLevel())
        level = BestPixelKernelLevel();
    const SurfaceRowKernels<typename L::Pixel>* vector = nullptr;
    if constexpr (std::is_same_v<L, Layout565>)
        vector = level == PIXELKERNEL_AVX2 ? &Avx2Kernels565()
                                           : (level == PIXELKERNEL_SSE2 ? &Sse2Kernels565() : nullptr);
    else if constexpr (std::is_same_v<L, Layout555>)
        vector = level == PIXELKERNEL_AVX2 ? &Avx2Kernels555()
                                           : (level == PIXELKERNEL_SSE2 ? &Sse2Kernels555() : nullptr);
    else if constexpr (std::is_same_v<L, Layout888>)
        vector = level == PIXELKERNEL_AVX2 ? &Avx2Kernels888()
                                           : (level == PIXELKERNEL_SSE2 ? &Sse2Kernels888() : nullptr);
    if (vector) {
        if (vector->mFillRow)
            kernels.mFillRow = vector->mFillRow;
        if (vector->mOverRow)
            kernels.mOverRow = vector->mOverRow;
        if (vector->mCopyRow)
            kernels.mCopyRow = vector->mCopyRow;
        if (vector->mAddRow && standardTables)
            kernels.mAddRow = vector->mAddRow;
    }
    return kernels;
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
