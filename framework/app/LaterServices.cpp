#include "framework/app/KolviAppBase.h"

// Entry points whose work belongs to parts of the framework that are not
// built yet. Each keeps the place where the application calls it; the body
// says which work fills it.

namespace Kolvi {


// Image files and shared images (filled by the display work).
DDImage* KolviAppBase::LoadImageFile(const std::string&, bool)
{
    return nullptr;
}

ImageHandle KolviAppBase::AcquireSharedImage(const std::string&, const std::string&, bool* isNew)
{
    if (isNew != nullptr)
        *isNew = false;
    return ImageHandle();
}

// Idle blanking and screensaver mode (filled by the display work).
void KolviAppBase::CheckScreensaverIdle(uint32_t) { }

bool KolviAppBase::ScreensaverFilter(const Message&, int64_t&)
{
    return false;
}

} // namespace Kolvi
