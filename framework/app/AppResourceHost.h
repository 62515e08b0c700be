#pragma once

#include "framework/resources/ResourceHost.h"

namespace Kolvi {

class KolviAppBase;

// The application as the resource manager's host: its shared-image table,
// its 3D state, its sound manager, and its images registered with it.
class AppResourceHost : public ResourceHost {
public:
    explicit AppResourceHost(KolviAppBase& app)
        : mApp(app)
    {
    }

    ImageHandle AcquireSharedImage(const std::string& name, const std::string& variant, bool* isNew,
        const SharedImagePrepare& prepare = {}) override;
    void WaitForSharedImage(const ImageHandle& handle) override;
    MemoryImage* LoadImageFile(const std::string& path, bool commitBits) override;
    bool IsHardware3DOn() const override;
    SoundManager* GetSoundManager() override;
    ImageHost* GetImageHost() override;
    // Display images: whether a surface holds them, and keeping one.
    bool HasSurface(MemoryImage* image) override;
    void SetWantSurface(MemoryImage* image) override;

private:
    KolviAppBase& mApp;
};

} // namespace Kolvi
