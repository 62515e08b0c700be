/*
 * Picks a fill function from a triangle's features and destination format, then calls it. Features
 * and format become one index into a shared table, so the choice is made once per triangle, not
 * per pixel. The table must be filled before drawing; until then every lookup finds null and the
 * draw does nothing.
 */
#include "framework/raster/RasterFillTable.h"

#include "framework/raster/RasterFormatEntries.h"

namespace Kolvi {

RasterFillFunction gRasterFillTable[RASTER_VARIANT_COUNT] = {};

void RasterFillNone(const RasterFixedVertex*, void*, int, const RasterTexture*, const RasterDrawColor*) { }

void InitRasterFillTable()
{
    // The format constant is both the block's offset here and the format bits of its 32 fills, so
    // index and fill agree only while feature flags stay within 0..31.
    RasterScan::InitArgbEntries(gRasterFillTable + RASTER_VARIANT_ARGB, &RasterFillNone);
    RasterScan::InitRgbEntries(gRasterFillTable + RASTER_VARIANT_RGB, &RasterFillNone);
    RasterScan::Init565Entries(gRasterFillTable + RASTER_VARIANT_565, &RasterFillNone);
    RasterScan::Init555Entries(gRasterFillTable + RASTER_VARIANT_555, &RasterFillNone);
}

RasterVariantIndex GetRasterVariantIndex(
    bool textured, bool blended, bool vertexColours, bool modulate, int formatCode, bool filter)
{
    RasterVariantIndex index = 0;
    if (textured)
        index |= RASTER_VARIANT_TEXTURED;
    if (blended)
        index |= RASTER_VARIANT_BLENDED;
    if (vertexColours)
        index |= RASTER_VARIANT_VERTEX_COLORS;
    if (modulate)
        index |= RASTER_VARIANT_MODULATE;
    if (filter)
        index |= RASTER_VARIANT_FILTER;
    switch (formatCode) {
    case RASTER_FORMAT_RGB888:
        index |= RASTER_VARIANT_RGB;
        break;
    case RASTER_FORMAT_RGB565:
        index |= RASTER_VARIANT_565;
        break;
    case RASTER_FORMAT_RGB555:
        index |= RASTER_VARIANT_555;
        break;
    // Other codes add no format bits, leaving the feature flags alone as the index.
    default:
        break;
    }
    return index;
}

void DrawRasterTriangle(bool textured, bool blended, bool vertexColours, bool modulate,
    const RasterFixedVertex* vertices, void* bits, int pitch, const RasterTexture* texture,
    const RasterDrawColor* colour, int formatCode, bool filter)
{
    RasterFillFunction fill = gRasterFillTable[GetRasterVariantIndex(
        textured, blended, vertexColours, modulate, formatCode, filter)];
    if (fill)
        fill(vertices, bits, pitch, texture, colour);
}

} // namespace Kolvi
