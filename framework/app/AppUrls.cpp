#include "framework/app/KolviAppBase.h"

#include "platform/Platform.h"

// Opening web pages in the user's browser, and the state the window
// procedure watches to learn whether that worked.

namespace Kolvi {

bool KolviAppBase::OpenURL(const std::string& url, bool shutdownAfter)
{
    if (mIsOpeningURL && mOpeningURL == url)
        return true;
    Platform& platform = GetPlatform();
    mShutdownOnURLOpen = shutdownAfter;
    mIsOpeningURL = true;
    mOpeningURL = url;
    mOpeningURLTime = platform.GetClock().TickCount();
    // The opener takes only http and https addresses (or shortcut files
    // naming one) and starts the browser without a shell.
    if (!platform.GetUrlOpener().Open(url)) {
        OpenURLFailed(url);
        return false;
    }
    return true;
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

} // namespace Kolvi
