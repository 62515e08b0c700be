#include "framework/resources/ResourceHost.h"

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/util/StringUtil.h"

namespace Kolvi {

PlainResourceHost::~PlainResourceHost()
{
    for (auto& entry : mSharedImages)
        delete entry.second->mImage;
}

ImageHandle PlainResourceHost::AcquireSharedImage(
    const std::string& name, const std::string& variant, bool* isNew, const SharedImagePrepare& prepare)
{
    auto key = std::make_pair(StringToUpper(name), StringToUpper(variant));
    ImageHandle handle;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto found = mSharedImages.find(key);
        if (found == mSharedImages.end()) {
            auto entry = std::make_unique<SharedImage>();
            entry->mHost = GetImageHost();
            found = mSharedImages.emplace(key, std::move(entry)).first;
            mLoading.insert(found->second.get());
            created = true;
        }
        handle = found->second.get();
    }
    if (isNew != nullptr)
        *isNew = created;
    if (!created)
        return handle;

    // The file is read outside the lock; later acquirers wait for it.
    MemoryImage* image = nullptr;
    if (!name.empty() && name[0] == '!')
        image = new MemoryImage(GetImageHost());
    else
        image = LoadImageFile(name, false);
    if (image != nullptr && prepare)
        prepare(*image);

    {
        std::lock_guard<std::mutex> lock(mLock);
        handle.mSharedImage->mImage = image;
        mLoading.erase(handle.mSharedImage);
    }
    mLoaded.notify_all();
    return handle;
}

void PlainResourceHost::WaitForSharedImage(const ImageHandle& handle)
{
    std::unique_lock<std::mutex> lock(mLock);
    const SharedImage* entry = handle.mSharedImage;
    if (entry == nullptr || mLoading.count(entry) == 0)
        return;
    ++mWaiting;
    mLoaded.wait(lock, [&] { return mLoading.count(entry) == 0; });
    --mWaiting;
}

int PlainResourceHost::WaitingCount()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mWaiting;
}

MemoryImage* PlainResourceHost::LoadImageFile(const std::string& path, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> file(ImageLib::GetImage(path, true));
    if (!file)
        return nullptr;
    auto* image = new MemoryImage(GetImageHost());
    image->SetBits(file->GetBits(), file->GetWidth(), file->GetHeight(), commitBits);
    return image;
}

} // namespace Kolvi
