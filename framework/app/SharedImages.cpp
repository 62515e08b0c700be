/*
 * Carries out the application's image calls, mostly by forwarding: shared images go to
 * mSharedImages, the set of live images to mLiveImages, and textures and 3D queries to
 * mDDInterface. The display interface may be null, and each use of it here checks for that.
 * Loading and copying both start from NewDisplayImage, so their results are display images.
 */
#include "framework/app/KolviAppBase.h"

#include "framework/display/DDImage.h"
#include "framework/display/DisplayInterface.h"
#include "framework/geometry/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ImageFileLoad.h"

#include <memory>

// The shared-image table, the set of live images and the application's image
// utilities. The display lock guards the table and the set: the loading
// thread acquires and creates images while the main thread draws.

namespace Kolvi {

CriticalSection& KolviAppBase::ImageTableLock()
{
    return mLiveImages.Lock();
}

// Null while there is no display interface, so the caller must be ready to go without a lock.
CriticalSection* KolviAppBase::DisplayLockOrNone() const
{
    return mDDInterface != nullptr ? &mDDInterface->GetCritSect() : nullptr;
}

ImageHandle KolviAppBase::AcquireSharedImage(
    const std::string& name, const std::string& variant, bool* isNew, const SharedImagePrepare& prepare)
{
    return mSharedImages.Acquire(
        this, name, variant, isNew,
        [&]() -> MemoryImage* {
            // A name that starts with '!' stands for no file: it gets a new display image instead
            // of a load.
            if (!name.empty() && name[0] == '!')
                return NewDisplayImage();
            return LoadImageFile(name, false);
        },
        prepare);
}

void KolviAppBase::WaitForSharedImage(const ImageHandle& handle)
{
    mSharedImages.WaitFor(handle);
}

void KolviAppBase::ReleaseUnusedSharedImages()
{
    mSharedImages.ReleaseUnused();
}

void KolviAppBase::RegisterImage(MemoryImage* image)
{
    mLiveImages.Add(image);
}

void KolviAppBase::UnregisterImage(MemoryImage* image)
{
    // Held across both steps, so that no thread taking this lock finds the image gone from the set
    // but its texture not yet dropped.
    ScopedLock lock(mLiveImages.Lock());
    mLiveImages.Remove(image);
    DropImageTexture(image);
}

void KolviAppBase::RefreshAllImages()
{
    mLiveImages.Rebuild();
}

void KolviAppBase::DropAllImageCaches()
{
    mLiveImages.DropNativeData();
}

void KolviAppBase::ResetAllImages()
{
    mLiveImages.DropExtraBuffers();
}

DDImage* KolviAppBase::LoadImageFile(const std::string& path, bool commitBits)
{
    // What the loader returns is the display image made here.
    return static_cast<DDImage*>(LoadImageFromFile(path, commitBits, [this] { return NewDisplayImage(); }));
}

DDImage* KolviAppBase::CopyImageRect(Image* image, const Rect& rect)
{
    DDImage* copy = NewDisplayImage();
    copy->Create(rect.mWidth, rect.mHeight);
    Graphics g(copy);
    // The negative offset brings the rectangle's corner to the copy's origin: for a rectangle at
    // (30, 10), source pixel (35, 12) lands at (5, 2).
    g.DrawImage(image, -rect.mX, -rect.mY);
    copy->CopyAttributes(*image);
    return copy;
}

DDImage* KolviAppBase::DuplicateImage(Image* image)
{
    return CopyImageRect(image, Rect(0, 0, image->mWidth, image->mHeight));
}

void KolviAppBase::DropImageTexture(MemoryImage* image)
{
    if (mDDInterface != nullptr)
        mDDInterface->Remove3DData(image);
}

bool KolviAppBase::ReadTexture(MemoryImage* image, uint32_t* bits)
{
    // False means either no display interface, with bits left untouched, or a failed read.
    return mDDInterface != nullptr && mDDInterface->ReadTexture(image, bits);
}

bool KolviAppBase::IsHardware3DOn() const
{
    // This and the two queries below answer false without a display interface, which then says
    // nothing about the hardware.
    return mDDInterface != nullptr && mDDInterface->Is3D();
}

bool KolviAppBase::Is3DSupported()
{
    return mDDInterface != nullptr && mDDInterface->Is3DSupported();
}

bool KolviAppBase::Is3DRecommended()
{
    return mDDInterface != nullptr && mDDInterface->Is3DRecommended();
}

uint32_t KolviAppBase::HSLToRGB(int hue, int saturation, int lightness)
{
    // The namespace must be spelled out: a plain HSLToRGB would find this member first and call
    // itself without end.
    return Kolvi::HSLToRGB(hue, saturation, lightness);
}

} // namespace Kolvi
