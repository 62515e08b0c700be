#include "framework/app/KolviAppBase.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>

// Screensaver mode (the program runs as the system's screen saver and closes
// on input) and idle blanking (in ordinary windowed use the program stops
// updating and drawing once the user has been idle about as long as the
// system's screen-saver timeout, so that the system's own saver can start).

namespace Kolvi {

namespace {

constexpr uint32_t kIdleParamsPeriodMs = 10000;
constexpr int kMovesBeforeClose = 4;
constexpr int kMonitorPowerGraceMs = 1000;

bool IsActivationOff(const Message& message)
{
    const uint32_t id = message.mMessage;
    return (id == WM_ACTIVATE || id == WM_ACTIVATEAPP || id == WM_NCACTIVATE) && message.mWParam == 0;
}

} // namespace

bool KolviAppBase::ScreensaverFilter(const Message& message, int64_t& result)
{
    // Once the close is on its way every message passes.
    if (mScreensaverClosing)
        return false;

    WindowSystem& windows = GetPlatform().GetWindows();
    const uint32_t id = message.mMessage;
    if (!mScreensaverSetUp) {
        // The window's first message sets up: where the pointer rests now.
        // No screen-saver password is asked for: the saver closes on the
        // first trigger.
        mScreensaverSetUp = true;
        const PlatformPoint at = windows.GetLastMousePosition();
        mScreensaverMouseX = at.mX;
        mScreensaverMouseY = at.mY;
        mScreensaverMoves = 0;
    }
    if (id == WM_CREATE)
        return false;

    if (id == WM_SYSCOMMAND) {
        const uint64_t command = message.mWParam & 0xFFF0;
        if (command == SC_CLOSE || command == SC_SCREENSAVE || command == SC_NEXTWINDOW
            || command == SC_PREVWINDOW) {
            result = 0;
            return true;
        }
        return false;
    }

    bool closeCheck = false;
    if (id == WM_MOUSEMOVE) {
        const int x = LParamX(message.mLParam);
        const int y = LParamY(message.mLParam);
        if (x != mScreensaverMouseX || y != mScreensaverMouseY) {
            ++mScreensaverMoves;
            mScreensaverMouseX = x;
            mScreensaverMouseY = y;
        }
        if (mScreensaverMoves < kMovesBeforeClose) {
            result = 0;
            return true;
        }
        closeCheck = true;
    } else if (IsActivationOff(message) || id == WM_CLOSE || id == WM_KEYDOWN || id == WM_SYSKEYDOWN
        || id == WM_LBUTTONDOWN || id == WM_RBUTTONDOWN || id == WM_MBUTTONDOWN) {
        closeCheck = true;
    }
    if (!closeCheck)
        return false;

    // The close check: only for the main window.
    if (!mHWnd || message.mWindow != mHWnd->Id())
        return false;
    // A monitor power change sends activation, close and mouse messages of
    // its own: they do not count within a second of it.
    if (mMonitorPowerTick != 0) {
        const uint32_t now = GetPlatform().GetClock().TickCount();
        const bool causedByPower = IsActivationOff(message) || id == WM_CLOSE || id == WM_MOUSEMOVE;
        if (causedByPower && TimeDiff(now, mMonitorPowerTick) < kMonitorPowerGraceMs)
            return false;
    }
    mScreensaverClosing = true;
    windows.PostMessage({ message.mWindow, WM_CLOSE, 0, 0 });
    return false;
}

void KolviAppBase::IdleCheckDue(uint32_t now)
{
    if (TimeDiff(now, mLastIdleCheckTime) > 1000) {
        mLastIdleCheckTime = now;
        CheckScreensaverIdle(now);
    }
}

void KolviAppBase::UpdateDesktopSaverAllowed()
{
    const bool allowed = !mIsScreenSaver && mLoaded && mIsPhysWindowed && mAllowMonitorPowersave;
    if (mDesktopSaverAllowed == static_cast<int>(allowed))
        return;
    mDesktopSaverAllowed = allowed;
    GetPlatform().GetWindows().SetScreenSaverAllowed(allowed);
}

void KolviAppBase::CheckScreensaverIdle(uint32_t now)
{
    if (mIsScreenSaver || !mIsPhysWindowed)
        return;

    WindowSystem& windows = GetPlatform().GetWindows();
    if (!mIdleParamsRead || TimeDiff(now, mIdleParamsTick) >= static_cast<int32_t>(kIdleParamsPeriodMs)) {
        mIdleParamsRead = true;
        mIdleParamsTick = now;
        const ScreenSaverState state = windows.GetScreenSaverState();
        mSystemSaverActive = state.mActive;
        mIdleLimitMs = static_cast<uint32_t>(std::max(state.mTimeoutSeconds - 2, 1)) * 1000u;
        if (!mSystemSaverActive)
            gScreenSaverBlanked = false;
    }

    uint32_t lastInput = 0;
    if (gGetLastInputInfo && windows.GetLastInputTime(lastInput))
        mLastUserInputTick = TimeDiff(lastInput, now) > 0 ? now : lastInput;

    if (!mSystemSaverActive)
        return;
    const uint32_t idle = now - mLastUserInputTick;
    if (!gScreenSaverBlanked) {
        if (idle > mIdleLimitMs)
            gScreenSaverBlanked = true;
        return;
    }
    if (windows.GetScreenSaverState().mRunning || idle >= mIdleLimitMs)
        return;
    gScreenSaverBlanked = false;
    mWidgetManager->MarkSubtreeDirty();
}

} // namespace Kolvi
