#pragma once

#include "framework/geometry/Color.h"
#include "framework/kernels/PixelBlend.h"

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// Instruction sets the row loops of memory-image drawing can use. Every level
// gives the same pixels; the scalar level is the plain reading of the rules.
enum PixelKernelLevel {
    PIXELKERNEL_SCALAR = 0,
    PIXELKERNEL_SSE2 = 1,
    PIXELKERNEL_AVX2 = 2,
};

// Row loops over count pixels of dst and src (both 0xAARRGGBB).
struct BlitRowKernels {
    // Alpha 255 copies the source pixel, alpha 0 keeps the destination,
    // anything else is the opaque-destination blend.
    void (*mOpaqueDest)(uint32_t* dst, const uint32_t* src, int count);
    // Alpha 0 keeps the destination, anything else the destination-alpha blend.
    void (*mDestAlpha)(uint32_t* dst, const uint32_t* src, int count);
    // The modulated blend; color fields must lie in 0..255.
    void (*mModulated)(uint32_t* dst, const uint32_t* src, int count, const Color& color);
    // Additive rules (see PixelBlend). sat is the 512-entry saturation table;
    // the vector levels assume its standard contents, entry i = min(i, 255).
    void (*mAddPlain)(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat);
    void (*mAddTranslucent)(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat);
    void (*mAddColored)(
        uint32_t* dst, const uint32_t* src, int count, const PixelBlend::ColorFactors& k, const uint8_t* sat);
    void (*mAddColoredTranslucent)(
        uint32_t* dst, const uint32_t* src, int count, const PixelBlend::ColorFactors& k, const uint8_t* sat);
    // mOpaqueDest, mAddPlain and mModulated over height rows of width pixels,
    // the rows dstStride and srcStride words apart: one call for a sprite.
    void (*mOpaqueDestRect)(
        uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int width, int height);
    void (*mAddPlainRect)(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride,
        int width, int height, const uint8_t* sat);
    void (*mModulatedRect)(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride,
        int width, int height, const Color& color);
};

// The best level this CPU runs.
PixelKernelLevel BestPixelKernelLevel();
// The level drawing uses now (the best one unless set lower).
PixelKernelLevel GetPixelKernelLevel();
// Chooses a level, held to what the CPU runs; answers the level taken.
PixelKernelLevel SetPixelKernelLevel(PixelKernelLevel level);

// The kernels of one level (held to what the CPU runs), and of the current one.
const BlitRowKernels& GetBlitRowKernels(PixelKernelLevel level);
const BlitRowKernels& GetBlitRowKernels();
// The kernels to use with this saturation table: the current ones when the
// table is the standard one, else the scalar ones, which index it.
const BlitRowKernels& GetBlitRowKernels(const uint8_t* saturationTable);

// The 512-entry saturating-add table, entry i = min(i, 255).
const uint8_t* DefaultSaturationTable();

// Whether the table holds min(i, 255) in each of its 512 entries.
bool IsStandardSaturationTable(const uint8_t* table);

namespace Detail {
const BlitRowKernels& ScalarBlitRowKernels();
const BlitRowKernels& Sse2BlitRowKernels();
const BlitRowKernels& Avx2BlitRowKernels();
} // namespace Detail

} // namespace Kolvi
