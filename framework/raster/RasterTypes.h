#pragma once

#include <cstdint>

namespace Kolvi {

// A triangle corner as the fill functions see it. x, y, u and v are 16.16
// fixed point (u and v in texels); a, r, g and b are 0..255 shifted left by 16.
// The colour fields are only set for fills with vertex colours, u and v only
// for textured fills.
struct RasterFixedVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t a = 0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// The texture of one drawn triangle. The fills read bits, width and
// texelCount; every texel index is checked against texelCount before a read.
struct RasterTexture {
    const uint32_t* bits = nullptr; // 0xAARRGGBB words, width per row, no gaps
    int32_t vShift = 16; // 16 - floor(log2(width))
    int32_t uLimit = 0; // (width - 1) << 16
    int32_t vLimit = 0; // (height - 1) << 16
    int32_t width = 0;
    uint32_t texelCount = 0; // width * height
    int32_t height = 0;
};

// The draw colour, each channel 0..255.
struct RasterDrawColor {
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

// Bits of the 7-bit index that picks a fill function.
enum RasterVariantBits : unsigned {
    RASTER_VARIANT_FILTER = 0x01,
    RASTER_VARIANT_MODULATE = 0x02,
    RASTER_VARIANT_VERTEX_COLORS = 0x04,
    RASTER_VARIANT_BLENDED = 0x08,
    RASTER_VARIANT_TEXTURED = 0x10,
    RASTER_VARIANT_FORMAT_MASK = 0x60,
    RASTER_VARIANT_ARGB = 0x00,
    RASTER_VARIANT_RGB = 0x20,
    RASTER_VARIANT_565 = 0x40,
    RASTER_VARIANT_555 = 0x60,
};

using RasterVariantIndex = unsigned;
constexpr int RASTER_VARIANT_COUNT = 128;

// Destination pixel layouts as callers name them. Any other code draws as
// RASTER_FORMAT_ARGB8888.
enum RasterFormatCode : int {
    RASTER_FORMAT_ARGB8888 = 0x8888,
    RASTER_FORMAT_RGB888 = 0x888,
    RASTER_FORMAT_RGB565 = 0x565,
    RASTER_FORMAT_RGB555 = 0x555,
};

// Draws one triangle: three records (left unchanged), the destination's pixel
// at row 0 column 0, its pitch in bytes, the texture and the draw colour.
using RasterFillFunction = void (*)(const RasterFixedVertex* vertices, void* bits, int pitch,
    const RasterTexture* texture, const RasterDrawColor* colour);

} // namespace Kolvi
