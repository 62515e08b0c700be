#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Primitives.h"
#include "framework/geometry/Rect.h"
#include "framework/raster/RasterTypes.h"

namespace Kolvi {

// What the rasteriser reads of a texture: its 0xAARRGGBB words (width per
// row, no gaps; null when the image's pixels cannot be read) and whether some
// pixel is not opaque, which makes every fill blend.
struct RasterTextureView {
    const uint32_t* mBits = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
};

// Positions are 16.16 fixed point, so the clip box is kept inside
// -RASTER_COORD_LIMIT..RASTER_COORD_LIMIT pixels, where every difference of
// two positions still fits in 32 bits.
constexpr int RASTER_COORD_LIMIT = 16383;

// Draws the strip (p0, p1, p2), (p1, p3, p2), (p2, p3, p4), ... into the pixels
// at `bits` (rows `pitch` bytes apart, laid out as `formatCode` says), each
// triangle clipped to the inclusive box clip.x .. clip.x + clip.width - 1,
// clip.y .. clip.y + clip.height - 1. u and v run 0..1 across the texture; the
// pixels are modulated by `colour` unless it is Color::White, and by the
// vertex colours when `vertexColours` is set. A null texture draws
// untextured; a texture without pixels draws nothing. `drawMode` is not read.
// InitRasterFillTable must have run.
void RasterizeTriangles(const TriVertex* vertices, int count, const RasterTextureView* texture,
    const Color& colour, int drawMode, const Rect& clip, void* bits, int pitch, int formatCode, bool filter,
    bool vertexColours);

// The same for callers that pass the colour and the clip rectangle by
// address; a null colour counts as white, a null clip draws nothing. Always
// returns 0.
int RasterizeTriangles(const TriVertex* vertices, int count, const RasterTextureView* texture,
    const Color* colour, int drawMode, const Rect* clip, void* bits, int pitch, int formatCode, bool filter,
    bool vertexColours);

// The texture record of one drawn triangle.
RasterTexture MakeRasterTexture(const uint32_t* bits, int width, int height);

// The draw colour record; channels outside 0..255 are brought into range.
RasterDrawColor MakeRasterDrawColor(const Color& colour);

// The fixed-point record of a clipped vertex.
RasterFixedVertex MakeRasterFixedVertex(
    const TriVertex& vertex, bool textured, int textureWidth, int textureHeight, bool vertexColours);

} // namespace Kolvi
