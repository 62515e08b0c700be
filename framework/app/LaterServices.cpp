#include "framework/app/KolviAppBase.h"

// Entry points whose work belongs to parts of the framework that are not
// built yet. Each keeps the place where the application calls it; the body
// says which work fills it.

namespace Kolvi {

// Dialogs (filled by the dialog work).
Dialog* KolviAppBase::ConstructDialog(
    int, bool, const std::string&, const std::string&, const std::string&, int)
{
    return nullptr;
}

Dialog* KolviAppBase::OpenDialog(int, bool, const std::string&, const std::string&, const std::string&, int)
{
    return nullptr;
}

void KolviAppBase::AddDialog(int, Dialog*) { }
void KolviAppBase::AddDialog(Dialog*) { }

bool KolviAppBase::CloseDialog(int)
{
    return false;
}

bool KolviAppBase::CloseDialog(Dialog*)
{
    return false;
}

// The screensaver log, URLs and the crash lines (filled by the services
// work).
void KolviAppBase::AppendScreensaverLog(const std::string&) { }

bool KolviAppBase::OpenURL(const std::string&, bool)
{
    return false;
}

void KolviAppBase::OpenURLFailed(const std::string&)
{
    mIsOpeningURL = false;
}

void KolviAppBase::OpenURLDone(const std::string&)
{
    mIsOpeningURL = false;
    if (mShutdownOnURLOpen)
        Shutdown();
}

std::string KolviAppBase::GetCrashInfoText()
{
    return {};
}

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
