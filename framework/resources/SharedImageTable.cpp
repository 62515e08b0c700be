/*
 * Keeps images by name and variant and runs their creation outside the lock. Acquire registers a
 * new entry as loading under the lock, makes and prepares the image unlocked, then stores it under
 * the lock and wakes the waiters. A caller that got an existing entry has to call WaitFor before
 * it relies on the image. Use counts decide what ReleaseUnused deletes, while Clear deletes
 * regardless of them.
 */
#include "framework/resources/SharedImageTable.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/util/StringUtil.h"

#include <mutex>
#include <utility>

namespace Kolvi {

namespace {

// The lock as a lockable for the condition variable.
class TableLock {
public:
    explicit TableLock(CriticalSection& section)
        : mSection(section)
    {
    }
    void lock() { mSection.Enter(); }
    void unlock() { mSection.Leave(); }

private:
    CriticalSection& mSection;
};

} // namespace

SharedImageTable::SharedImageTable(LockSource lock)
    : mLock(std::move(lock))
{
}

SharedImageTable::~SharedImageTable()
{
    Clear();
}

ImageHandle SharedImageTable::Acquire(ImageHost* host, const std::string& name, const std::string& variant,
    bool* isNew, const std::function<MemoryImage*()>& make, const SharedImagePrepare& prepare)
{
    const Key key(StringToUpper(name), StringToUpper(variant));
    ImageHandle handle;
    bool created = false;
    {
        ScopedLock held(mLock());
        auto found = mImages.find(key);
        if (found == mImages.end()) {
            found = mImages.try_emplace(key).first;
            found->second.mHost = host;
            mLoading.insert(&found->second);
            created = true;
        }
        // Taken while the lock is held, so that ReleaseUnused cannot erase the entry before the
        // handle counts it. The address stays valid because a map does not move its nodes.
        handle = &found->second;
    }
    if (isNew != nullptr)
        *isNew = created;
    if (!created)
        return handle;

    MemoryImage* image = make();
    if (image != nullptr && prepare)
        prepare(*image);
    {
        ScopedLock held(mLock());
        // A null from make is stored too, and the entry still leaves mLoading, so waiters wake up
        // rather than wait for an image that will not come.
        handle.mSharedImage->mImage = image;
        mLoading.erase(handle.mSharedImage);
    }
    mLoaded.notify_all();
    return handle;
}

void SharedImageTable::WaitFor(const ImageHandle& handle)
{
    const SharedImage* entry = handle.mSharedImage;
    if (entry == nullptr)
        return;
    TableLock table(mLock());
    std::unique_lock<TableLock> held(table);
    if (mLoading.count(entry) == 0)
        return;
    ++mWaiting;
    mLoaded.wait(held, [&] { return mLoading.count(entry) == 0; });
    --mWaiting;
}

int SharedImageTable::WaitingCount()
{
    ScopedLock held(mLock());
    return mWaiting;
}

void SharedImageTable::ReleaseUnused()
{
    if (!mCleanup)
        return;
    ScopedLock held(mLock());
    for (auto it = mImages.begin(); it != mImages.end();) {
        if (it->second.mUseCount == 0) {
            delete it->second.mImage;
            it = mImages.erase(it);
        } else {
            ++it;
        }
    }
    mCleanup = false;
}

void SharedImageTable::Clear()
{
    for (auto& entry : mImages) {
        delete entry.second.mImage;
        entry.second.mImage = nullptr;
    }
    mImages.clear();
}

} // namespace Kolvi
