/*
 * Draws matrix-transformed images and textured triangles into a locked surface. Both methods keep
 * the same order: fall back to MemoryImage without a surface, get a readable source, lock, turn
 * the channel masks into a raster format, clip, draw, unlock, then drop the pixel data held
 * outside the surface. The reported bits and pitch belong to the lock, so drawing must finish
 * before the unlock.
 */
#include "framework/display/DDImage.h"
#include "framework/display/DDImagePixels.h"
#include "framework/display/DDInterface.h"
#include "framework/geometry/Matrix3.h"
#include "framework/graphics/RasterBlits.h"
#include "framework/graphics/SourcePixels.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Matrix and triangle drawing on the locked surface through the software
// rasteriser.

namespace Kolvi {

namespace {

// The rasteriser's format of a locked surface; 0 for one it cannot draw.
int RasterFormatOf(const SurfacePixels& pixels)
{
    // Masks are not checked at 32 bits. At 16 bits they must match one of two layouts, which share
    // the blue mask and differ in six green bits (0x07E0) or five (0x03E0).
    if (pixels.mBitsPerPixel == 32)
        return 0x888;
    if (pixels.mBitsPerPixel != 16 || pixels.mBlueMask != 0x001F)
        return 0;
    if (pixels.mRedMask == 0xF800 && pixels.mGreenMask == 0x07E0)
        return 0x565;
    if (pixels.mRedMask == 0x7C00 && pixels.mGreenMask == 0x03E0)
        return 0x555;
    return 0;
}

// A source that is this very image is read from a copy.
MemoryImage* ReadableSource(Image* source, DDImage* self, std::unique_ptr<MemoryImage>& copy)
{
    auto* memory = dynamic_cast<MemoryImage*>(source);
    // Sampling the image while drawing on it would read back pixels already overwritten. The
    // caller owns the copy and must keep it until the draw ends.
    if (memory != nullptr && memory == self) {
        copy = std::make_unique<MemoryImage>(*self);
        return copy.get();
    }
    return memory;
}

} // namespace

void DDImage::SurfaceBlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
    const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter)
{
    // An image that cannot have a surface (translucent pixels) is drawn in
    // its pixel copy instead of not at all.
    if (GetSurface() == nullptr) {
        MemoryImage::BlitMatrix(source, x, y, matrix, clip, color, drawMode, sourceRect, linearFilter);
        return;
    }
    std::unique_ptr<MemoryImage> copy;
    MemoryImage* src = ReadableSource(source, this, copy);
    // A failed lock leaves nothing to unlock, and the data outside the surface is kept.
    if (!LockSurface())
        return;
    const SurfacePixels& pixels = mLockedSurfaceDesc;
    const int format = RasterFormatOf(pixels);
    if (format != 0) {
        // The smaller size wins: an image 640 wide on a surface reporting 512 is clipped at 512.
        const Rect inside
            = ClipToImage(clip, std::min(mWidth, pixels.mWidth), std::min(mHeight, pixels.mHeight));
        RasterBlitMatrix(src, x, y, matrix, inside, color, drawMode, sourceRect, linearFilter, pixels.mBits,
            pixels.mPitch, format);
    }
    UnlockSurface();
    DeleteAllNonSurfaceData();
}

void DDImage::SurfaceBlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count,
    const Rect& clip, const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter)
{
    if (GetSurface() == nullptr) {
        MemoryImage::BlitTriangles(
            texture, triangles, count, clip, color, drawMode, offsetX, offsetY, linearFilter);
        return;
    }
    std::unique_ptr<MemoryImage> copy;
    MemoryImage* tex = ReadableSource(texture, this, copy);
    if (!LockSurface())
        return;
    const SurfacePixels& pixels = mLockedSurfaceDesc;
    const int format = RasterFormatOf(pixels);
    if (format != 0) {
        const Rect inside
            = ClipToImage(clip, std::min(mWidth, pixels.mWidth), std::min(mHeight, pixels.mHeight));
        RasterBlitTriangles(tex, triangles, count, inside, color, drawMode, offsetX, offsetY, linearFilter,
            pixels.mBits, pixels.mPitch, format);
    }
    // This stands outside the format test, so the lock is released even when format is 0 and
    // nothing was drawn.
    UnlockSurface();
    DeleteAllNonSurfaceData();
}

} // namespace Kolvi
