#pragma once

#include "framework/fonts/FontHost.h"
#include "framework/graphics/MemoryImage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// An application stand-in for fonts: images are registered by path instead
// of read from files, and the fatal-error box records its texts.
class FakeFontHost : public Kolvi::FontHost {
public:
    std::vector<std::string> mErrors;
    std::vector<std::string> mRequests; // paths asked for
    std::map<std::string, std::unique_ptr<Kolvi::SharedImage>> mEntries;

    ~FakeFontHost() override
    {
        for (auto& entry : mEntries)
            delete entry.second->mImage;
    }

    // An empty image of that size that a descriptor can name.
    Kolvi::MemoryImage* AddImage(const std::string& path, int width, int height)
    {
        auto* image = new Kolvi::MemoryImage();
        image->Create(width, height);
        auto& entry = mEntries[path];
        entry = std::make_unique<Kolvi::SharedImage>();
        entry->mImage = image;
        return image;
    }

    Kolvi::ImageHandle AcquireSharedImage(const std::string& name, const std::string&, bool* isNew) override
    {
        mRequests.push_back(name);
        auto found = mEntries.find(name);
        if (isNew != nullptr)
            *isNew = true;
        if (found == mEntries.end())
            return Kolvi::ImageHandle();
        return Kolvi::ImageHandle(found->second.get());
    }

    void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }
};
