/*
 * Passes the resource manager's requests on to the application, which owns the shared images, the
 * 3D state and the sound manager. The object keeps a reference to the application, which must
 * outlive it. The font host is bound to the same application, so images loaded here and the images
 * of fonts have one image host.
 */
#include "framework/app/AppResourceHost.h"

#include "framework/app/KolviAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ImageFileLoad.h"

namespace Kolvi {

AppResourceHost::AppResourceHost(KolviAppBase& app)
    : mApp(app)
    , mFonts(app)
{
}

ImageHandle AppResourceHost::AcquireSharedImage(
    const std::string& name, const std::string& variant, bool* isNew, const SharedImagePrepare& prepare)
{
    return mApp.AcquireSharedImage(name, variant, isNew, prepare);
}

void AppResourceHost::WaitForSharedImage(const ImageHandle& handle)
{
    mApp.WaitForSharedImage(handle);
}

MemoryImage* AppResourceHost::LoadImageFile(const std::string& path, bool commitBits)
{
    // A font's glyph image: read with its separate alpha image into an image
    // the application hosts.
    return LoadImageFromFile(path, commitBits, [this] { return new MemoryImage(&mApp); });
}

bool AppResourceHost::IsHardware3DOn() const
{
    return mApp.IsHardware3DOn();
}

SoundManager* AppResourceHost::GetSoundManager()
{
    return mApp.mSoundManager;
}

ImageHost* AppResourceHost::GetImageHost()
{
    return &mApp;
}

// A null image, or one that is not a DDImage, casts to null and counts as having no surface.
bool AppResourceHost::HasSurface(MemoryImage* image)
{
    auto* ddImage = dynamic_cast<DDImage*>(image);
    return ddImage != nullptr && ddImage->mSurface != nullptr;
}

// Sets a flag and creates no surface here; null and other kinds of image are left alone.
void AppResourceHost::SetWantSurface(MemoryImage* image)
{
    if (auto* ddImage = dynamic_cast<DDImage*>(image))
        ddImage->mWantSurface = true;
}

} // namespace Kolvi
