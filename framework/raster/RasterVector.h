#pragma once

// The vector kernels of the rasteriser, one table per vector width (SSE2:
// four pixels at a time, AVX2: eight), both made from RasterSimd.h. Each
// gives exactly the bits of the scalar loops in RasterScan.h and
// RasterCombine.h.

#include <cstdint>

namespace Kolvi::RasterScan {

// The texture as the fetch reads it.
struct TexelSource {
    const uint32_t* mTexels;
    uint32_t mWidth;
    uint32_t mTexelCount;
    // Indices below this have all four filter neighbours in range.
    uint32_t mFilterLimit;

    uint32_t At(uint32_t index) const { return index < mTexelCount ? mTexels[index] : 0u; }
};

// Texels of n pixels from (u, v) stepping by (du, dv): as the point fetch
// reads them (from a texture narrower than 65536 texels), or filtered from
// (u, v) with the half-texel offset applied.
using FetchFunction
    = void (*)(const TexelSource& s, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t* out, int n);
// The combine pass of n pixels (see RasterCombine.h). Texel combines take
// the texels as their sources and code each by its alpha; codes is unused.
using CombineFunction = void (*)(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n);
using CombineSixteenFunction = void (*)(uint16_t* p, const uint32_t* sources, const uint32_t* codes, int n);
// The whole span of an unfiltered texture without vertex colours or a draw
// colour into 32-bit pixels: the point fetch (from a texture narrower than
// 65536 texels), each texel's alpha code when blended (else every pixel
// opaque) and the combine in one pass.
using PointSpanFunction
    = void (*)(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, const TexelSource& s);

struct VectorKernels {
    FetchFunction mFetchPoint;
    FetchFunction mFetchFiltered;
    // By [premultiplied][texels].
    CombineFunction mCombineArgb[2][2];
    CombineFunction mCombineRgb[2][2];
    // By [565][premultiplied].
    CombineSixteenFunction mCombineSixteen[2][2];
};

// Null where the build has no such kernels. The AVX2 ones run only on a
// processor that has AVX2, and only on textures of fewer than 2^31 texels.
const VectorKernels* Sse2VectorKernels();
const VectorKernels* Avx2VectorKernels();
bool Avx2Supported();

// The one-pass span for ARGB (argb) or RGB pixels, eight at a time: four at
// a time, the separate passes are faster.
PointSpanFunction Avx2PointSpan(bool argb, bool blended);

} // namespace Kolvi::RasterScan
