#pragma once

#include "framework/fonts/FontHost.h"
#include "framework/resources/ResourceHost.h"

namespace Kolvi {

class KolviAppBase;

// The host of the fonts the application loads: the images of their layers
// (the glyph sheets and their scaled copies) are the application's, so that a
// display reset drops and rebuilds what they keep in the display's pixel
// format, as it does for every other image, and they go with the
// application.
class AppFontHost : public FontHost {
public:
    explicit AppFontHost(ImageHost& images)
        : mImages(images)
    {
    }
    ImageHost* GetImageHost() override { return &mImages; }

private:
    ImageHost& mImages;
};

// The application as the resource manager's host: its shared-image table,
// its 3D state, its sound manager, and its images (fonts' included)
// registered with it.
class AppResourceHost : public ResourceHost {
public:
    explicit AppResourceHost(KolviAppBase& app);

    ImageHandle AcquireSharedImage(const std::string& name, const std::string& variant, bool* isNew,
        const SharedImagePrepare& prepare = {}) override;
    void WaitForSharedImage(const ImageHandle& handle) override;
    MemoryImage* LoadImageFile(const std::string& path, bool commitBits) override;
    bool IsHardware3DOn() const override;
    SoundManager* GetSoundManager() override;
    ImageHost* GetImageHost() override;
    FontHost* GetFontHost() override { return &mFonts; }
    // Display images: whether a surface holds them, and keeping one.
    bool HasSurface(MemoryImage* image) override;
    void SetWantSurface(MemoryImage* image) override;

private:
    KolviAppBase& mApp;
    AppFontHost mFonts;
};

} // namespace Kolvi
