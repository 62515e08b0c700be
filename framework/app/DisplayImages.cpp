#include "framework/app/KolviAppBase.h"

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"

// Images of the display: new ones, and the copy of the frame drawn so far.

namespace Kolvi {

DDInterface* KolviAppBase::GetDDDisplay() const
{
    return dynamic_cast<DDInterface*>(mDDInterface);
}

DDImage* KolviAppBase::NewDisplayImage()
{
    return new DDImage(GetDDDisplay(), this);
}

DDImage* KolviAppBase::CopyScreenImage()
{
    DDInterface* display = GetDDDisplay();
    if (display == nullptr || display->mDrawSurface == nullptr)
        return nullptr;
    DDSurface* surface = display->mDrawSurface;
    DDImage* image = NewDisplayImage();
    // The display forgets its draw surface while the copy holds it, so that
    // the copy is never taken for the accelerated screen.
    display->mDrawSurface = nullptr;
    image->SetSurface(surface);
    const uint32_t* bits = image->GetBits();
    image->ReleaseSurface();
    display->mDrawSurface = surface;
    if (bits == nullptr) {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace Kolvi
