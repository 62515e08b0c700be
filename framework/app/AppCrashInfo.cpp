/*
 * Builds the application's part of a crash report as text lines ending in CR LF, with the running
 * time counted from mTimeLoaded.
 */
#include "framework/app/KolviAppBase.h"

#include "platform/Platform.h"

#include <cstdio>

// The application's lines of a crash report.

namespace Kolvi {

std::string KolviAppBase::GetCrashInfoText()
{
    // The tick difference is divided by 1000 to give seconds: 3725000 ticks become 3725, shown as
    // 01:02:05. Hours don't roll over into days, so 25 hours shows as 25:00:00.
    const uint32_t elapsed = static_cast<uint32_t>(GetPlatform().GetClock().TickCount() - mTimeLoaded) / 1000;
    const int hours = static_cast<int>(elapsed / 3600);
    const int minutes = static_cast<int>(elapsed / 60 % 60);
    const int seconds = static_cast<int>(elapsed % 60);
    char time[32];
    std::snprintf(time, sizeof(time), "%02d:%02d:%02d", hours, minutes, seconds);
    char threadId[16];
    std::snprintf(threadId, sizeof(threadId), "%X", mPrimaryThreadId);

    std::string text;
    text += "Product: " + mProductName + "\r\n";
    text += "Version: " + mProductVersion + "\r\n";
    text += std::string("Time Loaded: ") + time + "\r\n";
    text += std::string("Fullscreen: ") + (mIsWindowed ? "No" : "Yes") + "\r\n";
    text += std::string("Primary ThreadId: ") + threadId + "\r\n";
    return text;
}

} // namespace Kolvi
