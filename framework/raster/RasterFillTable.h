#pragma once

#include "framework/raster/RasterTypes.h"

namespace Kolvi {

// The fill for every variant index; all empty until InitRasterFillTable.
extern RasterFillFunction gRasterFillTable[RASTER_VARIANT_COUNT];

// Fills all 128 entries (73 distinct functions). Call once before anything
// is drawn; a second call writes the same table.
void InitRasterFillTable();

// The entry for triangles with neither a texture nor vertex colours.
void RasterFillNone(const RasterFixedVertex* vertices, void* bits, int pitch, const RasterTexture* texture,
    const RasterDrawColor* colour);

// The variant index of a triangle with these features into this format.
RasterVariantIndex GetRasterVariantIndex(
    bool textured, bool blended, bool vertexColours, bool modulate, int formatCode, bool filter);

// Draws one triangle of three records through the table entry of its
// variant; nothing when the entry is empty.
void DrawRasterTriangle(bool textured, bool blended, bool vertexColours, bool modulate,
    const RasterFixedVertex* vertices, void* bits, int pitch, const RasterTexture* texture,
    const RasterDrawColor* colour, int formatCode, bool filter);

} // namespace Kolvi
