#include "framework/display/DDImage.h"
#include "framework/display/DDImage3D.h"
#include "framework/display/DDImageSurfaceTarget.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceDraw.h"

#include <cmath>

// The rotated blit of a DDImage: Direct3D on the accelerated draw surface,
// the memory image's rotated blit when this image's pixels carry alpha or 3D
// is on, otherwise the bilinear loops onto the locked surface.

namespace Kolvi {

void DDImage::BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    if (mVideoMemoryOnly)
        return;
    AnalyzeAlpha();
    if (Check3D()) {
        DDImage3D::Get().BltRotated(
            *this, source, x, y, clip, color, drawMode, angle, centerX, centerY, sourceRect);
        return;
    }
    // An image without a display never has a surface: it draws in memory.
    if (mDDInterface == nullptr || mHasTrans || mHasAlpha || mDDInterface->mIs3D) {
        MemoryImage::BlitRotated(source, x, y, sourceRect, clip, color, drawMode, angle, centerX, centerY);
        return;
    }
    SurfaceBlitRotated(source, x, y, sourceRect, clip, color, drawMode, angle, centerX, centerY);
}

void DDImage::SurfaceBlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    RectD bounds;
    Rect inside = ClipToImage(clip, mWidth, mHeight);
    if (!std::isfinite(angle)
        || !ComputeRotatedBounds(x, y, sourceRect, inside, angle, bounds, centerX, centerY))
        return;
    auto* memory = dynamic_cast<MemoryImage*>(source);
    if (memory == nullptr) {
        DeleteAllNonSurfaceData();
        return;
    }
    memory->AnalyzeAlpha();
    {
        SurfaceLock lock(*this);
        if (!lock.Locked())
            return;
        // The taps come from the source's 32-bit pixels, or its palette.
        SourcePixels pixels = SourcePixels::Of(*memory);
        Kolvi::SurfaceBlitRotated(LockedSurfaceTarget(*this), pixels, x, y, sourceRect, inside, color,
            drawMode, angle, centerX, centerY);
    }
    DeleteAllNonSurfaceData();
}

} // namespace Kolvi
