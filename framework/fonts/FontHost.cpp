/*
 * Gives fonts their shared images, image copies and an error channel. AcquireSharedImage keeps one
 * table entry per upper-cased name and variant and hands out handles to it; entries and their
 * images last until the host is destroyed.
 */
#include "framework/fonts/FontHost.h"

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/util/StringUtil.h"

#include <cstdio>

namespace Kolvi {

FontHost::~FontHost()
{
    for (auto& entry : mSharedImages)
        delete entry.second->mImage;
}

ImageHandle FontHost::AcquireSharedImage(const std::string& name, const std::string& variant, bool* isNew)
{
    // "Glow.png" and "GLOW.PNG" meet in one entry, though the file is opened under the name as
    // given.
    auto key = std::make_pair(StringToUpper(name), StringToUpper(variant));
    auto found = mSharedImages.find(key);
    const bool created = found == mSharedImages.end();
    if (created) {
        auto entry = std::make_unique<SharedImage>();
        std::unique_ptr<ImageLib::Image> file(ImageLib::GetImage(name, true));
        // A failed load still gets an entry, without an image, so later calls for this key do not
        // try the file again.
        if (file) {
            auto* image = new MemoryImage(GetImageHost());
            image->SetBits(file->GetBits(), file->GetWidth(), file->GetHeight());
            entry->mImage = image;
        }
        found = mSharedImages.emplace(key, std::move(entry)).first;
    }
    if (isNew != nullptr)
        *isNew = created;
    return ImageHandle(found->second.get());
}

MemoryImage* FontHost::DuplicateImage(Image* image)
{
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (memory == nullptr)
        return nullptr;
    return new MemoryImage(*memory);
}

ImageHost* FontHost::GetImageHost()
{
    return nullptr;
}

void FontHost::ShowFatalError(const std::string& text)
{
    std::fprintf(stderr, "FATAL ERROR\n%s\n", text.c_str());
}

FontHost& DefaultFontHost()
{
    // The images this host keeps unregister from the default image host when
    // they go, so that host has to outlive this one.
    static FontHost& host = []() -> FontHost& {
        // Statics are destroyed in reverse order of construction, hence this call before the
        // instance.
        DefaultImageHost();
        static FontHost instance;
        return instance;
    }();
    return host;
}

} // namespace Kolvi
