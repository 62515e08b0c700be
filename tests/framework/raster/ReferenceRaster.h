#pragma once

// A slow rasteriser written straight from the formulas, one channel and one
// step at a time, used as the oracle for the fill functions.

#include "framework/raster/RasterTypes.h"

#include <cstdint>

namespace RefRaster {

// Pixel formulas, per channel.
uint32_t BlendStraightArgb(uint32_t d, uint32_t s, uint32_t a);
uint32_t BlendPremultipliedArgb(uint32_t d, uint32_t p, uint32_t a);
uint32_t BlendGouraudArgb(uint32_t d, uint32_t R, uint32_t G, uint32_t B, uint32_t a);
uint32_t Fade888(uint32_t d, uint32_t a);
uint32_t Blend888(uint32_t d, uint32_t s, uint32_t a);
uint32_t BlendPremultiplied888(uint32_t d, uint32_t p, uint32_t a);
uint32_t Pack565(uint32_t c);
uint32_t Fade565(uint32_t d, uint32_t a);
uint32_t Blend565(uint32_t d, uint32_t s, uint32_t a);
uint32_t BlendPremultiplied565(uint32_t d, uint32_t p, uint32_t a);
uint32_t Pack555(uint32_t c);
uint32_t Fade555(uint32_t d, uint32_t a);
uint32_t Blend555(uint32_t d, uint32_t s, uint32_t a);
uint32_t BlendPremultiplied555(uint32_t d, uint32_t p, uint32_t a);

// The bilinear filter at (su, sv) (half-texel offset already applied).
uint32_t Filter(const Kolvi::RasterTexture& texture, int32_t su, int32_t sv);

// Draws one triangle as the table entry `index` does.
void Fill(unsigned index, const Kolvi::RasterFixedVertex* records, void* bits, int pitch,
    const Kolvi::RasterTexture* texture, const Kolvi::RasterDrawColor* colour);

// 128 entries that call Fill with their own index.
const Kolvi::RasterFillFunction* Table();

} // namespace RefRaster
