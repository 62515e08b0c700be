/*
 * Watches the message stream to close a running screen saver, and the user's idle time to blank a
 * windowed program. Filter returns true for a message it has dealt with and false for one that
 * goes on; it closes by posting WM_CLOSE, which then comes back through Filter. IdleCheckDue paces
 * the idle checks, and CheckIdle switches gScreenSaverBlanked on and off.
 */
#include "framework/app/Screensaver.h"

#include "platform/Platform.h"
#include "platform/UserFilePaths.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <cstdio>

namespace Kolvi {

bool gScreenSaverBlanked = false;
bool gScreensaverLogFresh = true;

namespace {

constexpr uint32_t kIdleParamsPeriodMs = 10000;
// Small jolts do not close the saver: the first three changes of position are swallowed, and the
// fourth reaches the close check.
constexpr int kMovesBeforeClose = 4;
constexpr int kMonitorPowerGraceMs = 1000;
constexpr int kIdleCheckPeriodMs = 1000;

bool IsActivationOff(const Message& message)
{
    const uint32_t id = message.mMessage;
    return (id == WM_ACTIVATE || id == WM_ACTIVATEAPP || id == WM_NCACTIVATE) && message.mWParam == 0;
}

} // namespace

bool Screensaver::Filter(const Message& message, uint32_t mainWindow, int64_t& result)
{
    // Once the close is on its way every message passes.
    if (mClosing)
        return false;

    WindowSystem& windows = GetPlatform().GetWindows();
    const uint32_t id = message.mMessage;
    if (!mSetUp) {
        // The window's first message sets up: where the pointer rests now.
        // No screen-saver password is asked for: the saver closes on the
        // first trigger.
        mSetUp = true;
        // The resting position is the baseline, so a move message that reports the same spot is
        // not counted.
        const PlatformPoint at = windows.GetLastMousePosition();
        mMouseX = at.mX;
        mMouseY = at.mY;
        mMoves = 0;
    }
    if (id == WM_CREATE)
        return false;

    if (id == WM_SYSCOMMAND) {
        // The system uses the low four bits of a WM_SYSCOMMAND wParam itself; without the mask
        // 0xF063 would not match SC_CLOSE, 0xF060.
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
        if (x != mMouseX || y != mMouseY) {
            ++mMoves;
            mMouseX = x;
            mMouseY = y;
        }
        if (mMoves < kMovesBeforeClose) {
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
    if (mainWindow == 0 || message.mWindow != mainWindow)
        return false;
    // A monitor power change sends activation, close and mouse messages of
    // its own: they do not count within a second of it.
    if (mMonitorPowerTick != 0) {
        const uint32_t now = GetPlatform().GetClock().TickCount();
        // Keys and buttons still close within the grace time. With a request at tick 5000, a move
        // at 5999 closes nothing and one at 6000 does.
        const bool causedByPower = IsActivationOff(message) || id == WM_CLOSE || id == WM_MOUSEMOVE;
        if (causedByPower && TimeDiff(now, mMonitorPowerTick) < kMonitorPowerGraceMs)
            return false;
    }
    // Set before posting, so the WM_CLOSE passes at the top of Filter and no second one is posted.
    mClosing = true;
    windows.PostMessage({ message.mWindow, WM_CLOSE, 0, 0 });
    return false;
}

bool Screensaver::IdleCheckDue(uint32_t now)
{
    // Strictly more than the period: after a check at 5000, 6000 is not due and 6001 is. A true
    // answer uses up the turn.
    if (TimeDiff(now, mLastIdleCheckTime) <= kIdleCheckPeriodMs)
        return false;
    mLastIdleCheckTime = now;
    return true;
}

void Screensaver::SetDesktopSaverAllowed(bool allowed)
{
    // The initial -1 equals neither 0 nor 1, so the first call is passed on whatever its value.
    if (mDesktopSaverAllowed == static_cast<int>(allowed))
        return;
    mDesktopSaverAllowed = allowed;
    GetPlatform().GetWindows().SetScreenSaverAllowed(allowed);
}

bool Screensaver::CheckIdle(uint32_t now, bool haveLastInput, uint32_t& lastUserInputTick)
{
    WindowSystem& windows = GetPlatform().GetWindows();
    if (!mIdleParamsRead || TimeDiff(now, mIdleParamsTick) >= static_cast<int32_t>(kIdleParamsPeriodMs)) {
        mIdleParamsRead = true;
        mIdleParamsTick = now;
        const ScreenSaverState state = windows.GetScreenSaverState();
        mSystemSaverActive = state.mActive;
        // Blanking comes two seconds ahead of the system's timeout, and never below one second:
        // 600 s gives 598000 ms, 2 s gives 1000.
        mIdleLimitMs = static_cast<uint32_t>(std::max(state.mTimeoutSeconds - 2, 1)) * 1000u;
        if (!mSystemSaverActive)
            gScreenSaverBlanked = false;
    }

    uint32_t lastInput = 0;
    // An input time later than now is cut to now; otherwise the unsigned idle time below would
    // wrap to a huge value and blank at once. If the query fails, the caller's tick stands.
    if (haveLastInput && windows.GetLastInputTime(lastInput))
        lastUserInputTick = TimeDiff(lastInput, now) > 0 ? now : lastInput;

    if (!mSystemSaverActive)
        return false;
    const uint32_t idle = now - lastUserInputTick;
    if (!gScreenSaverBlanked) {
        if (idle > mIdleLimitMs)
            gScreenSaverBlanked = true;
        return false;
    }
    // Asked afresh, as the cached settings can be ten seconds old. Blanking lasts while the
    // system's saver runs, even after new input.
    if (windows.GetScreenSaverState().mRunning || idle >= mIdleLimitMs)
        return false;
    gScreenSaverBlanked = false;
    return true;
}

void Screensaver::AppendLog(const std::string& text)
{
    const std::string path = UserFileToWrite(USER_FOLDER_DATA, "ScrError.txt");
    // The flag clears only after a line is written, so a failed open leaves the next call to start
    // the file afresh.
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), gScreensaverLogFresh ? "w" : "a");
    if (file == nullptr)
        return;
    Clock& clock = GetPlatform().GetClock();
    const LocalTime now = clock.GetLocalTime();
    std::fprintf(file, "%s %02d:%02d:%02d %u\n", text.c_str(), now.mHour, now.mMinute, now.mSecond,
        static_cast<unsigned>(clock.TickCount()));
    std::fclose(file);
    gScreensaverLogFresh = false;
}

} // namespace Kolvi
