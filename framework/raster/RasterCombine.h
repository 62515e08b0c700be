#pragma once

// The last move of a staged span: each pixel's source word and its code
// (the effective alpha 0..239 to blend, or opaque, or skip) are combined
// with the destination. The scalar loop is the reference; the vector
// kernels (RasterVector.h) give the same bits.

#include "framework/raster/RasterKernel.h"
#include "framework/raster/RasterPixels.h"
#include "framework/raster/RasterTypes.h"
#include "framework/raster/RasterVector.h"

#include <cstdint>

namespace Kolvi::RasterScan {

constexpr uint32_t CODE_OPAQUE = 0x100;
constexpr uint32_t CODE_SKIP = 0x200;

// The code of a texel that is its own source: alpha 8 or less skips it, 240
// or more writes it, the others blend by it.
inline uint32_t TexelCode(uint32_t texel)
{
    const uint32_t alpha = texel >> 24;
    return alpha <= 8 ? CODE_SKIP : alpha >= 240 ? CODE_OPAQUE : alpha;
}

template <unsigned Format, class Pixel> inline void WriteOpaque(Pixel* p, uint32_t source)
{
    if constexpr (Format == RASTER_VARIANT_ARGB)
        *p = source | 0xFF000000u;
    else if constexpr (Format == RASTER_VARIANT_RGB)
        *p = source;
    else if constexpr (Format == RASTER_VARIANT_565)
        *p = static_cast<Pixel>(Pack565(source));
    else
        *p = static_cast<Pixel>(Pack555(source));
}

template <unsigned Format, bool Premultiplied, class Pixel>
inline void WriteBlend(Pixel* p, uint32_t source, uint32_t alpha)
{
    uint32_t d = *p;
    if constexpr (Format == RASTER_VARIANT_ARGB)
        *p = Premultiplied ? BlendPremultipliedArgb(d, source, alpha) : BlendPixelArgb(d, source, alpha);
    else if constexpr (Format == RASTER_VARIANT_RGB)
        *p = Premultiplied ? BlendPremultiplied888(d, source, alpha) : Blend888(d, source, alpha);
    else if constexpr (Format == RASTER_VARIANT_565)
        *p = static_cast<Pixel>(
            Premultiplied ? BlendPremultiplied565(d, source, alpha) : Blend565(d, source, alpha));
    else
        *p = static_cast<Pixel>(
            Premultiplied ? BlendPremultiplied555(d, source, alpha) : Blend555(d, source, alpha));
}

template <unsigned Format, bool Premultiplied, class Pixel>
inline void CombineScalar(Pixel* p, const uint32_t* sources, const uint32_t* codes, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t code = codes[i];
        if (code == CODE_OPAQUE)
            WriteOpaque<Format>(p + i, sources[i]);
        else if (code != CODE_SKIP)
            WriteBlend<Format, Premultiplied>(p + i, sources[i], code);
    }
}

// The vector kernels of a kernel level; none for the scalar level.
inline const VectorKernels* LevelKernels(RasterKernel kernel)
{
    return kernel == RASTER_KERNEL_AVX2 ? Avx2VectorKernels()
        : kernel == RASTER_KERNEL_SSE2  ? Sse2VectorKernels()
                                        : nullptr;
}

// Those for count pixels: AVX2 pays off from 16 pixels on and leaves
// shorter runs to SSE2.
inline const VectorKernels* PickKernels(RasterKernel kernel, int count)
{
    return LevelKernels(kernel == RASTER_KERNEL_AVX2 && count < 16 ? RASTER_KERNEL_SSE2 : kernel);
}

template <unsigned Format, bool Premultiplied, class Pixel>
inline void Combine(Pixel* p, const uint32_t* sources, const uint32_t* codes, int count, RasterKernel kernel)
{
    if (const VectorKernels* vector = PickKernels(kernel, count)) {
        if constexpr (Format == RASTER_VARIANT_ARGB)
            vector->mCombineArgb[Premultiplied][false](p, sources, codes, count);
        else if constexpr (Format == RASTER_VARIANT_RGB)
            vector->mCombineRgb[Premultiplied][false](p, sources, codes, count);
        else
            vector->mCombineSixteen[Format == RASTER_VARIANT_565][Premultiplied](p, sources, codes, count);
        return;
    }
    CombineScalar<Format, Premultiplied>(p, sources, codes, count);
}

} // namespace Kolvi::RasterScan
