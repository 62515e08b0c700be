#include "framework/app/LiveImages.h"

#include "framework/graphics/MemoryImage.h"

#include <utility>

namespace Kolvi {

LiveImages::LiveImages(LockSource lock)
    : mLockSource(std::move(lock))
{
}

CriticalSection& LiveImages::Lock()
{
    CriticalSection* lock = mLockSource ? mLockSource() : nullptr;
    return lock != nullptr ? *lock : mOwnLock;
}

void LiveImages::Add(MemoryImage* image)
{
    ScopedLock lock(Lock());
    mImages.insert(image);
}

void LiveImages::Remove(MemoryImage* image)
{
    ScopedLock lock(Lock());
    mImages.erase(image);
}

void LiveImages::DropNativeData()
{
    // The loading thread may add an image while a display reset walks the
    // set: the walk holds the lock too.
    ScopedLock lock(Lock());
    for (MemoryImage* image : mImages)
        image->DeleteNativeData();
}

void LiveImages::DropExtraBuffers()
{
    ScopedLock lock(Lock());
    for (MemoryImage* image : mImages)
        image->DeleteExtraBuffers();
}

void LiveImages::Rebuild()
{
    ScopedLock lock(Lock());
    for (MemoryImage* image : mImages)
        image->ReInit();
}

} // namespace Kolvi
