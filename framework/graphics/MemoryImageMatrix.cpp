/*
 * Hands transformed rectangles and triangle lists to the software triangle rasteriser. The two
 * MemoryImage methods fetch the destination pixels, copy the source if it is the destination
 * itself, clip to the image and call the free functions, which work on any pixel buffer given as
 * address, pitch and format code. Those prepare vertices and a texture view, and the methods
 * finish with BitsChanged.
 */
#include "framework/geometry/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/RasterBlits.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/raster/RasterFillTable.h"

#include <mutex>

namespace Kolvi {

namespace {

constexpr int RASTER_FORMAT_RGB = 0x888;
constexpr int RASTER_FORMAT_ARGB = 0x8888;

// The program sets the rasteriser's table up at start; images drawn without
// an application (tools, tests) make sure of it here. Filling it again
// writes the same entries.
void EnsureRasterTable()
{
    // The flag lets concurrent first draws fill the table once, with the others waiting until it
    // is ready.
    static std::once_flag once;
    std::call_once(once, InitRasterFillTable);
}

} // namespace

RasterTextureView RasterTextureOf(MemoryImage& image)
{
    // The alpha flags read below are only current after this scan, so it has to come first. The
    // view refers to the image's own pixels, so the image must outlive it.
    image.AnalyzeAlpha();
    RasterTextureView view;
    view.mHasAlpha = image.HasTranslucentPixels() || image.HasTransparentPixels();
    view.mBits = image.GetBits();
    view.mWidth = image.GetWidth();
    view.mHeight = image.GetHeight();
    return view;
}

int MemoryImage::GetRasterFormat() const
{
    return mForcedAlphaFlags && !mHasAlpha && !mHasTrans ? RASTER_FORMAT_RGB : RASTER_FORMAT_ARGB;
}

void RasterBlitMatrix(MemoryImage* src, float x, float y, const Matrix3& matrix, const Rect& inside,
    const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter, void* bits, int pitch,
    int formatCode)
{
    // A part reaching past the source is drawn as its corners say: the
    // rasteriser reads texels outside the source as 0.
    if (!src || src->mWidth <= 0 || src->mHeight <= 0)
        return;
    const float partX = static_cast<float>(sourceRect.mX);
    const float partY = static_cast<float>(sourceRect.mY);
    const float partWidth = static_cast<float>(sourceRect.mWidth);
    const float partHeight = static_cast<float>(sourceRect.mHeight);
    // The corners are laid out around the origin, so the matrix turns and scales the part about
    // its centre, and (x, y) is where that centre lands.
    float hw = partWidth * 0.5f;
    float hh = partHeight * 0.5f;
    float tw = static_cast<float>(src->mWidth);
    float th = static_cast<float>(src->mHeight);
    // Texture coordinates are fractions of the whole source, not of the part: a part 16 wide at x
    // 32 of a 64-wide image runs from 0.5 to 0.75. The size check above keeps these divisions from
    // meeting zero.
    float uL = partX / tw;
    float uR = (partX + partWidth) / tw;
    float vT = partY / th;
    float vB = (partY + partHeight) / th;
    TriVertex corners[4] = { { -hw, -hh, uL, vT, 0xFFFFFFFF }, { hw, -hh, uR, vT, 0xFFFFFFFF },
        { -hw, hh, uL, vB, 0xFFFFFFFF }, { hw, hh, uR, vB, 0xFFFFFFFF } };
    for (TriVertex& corner : corners) {
        // The third component of 1 lets a translation held in the matrix take effect; the result's
        // z is dropped, so there is no perspective.
        Vector3 moved = matrix.TransformVector(Vector3(corner.x, corner.y, 1));
        // The half pixel is taken off after the transform, so it does not scale or turn with the
        // matrix. Under the identity, a part 16 wide drawn at x 100 spans 91.5 to 107.5.
        corner.x = moved.x + x - 0.5f;
        corner.y = moved.y + y - 0.5f;
    }
    EnsureRasterTable();
    const RasterTextureView texture = RasterTextureOf(*src);
    RasterizeTriangles(
        corners, 4, &texture, color, drawMode, inside, bits, pitch, formatCode, linearFilter, false);
}

void RasterBlitTriangles(MemoryImage* tex, const TriVertex (*triangles)[3], int count, const Rect& inside,
    const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter, void* bits, int pitch,
    int formatCode)
{
    if (!triangles || count <= 0)
        return;
    EnsureRasterTable();
    // Built once for the whole list, so the alpha scan is not asked for again with every triangle.
    RasterTextureView view;
    if (tex)
        view = RasterTextureOf(*tex);
    const RasterTextureView* texture = tex ? &view : nullptr;
    for (int i = 0; i < count; ++i) {
        TriVertex moved[3];
        bool vertexColours = false;
        for (int k = 0; k < 3; ++k) {
            moved[k] = triangles[i][k];
            moved[k].x += offsetX;
            moved[k].y += offsetY;
            // Decided per triangle: one vertex with a nonzero colour switches vertex colours on
            // for all three, while three zeros mean the triangle has none of its own.
            vertexColours = vertexColours || moved[k].color != 0;
        }
        RasterizeTriangles(
            moved, 3, texture, color, drawMode, inside, bits, pitch, formatCode, linearFilter, vertexColours);
    }
}

void MemoryImage::BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
    const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter)
{
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    std::unique_ptr<MemoryImage> selfCopy;
    // The rasteriser would otherwise read texels it has just overwritten. The copy is held by this
    // function, so it lives until the draw is done.
    if (src == this) {
        selfCopy = std::make_unique<MemoryImage>(*this);
        src = selfCopy.get();
    }
    // A source that is not a memory image arrives as null and draws nothing. The pitch is in
    // bytes, four per pixel: 400 for a width of 100.
    RasterBlitMatrix(src, x, y, matrix, ClipToImage(clip, mWidth, mHeight), color, drawMode, sourceRect,
        linearFilter, bits, mWidth * 4, GetRasterFormat());
    BitsChanged();
}

void MemoryImage::BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
    const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter)
{
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    // Anything but a memory image draws the triangles untextured.
    MemoryImage* tex = dynamic_cast<MemoryImage*>(texture);
    std::unique_ptr<MemoryImage> selfCopy;
    // An empty list draws nothing, so it is not worth a copy.
    if (tex == this && count > 0) {
        selfCopy = std::make_unique<MemoryImage>(*this);
        tex = selfCopy.get();
    }
    RasterBlitTriangles(tex, triangles, count, ClipToImage(clip, mWidth, mHeight), color, drawMode, offsetX,
        offsetY, linearFilter, bits, mWidth * 4, GetRasterFormat());
    BitsChanged();
}

} // namespace Kolvi
