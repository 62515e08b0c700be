#include "framework/display/DDImage.h"
#include "framework/display/DDImage3D.h"
#include "framework/display/DDImagePixels.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/ImageHost.h"
#include "platform/gfx/DDSurface.h"

// System text lands on the surface: a lock the image holds is let go for the
// duration (the text renderer takes its own) and taken again afterwards.

namespace Kolvi {

bool DDImage::BeginSystemText(SurfacePixels& pixels)
{
    if (mTextOpen || mDDInterface == nullptr)
        return false;
    DDSurface* surface = GetSurface();
    if (surface == nullptr)
        return false;
    mTextRelock = mLockCount > 0;
    if (mTextRelock)
        surface->Unlock(nullptr);
    // Text on the screen lands after the 3D primitives already submitted.
    if (this == mDDInterface->mScreenImage && mApp->IsHardware3DOn())
        DDImage3D::Get().Flush(*this);
    DDSurfaceDesc desc;
    if (GfxFailed(surface->Lock(nullptr, desc, SURFACE_LOCK_WAIT))) {
        if (mTextRelock)
            LockWhole();
        mTextRelock = false;
        return false;
    }
    pixels = PixelsOf(desc);
    mTextOpen = true;
    return true;
}

void DDImage::EndSystemText()
{
    if (!mTextOpen)
        return;
    mTextOpen = false;
    if (mSurface != nullptr)
        mSurface->Unlock(nullptr);
    DeleteAllNonSurfaceData();
    if (mTextRelock)
        LockWhole();
    mTextRelock = false;
}

} // namespace Kolvi
