#pragma once

// AVX2 kernels, used only when the processor has AVX2 (RASTER_KERNEL_AVX2).
// Each gives exactly the bits of the scalar code beside it.

#include <cstdint>

namespace Kolvi::RasterAvx2 {

bool Supported();

// Texels of n pixels from (u, v) stepping by (du, dv), as the point fetch
// does; texelCount must be below 2^31.
void FetchPoint(const uint32_t* texels, uint32_t width, uint32_t texelCount, uint32_t u, uint32_t v,
    uint32_t du, uint32_t dv, uint32_t* out, int n);

// Filtered texels of n pixels from (su, sv), which carry the half-texel
// offset; texelCount must be below 2^31.
void FetchFiltered(const uint32_t* texels, uint32_t width, uint32_t texelCount, uint32_t su, uint32_t sv,
    uint32_t du, uint32_t dv, uint32_t* out, int n);

// The whole span of an unfiltered texture without vertex colours or a draw
// colour into 32-bit ARGB (argb) or RGB pixels: the point fetch, each
// texel's alpha code when blended (else every pixel opaque) and the combine
// in one pass; texelCount must be below 2^31.
void PointSpan32(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, const uint32_t* texels,
    uint32_t width, uint32_t texelCount, bool argb, bool blended);

// The combine pass of each destination format.
void CombineArgb(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n, bool premultiplied);
void CombineRgb(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n, bool premultiplied);
// The same for texels that are their own sources, each coded by its alpha
// as the staged span codes it.
void CombineArgbTexels(uint32_t* p, const uint32_t* texels, int n, bool premultiplied);
void CombineRgbTexels(uint32_t* p, const uint32_t* texels, int n, bool premultiplied);
void CombineSixteen(
    uint16_t* p, const uint32_t* sources, const uint32_t* codes, int n, bool is565, bool premultiplied);

} // namespace Kolvi::RasterAvx2
