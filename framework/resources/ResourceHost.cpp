/*
 * Serves shared images from the host's own table and plain images straight from files.
 * AcquireSharedImage gives the table a loader and the caller's prepare step, and the loader goes
 * through LoadImageFile, so both routes build their images for the same image host.
 */
#include "framework/resources/ResourceHost.h"

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ImageFileLoad.h"

namespace Kolvi {

ImageHandle PlainResourceHost::AcquireSharedImage(
    const std::string& name, const std::string& variant, bool* isNew, const SharedImagePrepare& prepare)
{
    return mSharedImages.Acquire(
        GetImageHost(), name, variant, isNew,
        [&]() -> MemoryImage* {
            // The loader holds name by reference, so it must not be kept beyond this call.
            if (!name.empty() && name[0] == '!')
                return new MemoryImage(GetImageHost());
            return LoadImageFile(name, false);
        },
        prepare);
}

void PlainResourceHost::WaitForSharedImage(const ImageHandle& handle)
{
    mSharedImages.WaitFor(handle);
}

int PlainResourceHost::WaitingCount()
{
    return mSharedImages.WaitingCount();
}

MemoryImage* PlainResourceHost::LoadImageFile(const std::string& path, bool commitBits)
{
    return LoadImageFromFile(path, commitBits, [this] { return new MemoryImage(GetImageHost()); });
}

} // namespace Kolvi
