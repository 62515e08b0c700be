#pragma once

#include "framework/graphics/ImageHandle.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Kolvi {

class Image;
class ImageHost;
class MemoryImage;

// What fonts need of the application: shared images for the layers, image
// copies, the host new images belong to, and the fatal-error box that shows
// font descriptor errors. The application implements it; this base keeps
// its own small table of shared images and writes errors to stderr.
class FontHost {
public:
    FontHost() = default;
    FontHost(const FontHost&) = delete;
    FontHost& operator=(const FontHost&) = delete;
    virtual ~FontHost();

    // The shared image for (name, variant), loaded from its file on first use
    // (with the separate alpha image); the handle's image is null when the
    // file could not be read. isNew tells whether this call made the entry.
    virtual ImageHandle AcquireSharedImage(const std::string& name, const std::string& variant, bool* isNew);
    // A new image with the other's pixels, cels and animation; null when it
    // cannot be copied. The caller owns it.
    virtual MemoryImage* DuplicateImage(Image* image);
    // The host of images the fonts make; null means the default host.
    virtual ImageHost* GetImageHost();
    // The "FATAL ERROR" box; the program goes on afterwards.
    virtual void ShowFatalError(const std::string& text);

private:
    std::map<std::pair<std::string, std::string>, std::unique_ptr<SharedImage>> mSharedImages;
};

// The host used by fonts made without one.
FontHost& DefaultFontHost();

} // namespace Kolvi
