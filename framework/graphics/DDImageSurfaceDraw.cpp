/*
 * Draws fills, lines, blits, stretches, rotations and textured geometry onto an image kept on a
 * DirectDraw surface. Two software routes exist: simple shapes and blits go through
 * DrawThroughScratch, which moves coordinates so that the scratch image's origin is the touched
 * box's corner, while matrix blits and triangles are rasterised straight into the locked bits.
 * Both routes get the surface first, then lock it, then read mLockedSurfaceDesc, and unlock once
 * at the end. A failed lock ends the call with nothing drawn and no unlock owed. Mirrored draws
 * first build a reversed copy of the source and then proceed as ordinary blits.
 */
#include "framework/display/DDInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDImagePixels.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/RasterBlits.h"
#include "framework/graphics/SourcePixels.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Software drawing on the locked surface. The area an operation touches is
// read into a scratch memory image, drawn there by the memory image's own
// drawing and written back in the surface's format; the hardware blit between
// two surfaces needs no lock.

namespace Kolvi {

namespace {

// The bounding box of a line with one spare pixel beyond its rounded ends on each side, so edge
// pixels of the line fall inside the scratch area. For x from 2.5 to 7.2, left is 2 - 1 = 1 and
// right is 8 + 2 = 10, exclusive, giving columns 1 to 9. The ends may come in either order.
Rect LineArea(double x1, double y1, double x2, double y2)
{
    const int left = static_cast<int>(std::floor(std::min(x1, x2))) - 1;
    const int top = static_cast<int>(std::floor(std::min(y1, y2))) - 1;
    const int right = static_cast<int>(std::ceil(std::max(x1, x2))) + 2;
    const int bottom = static_cast<int>(std::ceil(std::max(y1, y2))) + 2;
    return Rect(left, top, right - left, bottom - top);
}

// A source rectangle's pixels with the columns of each row reversed.
MemoryImage* MirroredCopy(Image* source, const Rect& sourceRect)
{
    auto* memory = dynamic_cast<MemoryImage*>(source);
    // Null means there is nothing to draw, and the callers then return before any surface is
    // locked.
    if (memory == nullptr || sourceRect.mWidth <= 0 || sourceRect.mHeight <= 0)
        return nullptr;
    // The loop below reads the bits with no further checks, so a rectangle reaching outside the
    // source is refused whole, not cut to fit.
    if (sourceRect.mX < 0 || sourceRect.mY < 0 || sourceRect.mX + sourceRect.mWidth > memory->mWidth
        || sourceRect.mY + sourceRect.mHeight > memory->mHeight)
        return nullptr;
    const uint32_t* bits = memory->GetBits();
    if (bits == nullptr)
        return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(sourceRect.mWidth) * sourceRect.mHeight);
    for (int y = 0; y < sourceRect.mHeight; ++y) {
        const uint32_t* row = bits + static_cast<size_t>(sourceRect.mY + y) * memory->mWidth + sourceRect.mX;
        uint32_t* out = pixels.data() + static_cast<size_t>(y) * sourceRect.mWidth;
        // With a width of 4, column 0 lands in 3 and column 3 in 0; the row order stays.
        for (int x = 0; x < sourceRect.mWidth; ++x)
            out[sourceRect.mWidth - 1 - x] = row[x];
    }
    auto* copy = new MemoryImage();
    copy->SetBits(pixels.data(), sourceRect.mWidth, sourceRect.mHeight);
    // The caller owns the copy; the callers here hold it in a unique_ptr.
    return copy;
}

} // namespace

// Calls draw(scratch, ox, oy), where ox, oy is the image position of the scratch's top left pixel;
// draw must subtract it from its coordinates. For an area at (-3, 5) sized 10 x 4 on a 100 x 100
// image, the box is (0, 5, 7, 4), so a shape at x = -3 stays at -3 in the scratch and keeps its
// proper place. The callback runs before this returns, which is why the callers may capture by
// reference.
template <typename Draw> void DDImage::DrawThroughScratch(const Rect& area, Draw&& draw)
{
    if (mVideoMemoryOnly || mDDInterface == nullptr)
        return;
    if (GetSurface() == nullptr || !LockSurface())
        return;
    const SurfacePixels pixels = mLockedSurfaceDesc;
    // Cut to the smaller of the image and the locked surface, so that no load or store below goes
    // outside either.
    const Rect box
        = area.Intersection(Rect(0, 0, std::min(mWidth, pixels.mWidth), std::min(mHeight, pixels.mHeight)));
    // An empty box or another pixel depth skips the drawing but still reaches the unlock below.
    if (box.mWidth > 0 && box.mHeight > 0 && (pixels.mBitsPerPixel == 16 || pixels.mBitsPerPixel == 32)) {
        const NativeDisplay& display = *mDDInterface;
        std::vector<uint32_t> copy(static_cast<size_t>(box.mWidth) * box.mHeight);
        for (int y = 0; y < box.mHeight; ++y) {
            for (int x = 0; x < box.mWidth; ++x) {
                copy[static_cast<size_t>(y) * box.mWidth + x]
                    = ConvertFromSurface(LoadSurfacePixel(pixels, box.mX + x, box.mY + y), display);
            }
        }
        MemoryImage scratch;
        scratch.SetBits(copy.data(), box.mWidth, box.mHeight);
        draw(scratch, box.mX, box.mY);
        // Asked for after draw has run, so that the finished pixels are read.
        const uint32_t* drawn = scratch.GetBits();
        for (int y = 0; y < box.mHeight; ++y) {
            for (int x = 0; x < box.mWidth; ++x) {
                // Every pixel of the box goes back, including those draw left alone, so the cost
                // follows the area and not the shape.
                StoreSurfacePixel(pixels, box.mX + x, box.mY + y,
                    ConvertToSurface(drawn[static_cast<size_t>(y) * box.mWidth + x], pixels, display));
            }
        }
    }
    UnlockSurface();
}

void DDImage::SurfaceFillRect(const Rect& rect, const Color& color)
{
    DrawThroughScratch(rect, [&](MemoryImage& scratch, int ox, int oy) {
        scratch.FillRect(Rect(rect.mX - ox, rect.mY - oy, rect.mWidth, rect.mHeight), color, DRAWMODE_NORMAL);
    });
}

void DDImage::SurfaceFillRectAdditive(const Rect& rect, const Color& color)
{
    DrawThroughScratch(rect, [&](MemoryImage& scratch, int ox, int oy) {
        scratch.FillRect(
            Rect(rect.mX - ox, rect.mY - oy, rect.mWidth, rect.mHeight), color, DRAWMODE_ADDITIVE);
    });
}

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    // Shifting the ends by whole pixels keeps their fractions: 2.5 with ox = 1 becomes 1.5.
    DrawThroughScratch(LineArea(x1, y1, x2, y2), [&](MemoryImage& scratch, int ox, int oy) {
        scratch.DrawLine(x1 - ox, y1 - oy, x2 - ox, y2 - oy, color, DRAWMODE_NORMAL);
    });
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    DrawThroughScratch(LineArea(x1, y1, x2, y2), [&](MemoryImage& scratch, int ox, int oy) {
        scratch.DrawLine(x1 - ox, y1 - oy, x2 - ox, y2 - oy, color, DRAWMODE_ADDITIVE);
    });
}

void DDImage::SurfaceBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    auto* memory = dynamic_cast<MemoryImage*>(source);
    if (memory == nullptr)
        return;
    // Must come before mHasAlpha is read below.
    memory->AnalyzeAlpha();
    // An unmodulated source kept on a surface of its own goes over in one
    // hardware blit (its colour key leaves out its transparent pixels).
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    // The one pairing of memory kinds kept off this path is a source in video memory going to a
    // destination outside it.
    if (!memory->mHasAlpha && color == Color::White && surfaceSource != nullptr
        && surfaceSource->mSurface != nullptr && (mVideoMemory || !surfaceSource->mVideoMemory)) {
        // Without a surface here nothing is drawn; the scratch route needs one as well, so there
        // is no falling through to it.
        if (GetSurface() != nullptr)
            HardwareBlit(surfaceSource, x, y, sourceRect);
        return;
    }
    DrawThroughScratch(
        Rect(x, y, sourceRect.mWidth, sourceRect.mHeight), [&](MemoryImage& scratch, int ox, int oy) {
            scratch.Blit(source, x - ox, y - oy, sourceRect, color, DRAWMODE_NORMAL);
        });
}

void DDImage::SurfaceBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    if (dynamic_cast<MemoryImage*>(source) == nullptr)
        return;
    DrawThroughScratch(
        Rect(x, y, sourceRect.mWidth, sourceRect.mHeight), [&](MemoryImage& scratch, int ox, int oy) {
            scratch.Blit(source, x - ox, y - oy, sourceRect, color, DRAWMODE_ADDITIVE);
        });
}

void DDImage::SurfaceBlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    // The copy holds just the source rectangle, so the blit below reads it from (0, 0) and not
    // from sourceRect's corner.
    std::unique_ptr<MemoryImage> mirrored(MirroredCopy(source, sourceRect));
    if (!mirrored)
        return;
    DrawThroughScratch(
        Rect(x, y, sourceRect.mWidth, sourceRect.mHeight), [&](MemoryImage& scratch, int ox, int oy) {
            scratch.Blit(mirrored.get(), x - ox, y - oy, Rect(0, 0, sourceRect.mWidth, sourceRect.mHeight),
                color, DRAWMODE_NORMAL);
        });
}

void DDImage::SurfaceBlitMirroredAdditive(
    Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    std::unique_ptr<MemoryImage> mirrored(MirroredCopy(source, sourceRect));
    if (!mirrored)
        return;
    DrawThroughScratch(
        Rect(x, y, sourceRect.mWidth, sourceRect.mHeight), [&](MemoryImage& scratch, int ox, int oy) {
            scratch.Blit(mirrored.get(), x - ox, y - oy, Rect(0, 0, sourceRect.mWidth, sourceRect.mHeight),
                color, DRAWMODE_ADDITIVE);
        });
}

void DDImage::SurfaceBlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect,
    const Rect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    // Owns what from points to when mirroring, so it has to live until DrawThroughScratch returns.
    std::unique_ptr<MemoryImage> mirrored;
    Image* from = source;
    Rect fromRect = sourceRect;
    if (mirror) {
        mirrored.reset(MirroredCopy(source, sourceRect));
        if (!mirrored)
            return;
        from = mirrored.get();
        fromRect = Rect(0, 0, sourceRect.mWidth, sourceRect.mHeight);
    }
    // Only the visible part is read and written, but the full destination rectangle is passed on
    // so that the scale holds. With destRect (10, 0, 200, 50) and clip (60, 0, 40, 50), the
    // scratch is 40 x 50 and dest becomes (-50, 0, 200, 50).
    DrawThroughScratch(clip.Intersection(destRect), [&](MemoryImage& scratch, int ox, int oy) {
        const Rect dest(destRect.mX - ox, destRect.mY - oy, destRect.mWidth, destRect.mHeight);
        const Rect cut(clip.mX - ox, clip.mY - oy, clip.mWidth, clip.mHeight);
        scratch.BlitStretched(from, dest, fromRect,
            cut.Intersection(Rect(0, 0, scratch.mWidth, scratch.mHeight)), color, drawMode, fastStretch);
    });
}

void DDImage::SurfaceBlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    // The whole clip is taken as the area, since the bounds of the turned picture are not worked
    // out; a tight clip saves copying.
    DrawThroughScratch(clip, [&](MemoryImage& scratch, int ox, int oy) {
        const Rect cut = Rect(clip.mX - ox, clip.mY - oy, clip.mWidth, clip.mHeight)
                             .Intersection(Rect(0, 0, scratch.mWidth, scratch.mHeight));
        // Only the position moves with the scratch's origin; the angle and centre are passed
        // unchanged.
        scratch.BlitRotated(source, x - static_cast<float>(ox), y - static_cast<float>(oy), sourceRect, cut,
            color, drawMode, angle, centerX, centerY);
    });
}

namespace {

// The rasteriser's format of a locked surface; 0 for one it cannot draw.
int RasterFormatOf(const SurfacePixels& pixels)
{
    // The masks are not looked at for 32-bit surfaces.
    if (pixels.mBitsPerPixel == 32)
        return 0x888;
    // Both 16-bit layouts accepted below keep blue in the lowest five bits, so this test serves
    // the two of them.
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
    // The rasteriser writes the surface while it reads the source, so drawing an image onto itself
    // could otherwise pick up pixels already drawn. The caller's copy owns the duplicate and must
    // outlive the returned pointer.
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
    // Declared outside the locked stretch because src may point into it until the raster call is
    // done.
    std::unique_ptr<MemoryImage> copy;
    MemoryImage* src = ReadableSource(source, this, copy);
    if (!LockSurface())
        return;
    const SurfacePixels& pixels = mLockedSurfaceDesc;
    const int format = RasterFormatOf(pixels);
    if (format != 0) {
        // The rasteriser gets a bare pointer and pitch, so the clip is held here to what both the
        // image and the surface contain.
        const Rect inside
            = ClipToImage(clip, std::min(mWidth, pixels.mWidth), std::min(mHeight, pixels.mHeight));
        RasterBlitMatrix(src, x, y, matrix, inside, color, drawMode, sourceRect, linearFilter, pixels.mBits,
            pixels.mPitch, format);
    }
    UnlockSurface();
    // The new pixels were written to the surface alone, so this follows the unlock; it also runs
    // when the format was 0 and nothing was drawn.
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
    // Null when the texture is not a memory image, and handed to the rasteriser as it is.
    MemoryImage* tex = ReadableSource(texture, this, copy);
    if (!LockSurface())
        return;
    const SurfacePixels& pixels = mLockedSurfaceDesc;
    const int format = RasterFormatOf(pixels);
    if (format != 0) {
        const Rect inside
            = ClipToImage(clip, std::min(mWidth, pixels.mWidth), std::min(mHeight, pixels.mHeight));
        // The clip is in this image's coordinates, and nothing is shifted as on the scratch route,
        // because mBits is the surface's own memory.
        RasterBlitTriangles(tex, triangles, count, inside, color, drawMode, offsetX, offsetY, linearFilter,
            pixels.mBits, pixels.mPitch, format);
    }
    UnlockSurface();
    DeleteAllNonSurfaceData();
}

} // namespace Kolvi
