#include "framework/app/KolviAppBase.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"

// The application's side of screensaver mode and idle blanking: when each
// applies. Their state is the Screensaver's.

namespace Kolvi {

bool KolviAppBase::ScreensaverFilter(const Message& message, int64_t& result)
{
    return mScreensaver.Filter(message, mHWnd ? mHWnd->Id() : 0, result);
}

void KolviAppBase::CheckScreensaverIdle(uint32_t now)
{
    if (mIsScreenSaver || !mIsPhysWindowed)
        return;
    if (mScreensaver.CheckIdle(now, gGetLastInputInfo, mLastUserInputTick))
        mWidgetManager->MarkSubtreeDirty();
}

void KolviAppBase::AppendScreensaverLog(const std::string& text)
{
    Screensaver::AppendLog(text);
}

} // namespace Kolvi
