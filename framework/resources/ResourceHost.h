#pragma once

#include "framework/graphics/ImageHandle.h"
#include "framework/resources/SharedImageTable.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/CriticalSection.h"

#include <string>

namespace Kolvi {

class FontHost;
class ImageHost;
class MemoryImage;

// What the resource manager needs of the application: shared images, plain
// image loading, the 3D state, the display-surface state of an image, the
// sound manager and the hosts that fonts and images are made for. The
// application implements it; PlainResourceHost below serves without one.
class ResourceHost {
public:
    ResourceHost() = default;
    ResourceHost(const ResourceHost&) = delete;
    ResourceHost& operator=(const ResourceHost&) = delete;
    virtual ~ResourceHost() = default;

    // The shared image for (name, variant), names and variants compared
    // without regard to case. The entry is made and its image loaded on first
    // use ("!" names give an empty image), then prepare runs on the image
    // before it is stored; isNew tells whether this call made it. A caller
    // that did not make the entry calls WaitForSharedImage before it looks at
    // the image (another thread may still be loading or preparing it), and
    // then only reads it.
    virtual ImageHandle AcquireSharedImage(const std::string& name, const std::string& variant, bool* isNew,
        const SharedImagePrepare& prepare = {})
        = 0;
    // Returns once the acquirer that made the handle's entry has stored its
    // image (which stays null when the file could not be read).
    virtual void WaitForSharedImage(const ImageHandle& handle) = 0;
    // A new image read from path with its separate alpha image; the caller
    // owns it. Null when no file was found.
    virtual MemoryImage* LoadImageFile(const std::string& path, bool commitBits) = 0;
    virtual bool IsHardware3DOn() const { return false; }
    // Whether the image already lives on a display surface.
    virtual bool HasSurface(MemoryImage*) { return false; }
    // Asks the display to keep the image on a surface as its master copy.
    virtual void SetWantSurface(MemoryImage*) { }
    // Null: sounds cannot be loaded.
    virtual SoundManager* GetSoundManager() { return nullptr; }
    // Null means the fonts' default host.
    virtual FontHost* GetFontHost() { return nullptr; }
    // The host of the images made here; null means the images' default host.
    virtual ImageHost* GetImageHost() { return nullptr; }
};

// A program without a display or sound device: its own table of shared
// images, safe to use from several threads, files read through the image
// library, and the plain sound manager (loading succeeds, nothing plays).
class PlainResourceHost : public ResourceHost {
public:
    PlainResourceHost() = default;

    ImageHandle AcquireSharedImage(const std::string& name, const std::string& variant, bool* isNew,
        const SharedImagePrepare& prepare = {}) override;
    void WaitForSharedImage(const ImageHandle& handle) override;
    MemoryImage* LoadImageFile(const std::string& path, bool commitBits) override;
    SoundManager* GetSoundManager() override { return &mSoundManager; }

    // How many callers are blocked in WaitForSharedImage right now.
    int WaitingCount();

private:
    CriticalSection mLock;
    SharedImageTable mSharedImages { [this]() -> CriticalSection& { return mLock; } };
    SoundManager mSoundManager;
};

} // namespace Kolvi
