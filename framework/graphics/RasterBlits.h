#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Primitives.h"
#include "framework/geometry/Rect.h"
#include "framework/raster/Rasterizer.h"

namespace Kolvi {

class Matrix3;
class MemoryImage;

// The transformed drawing that goes through the software rasteriser, into
// any pixels: `bits` with rows `pitch` bytes apart in the rasteriser's format
// `formatCode`, clipped to `inside`, which must lie within those pixels.

// The image as the rasteriser reads a texture: its alpha analysed, then its
// 32-bit pixels fetched (null when they cannot be read).
RasterTextureView RasterTextureOf(MemoryImage& image);

// sourceRect of src, centred on (x, y) and transformed by matrix. Nothing for
// a null source or a source rectangle outside it.
void RasterBlitMatrix(MemoryImage* src, float x, float y, const Matrix3& matrix, const Rect& inside,
    const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter, void* bits, int pitch,
    int formatCode);

// Each triangle moved by the offset; a null texture draws them untextured.
void RasterBlitTriangles(MemoryImage* tex, const TriVertex (*triangles)[3], int count, const Rect& inside,
    const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter, void* bits, int pitch,
    int formatCode);

} // namespace Kolvi
