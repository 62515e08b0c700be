/*
 * Chooses a drawing route for an image that may be backed by a display surface. Apart from
 * HardwareBlit, the methods ask Check3D and hand the work to DDImage3D when it agrees; otherwise
 * they draw on the surface in software, or fall back to MemoryImage or a simpler call. The
 * software routes onto the surface end in DeleteAllNonSurfaceData, because pixel data kept
 * elsewhere no longer matches. HardwareBlit does its own unlocking and relocking, so it can be
 * called while this image is locked.
 */
#include "framework/display/DDImage.h"
#include "framework/display/DDImage3D.h"
#include "framework/display/DDInterface.h"
#include "framework/geometry/Matrix3.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>

// Which way each drawing slot draws: Direct3D on the accelerated draw
// surface, a hardware blit between surfaces, software drawing on the locked
// surface, or the memory image's drawing on the pixel copy.

namespace Kolvi {

namespace {

// White is the tint that changes nothing, so only a white blit can go through HardwareBlit, which
// takes no colour.
bool IsWhite(const Color& color)
{
    return color == Color::White;
}

} // namespace

// There is no software fallback here: false tells the caller that nothing was drawn.
bool DDImage::FillPolygon(const Point* vertices, int count, const Rect& clip, const Color& color,
    int drawMode, int offsetX, int offsetY)
{
    if (Check3D()) {
        DDImage3D::Get().FillPolygon(*this, vertices, count, &clip, color, drawMode, offsetX, offsetY);
        return true;
    }
    return false;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (Check3D()) {
        DDImage3D::Get().FillRect(*this, rect, color, drawMode);
        return;
    }
    // The memory route returns early, so that DeleteAllNonSurfaceData does not throw away the
    // pixels it has just drawn.
    if (!SurfaceDrawingAllowed()) {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceFillRect(rect, color);
    else
        SurfaceFillRectAdditive(rect, color);
    DeleteAllNonSurfaceData();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (Check3D()) {
        DDImage3D::Get().DrawLine(*this, x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (!SurfaceDrawingAllowed()) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Level and upright lines become rectangles one pixel thick that include both end points. From
    // x1 = 10 to x2 = 4, left is 4, right is 10 and the width is 10 - 4 + 1 = 7. A line whose ends
    // coincide also lands here and fills one pixel. FillRect discards the outdated data itself.
    if (y1 == y2) {
        const int left = static_cast<int>(std::min(x1, x2));
        const int right = static_cast<int>(std::max(x1, x2));
        FillRect(Rect(left, static_cast<int>(y1), right - left + 1, static_cast<int>(y2 - y1 + 1)), color,
            drawMode);
        return;
    }
    if (x1 == x2) {
        const int top = static_cast<int>(std::min(y1, y2));
        const int bottom = static_cast<int>(std::max(y1, y2));
        FillRect(Rect(static_cast<int>(x1), top, static_cast<int>(x2 - x1 + 1), bottom - top + 1), color,
            drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceDrawLine(x1, y1, x2, y2, color);
    else
        SurfaceDrawLineAdditive(x1, y1, x2, y2, color);
    DeleteAllNonSurfaceData();
}

// Copies at the source's own size and does no clipping. Both images must already have a surface;
// none is made here.
void DDImage::HardwareBlit(DDImage* source, int x, int y, const Rect& sourceRect)
{
    if (mSurface == nullptr || source == nullptr || source->mSurface == nullptr)
        return;
    // The surface cannot take a blit while this image holds it locked.
    const bool relock = mLockCount > 0;
    if (relock)
        mSurface->Unlock(nullptr);
    // DDRect holds edges, not a size: x = 10 with a width of 32 gives a right edge of 42, one past
    // the last column drawn.
    DDRect dest { x, y, x + sourceRect.mWidth, y + sourceRect.mHeight };
    DDRect from { sourceRect.mX, sourceRect.mY, sourceRect.mX + sourceRect.mWidth,
        sourceRect.mY + sourceRect.mHeight };
    uint32_t flags = BLIT_WAIT;
    // With this flag, source pixels that match the colour key are left out, and the destination
    // shows through there.
    if (source->mHasTrans)
        flags |= BLIT_KEY_SRC;
    DDBltFx fx;
    mSurface->Blt(&dest, source->mSurface, &from, flags, &fx);
    // Whoever took the lock still counts on it, as mLockCount was not lowered for the blit.
    if (relock)
        LockWhole();
}

void DDImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    if (Check3D()) {
        auto* surfaceSource = dynamic_cast<DDImage*>(source);
        // The hardware blit can neither tint, add nor blend, so all of these conditions must hold;
        // anything else is drawn by DDImage3D.
        if (surfaceSource != nullptr && surfaceSource->mSurface != nullptr && drawMode == DRAWMODE_NORMAL
            && IsWhite(color) && !surfaceSource->mHasAlpha) {
            HardwareBlit(surfaceSource, x, y, sourceRect);
            return;
        }
        DDImage3D::Get().Blt(
            *this, source, static_cast<float>(x), static_cast<float>(y), sourceRect, color, drawMode, false);
        return;
    }
    // This must come before the test of mHasTrans and mHasAlpha below, which describe this image,
    // not the source.
    AnalyzeAlpha();
    // The two cursor area images are exempt from the 3D test below: if they have no transparency
    // or alpha, they are drawn on their surface even while the display is in 3D.
    const bool cursorArea = mDDInterface != nullptr
        && (this == mDDInterface->mOldCursorAreaImage || this == mDDInterface->mNewCursorAreaImage);
    const bool is3D = mDDInterface != nullptr && mDDInterface->mIs3D;
    if (mDDInterface == nullptr || mHasTrans || mHasAlpha || (is3D && !cursorArea)) {
        MemoryImage::Blit(source, x, y, sourceRect, color, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlit(source, x, y, sourceRect, color);
    else
        SurfaceBlitAdditive(source, x, y, sourceRect, color);
    DeleteAllNonSurfaceData();
}

void DDImage::BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode)
{
    // An angle of zero makes this an unturned blit that still takes the fractional position.
    if (!Check3D()) {
        BlitRotated(source, x, y, sourceRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    const RectD drawn(x, y, sourceRect.mWidth, sourceRect.mHeight);
    const RectD cut = drawn.Intersection(RectD(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    // An uncut image needs no clip. With x = 10.5, a width of 32 and a clip ending at 40, the
    // image would end at 42.5, so cut is 29.5 wide and BltF draws it clipped. An empty cut draws
    // nothing.
    if (cut == drawn)
        DDImage3D::Get().Blt(*this, source, x, y, sourceRect, color, drawMode, true);
    else if (cut.mWidth > 0 && cut.mHeight > 0)
        DDImage3D::Get().BltF(*this, source, x, y, sourceRect, clip, color, drawMode);
}

void DDImage::BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
    const Color& color, int drawMode, const Rect& sourceRect, bool linearFilter)
{
    if (Check3D()) {
        DDImage3D::Get().BltTransformed(
            *this, source, &clip, color, drawMode, sourceRect, matrix, linearFilter, x, y, true);
        return;
    }
    // SurfaceBlitMatrix has its own memory fallback and drops outdated data itself, so nothing
    // follows the call.
    SurfaceBlitMatrix(source, x, y, matrix, clip, color, drawMode, sourceRect, linearFilter);
}

void DDImage::BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
    const Color& color, int drawMode, float offsetX, float offsetY, bool linearFilter)
{
    if (Check3D()) {
        DDImage3D::Get().DrawTrianglesTex(
            *this, triangles, count, color, drawMode, texture, offsetX, offsetY, linearFilter);
        return;
    }
    SurfaceBlitTriangles(texture, triangles, count, clip, color, drawMode, offsetX, offsetY, linearFilter);
}

void DDImage::BlitTwoTextures(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
    int drawMode, Image* secondTexture, float u1, float v1, float u2, float v2, int blend)
{
    // Without 3D only the first texture is drawn; the second one, its coordinates and the blend
    // value are ignored.
    if (!Check3D()) {
        Blit(source, x, y, sourceRect, color, drawMode);
        return;
    }
    AnalyzeAlpha();
    DDImage3D::Get().BltTwoTextures(*this, source, static_cast<float>(x), static_cast<float>(y), sourceRect,
        color, drawMode, false, secondTexture, u1, v1, u2, v2, blend);
}

void DDImage::BlitMirrored(
    Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    AnalyzeAlpha();
    if (Check3D()) {
        DDImage3D::Get().BltMirror(
            *this, source, static_cast<float>(x), static_cast<float>(y), sourceRect, color, drawMode, false);
        return;
    }
    // Unlike in Blit, additive is tested by name, so a third mode draws nothing on this path.
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlitMirrored(source, x, y, sourceRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitMirroredAdditive(source, x, y, sourceRect, color);
    DeleteAllNonSurfaceData();
}

} // namespace Kolvi
