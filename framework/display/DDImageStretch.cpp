#include "framework/display/DDImage.h"
#include "framework/display/DDImage3D.h"
#include "framework/display/DDImagePixels.h"
#include "framework/display/DDImageSurfaceTarget.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/kernels/BlitKernels.h"
#include "platform/gfx/DDSurface.h"

#include <cmath>

// The stretched blits of a DDImage: Direct3D on the accelerated draw surface,
// a hardware stretch of an unmodulated surface image, the filtered stretch
// through a temporary memory image, or the software stretch onto the locked
// surface in its own format.

namespace Kolvi {

namespace {

bool MapStretch(const Rect& sourceRect, const Rect& clip, const Rect& destRect, bool mirror, int width,
    int height, RectD& srcPart, Rect& destClip)
{
    // The clip is held to the image first, so that nothing lands outside it.
    Rect inside = ClipToImage(clip, width, height);
    if (mirror)
        return ClipStretchRectsMirrored(sourceRect, inside, destRect, srcPart, destClip);
    return ClipStretchRects(sourceRect, inside, destRect, srcPart, destClip);
}

bool FitsRect(const RectD& r)
{
    auto fits = [](double v) { return std::isfinite(v) && v > -2147483648.0 && v < 2147483647.0; };
    return fits(r.mX) && fits(r.mY) && fits(r.mX + r.mWidth) && fits(r.mY + r.mHeight);
}

} // namespace

void DDImage::BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode, bool fastStretch)
{
    AnalyzeAlpha();
    if (Check3D()) {
        DDImage3D::Get().BltStretched(
            *this, source, destRect, sourceRect, clip, color, drawMode, fastStretch, false);
        return;
    }
    // An image without a display never has a surface: it draws in memory.
    if (mDDInterface == nullptr) {
        MemoryImage::BlitStretched(source, destRect, sourceRect, clip, color, drawMode, fastStretch);
        return;
    }
    RectD srcPart;
    Rect destClip;
    if (!MapStretch(sourceRect, clip, destRect, false, mWidth, mHeight, srcPart, destClip))
        return;

    if (!fastStretch) {
        // The filtered stretch: in memory when this image's own pixels carry
        // alpha or 3D is on; otherwise into a temporary image, which this
        // image then blits with the colour and the draw mode.
        if (mHasTrans || mHasAlpha || mDDInterface->mIs3D) {
            MemoryImage::BlitStretched(source, destRect, sourceRect, clip, color, drawMode, false);
            return;
        }
        // Rows straight onto the surface; a whole temporary image at the
        // scalar level, which the rows match, and for an image stretched
        // onto itself.
        auto* memorySource = dynamic_cast<MemoryImage*>(source);
        if (memorySource != nullptr && memorySource != this && GetPixelKernelLevel() != PIXELKERNEL_SCALAR) {
            SurfaceLock lock(*this);
            if (lock.Locked()) {
                SurfaceStretchFiltered(
                    LockedSurfaceTarget(*this), *mDDInterface, *memorySource, srcPart, destClip, color, drawMode);
            }
            DeleteAllNonSurfaceData();
            return;
        }
        MemoryImage temporary(mApp);
        temporary.Create(destClip.mWidth, destClip.mHeight);
        Rect whole(0, 0, destClip.mWidth, destClip.mHeight);
        temporary.StretchBlitFiltered(source, whole, srcPart, Color::White, DRAWMODE_NORMAL);
        Blit(&temporary, destClip.mX, destClip.mY, whole, color, drawMode);
        DeleteAllNonSurfaceData();
        return;
    }

    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    if (surfaceSource != nullptr)
        surfaceSource->AnalyzeAlpha();
    if (surfaceSource != nullptr && color == Color::White && drawMode == DRAWMODE_NORMAL
        && !surfaceSource->mHasAlpha && surfaceSource->GetSurface() != nullptr && GetSurface() != nullptr
        && FitsRect(srcPart)) {
        // The hardware stretch, letting go of a lock held on this image for
        // the blit and taking it again afterwards.
        DDRect dest { destClip.mX, destClip.mY, destClip.mX + destClip.mWidth,
            destClip.mY + destClip.mHeight };
        DDRect from { static_cast<int>(srcPart.mX), static_cast<int>(srcPart.mY),
            static_cast<int>(srcPart.mX + srcPart.mWidth), static_cast<int>(srcPart.mY + srcPart.mHeight) };
        uint32_t flags = BLIT_WAIT;
        if (surfaceSource->mHasTrans)
            flags |= BLIT_KEY_SRC;
        DDBltFx fx;
        fx.mSize = 100;
        bool relock = mLockCount > 0;
        if (relock)
            mSurface->Unlock(nullptr);
        mSurface->Blt(&dest, surfaceSource->mSurface, &from, flags, &fx);
        if (relock && !LockWhole())
            return;
        DeleteAllNonSurfaceData();
        return;
    }
    SurfaceBlitStretched(source, destRect, sourceRect, clip, color, drawMode, true, false);
}

void DDImage::BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
    const Rect& clip, const Color& color, int drawMode, bool fastStretch)
{
    AnalyzeAlpha();
    if (Check3D()) {
        DDImage3D::Get().BltStretched(
            *this, source, destRect, sourceRect, clip, color, drawMode, fastStretch, true);
        return;
    }
    // Without Direct3D every mirrored stretch samples the nearest pixel.
    SurfaceBlitStretched(source, destRect, sourceRect, clip, color, drawMode, true, true);
}

void DDImage::SurfaceBlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect,
    const Rect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    RectD srcPart;
    Rect destClip;
    if (!MapStretch(sourceRect, clip, destRect, mirror, mWidth, mHeight, srcPart, destClip))
        return;
    auto* memory = dynamic_cast<MemoryImage*>(source);
    if (memory == nullptr) {
        DeleteAllNonSurfaceData();
        return;
    }
    // An image that cannot have a surface (translucent pixels, or no display)
    // draws into its pixel copy rather than not at all; memory images have
    // no mirrored stretch.
    if (mDDInterface == nullptr || (!mVideoMemoryOnly && GetSurface() == nullptr)) {
        if (!mirror)
            MemoryImage::BlitStretched(source, destRect, sourceRect, clip, color, drawMode, fastStretch);
        return;
    }
    memory->AnalyzeAlpha();
    NativeSource native = NativeSourceOf(*memory, *mDDInterface, false);
    {
        SurfaceLock lock(*this);
        if (!lock.Locked())
            return;
        SurfaceStretch(LockedSurfaceTarget(*this), native, destClip, srcPart, color,
            drawMode != DRAWMODE_NORMAL, mirror);
    }
    DeleteAllNonSurfaceData();
}

} // namespace Kolvi
