#include "framework/app/KolviAppBase.h"

#include "framework/display/DDImage.h"
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagefiles/ImageLib.h"

#include <memory>

// The shared-image table, the set of live images and the application's image
// utilities. The display lock guards the table and the set: the loading
// thread acquires and creates images while the main thread draws.

namespace Kolvi {

CriticalSection& KolviAppBase::ImageTableLock()
{
    return mDDInterface != nullptr ? mDDInterface->GetCritSect() : mImageTableLock;
}

ImageHandle KolviAppBase::AcquireSharedImage(
    const std::string& name, const std::string& variant, bool* isNew, const SharedImagePrepare& prepare)
{
    return mSharedImages.Acquire(
        this, name, variant, isNew,
        [&]() -> MemoryImage* {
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
    ScopedLock lock(ImageTableLock());
    mImageSet.insert(image);
}

void KolviAppBase::UnregisterImage(MemoryImage* image)
{
    ScopedLock lock(ImageTableLock());
    mImageSet.erase(image);
    DropImageTexture(image);
}

void KolviAppBase::RefreshAllImages()
{
    for (MemoryImage* image : mImageSet)
        image->ReInit();
}

void KolviAppBase::DropAllImageCaches()
{
    for (MemoryImage* image : mImageSet)
        image->DeleteNativeData();
}

void KolviAppBase::ResetAllImages()
{
    ScopedLock lock(ImageTableLock());
    for (MemoryImage* image : mImageSet)
        image->DeleteExtraBuffers();
}

DDImage* KolviAppBase::LoadImageFile(const std::string& path, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> file(ImageLib::GetImage(path, true));
    if (!file)
        return nullptr;
    DDImage* image = NewDisplayImage();
    image->SetBits(file->GetBits(), file->GetWidth(), file->GetHeight(), commitBits);
    return image;
}

DDImage* KolviAppBase::CopyImageRect(Image* image, const Rect& rect)
{
    DDImage* copy = NewDisplayImage();
    copy->Create(rect.mWidth, rect.mHeight);
    Graphics g(copy);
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
    return mDDInterface != nullptr && mDDInterface->ReadTexture(image, bits);
}

bool KolviAppBase::IsHardware3DOn() const
{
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
    const int h = hue;
    const int s = saturation;
    const int l = lightness;
    const int v = l < 128 ? (s + 255) * l / 255 : s + l - s * l / 255;
    const int m = 2 * l - v;
    const int sextant = (h * 6) / 256;
    const int f = (h - sextant * 256 / 6) * 6;
    const double d = (v - m) * f / 255.0;
    const int rise = std::min(static_cast<int>(m + d), 255);
    const int fall = std::max(static_cast<int>(v - d), 0);
    int red = v;
    int green = rise;
    int blue = m;
    switch (sextant) {
    case 1:
        red = fall;
        green = v;
        blue = m;
        break;
    case 2:
        red = m;
        green = v;
        blue = rise;
        break;
    case 3:
        red = m;
        green = fall;
        blue = v;
        break;
    case 4:
        red = rise;
        green = m;
        blue = v;
        break;
    case 5:
        red = v;
        green = m;
        blue = fall;
        break;
    default:
        break;
    }
    return 0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8
        | static_cast<uint32_t>(blue);
}

} // namespace Kolvi
