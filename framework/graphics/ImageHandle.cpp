#include "framework/graphics/ImageHandle.h"

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"

namespace Kolvi {

ImageHandle::ImageHandle(SharedImage* sharedImage) { Hold(sharedImage); }

ImageHandle::ImageHandle(const ImageHandle& other)
    : mUnsharedImage(other.mUnsharedImage)
{
    Hold(other.mSharedImage);
}

ImageHandle::~ImageHandle() { Release(); }

void ImageHandle::Hold(SharedImage* sharedImage)
{
    mSharedImage = sharedImage;
    if (mSharedImage)
        mSharedImage->mUseCount.fetch_add(1);
}

void ImageHandle::Release()
{
    if (mOwnsUnshared && mUnsharedImage)
        delete mUnsharedImage;
    mUnsharedImage = nullptr;
    ReleaseShared();
}

void ImageHandle::ReleaseShared()
{
    if (mSharedImage) {
        // Only the release that takes the count from 1 to 0 flags the clean-up.
        if (mSharedImage->mUseCount.fetch_sub(1) == 1 && mSharedImage->mHost)
            mSharedImage->mHost->SetCleanupSharedImages();
        mSharedImage = nullptr;
    }
}

ImageHandle& ImageHandle::operator=(const ImageHandle& other)
{
    if (this == &other)
        return *this;
    // Take the new share before letting go, so that reassigning the same
    // entry never lets its count touch 0.
    SharedImage* sharedImage = other.mSharedImage;
    if (sharedImage)
        sharedImage->mUseCount.fetch_add(1);
    Release();
    mSharedImage = sharedImage;
    return *this;
}

ImageHandle& ImageHandle::operator=(SharedImage* sharedImage)
{
    if (sharedImage)
        sharedImage->mUseCount.fetch_add(1);
    Release();
    mSharedImage = sharedImage;
    return *this;
}

ImageHandle& ImageHandle::operator=(Image* image)
{
    if (image && image == mUnsharedImage) {
        // Releasing first would delete the very image we are handed.
        ReleaseShared();
        return *this;
    }
    Release();
    mUnsharedImage = image;
    return *this;
}

Image* ImageHandle::GetImage() const
{
    if (mUnsharedImage)
        return mUnsharedImage;
    return mSharedImage ? mSharedImage->mImage : nullptr;
}

MemoryImage* ImageHandle::GetSharedImage() const { return mSharedImage ? mSharedImage->mImage : nullptr; }

} // namespace Kolvi
