#include "framework/app/KolviAppBase.h"

#include "framework/display/DisplayInterface.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <chrono>

// The cursor for each cursor number, and the cursor thread that keeps the
// display's software cursor moving between presentations. Pointer shapes are
// video calls and stay on the main thread; the cursor thread only moves the
// software cursor through the display.

namespace Kolvi {

namespace {

constexpr int kCursorNumberCount = 13;
constexpr int kCustomImageOnlyCursor = 12;
constexpr int kCursorPeriodMs = 10;
// How much later than one refresh period after the scheduled draw the cursor
// thread stops waiting for a presentation to draw the cursor.
constexpr uint32_t kPresentSlackMs = 5;

// ApplyCursor changes the pointer, which only the main thread may do; from
// any other thread the main window is asked to re-apply it.
void ApplyCursorOnMainThread(KolviAppBase& app)
{
    if (app.mPrimaryThreadId == 0 || app.mPrimaryThreadId == CurrentThreadId()) {
        app.ApplyCursor();
        return;
    }
    const uint32_t window = app.mMainWindowId.load();
    if (window != 0)
        GetPlatform().GetWindows().PostMessage(
            { window, WM_SETCURSOR, window, MakeLParam(HTCLIENT, WM_MOUSEMOVE) });
}

} // namespace

Cursor* KolviAppBase::GetSystemCursor(int shape)
{
    if (shape < 0 || shape >= static_cast<int>(mSystemCursors.size()))
        return nullptr;
    std::unique_ptr<Cursor>& cursor = mSystemCursors[static_cast<size_t>(shape)];
    if (!cursor)
        cursor = GetPlatform().GetWindows().CreateSystemCursor(static_cast<SystemCursor>(shape));
    return cursor.get();
}

void KolviAppBase::ApplyCursor()
{
    if (mDDInterface == nullptr)
        return;
    WindowSystem& windows = GetPlatform().GetWindows();

    if (mCrashed || !mMouseIn) {
        windows.SetCursor(GetSystemCursor(SYSTEM_CURSOR_ARROW));
        mDDInterface->SetCursorImage(nullptr);
        return;
    }

    Image* image = mCursorNum >= 0 && mCursorNum < kCursorNumberCount ? mCursorImages[mCursorNum] : nullptr;
    if (image != nullptr && (mPlayingDemo || mCustomCursorsEnabled || mCursorNum == kCustomImageOnlyCursor)) {
        if (mDDInterface->SetCursorImage(image))
            mCustomCursorDirty = true;
        // During playback the "no" pointer shows that the mouse is not the
        // one moving the cursor.
        windows.SetCursor(mPlayingDemo ? GetSystemCursor(SYSTEM_CURSOR_NO) : nullptr);
        return;
    }

    Cursor* cursor = mOverrideCursor;
    if (cursor == nullptr) {
        switch (mCursorNum) {
        case 1:
            cursor = mHandCursor.get();
            break;
        case 2:
            cursor = mDraggingCursor.get();
            break;
        case 3:
            cursor = GetSystemCursor(SYSTEM_CURSOR_IBEAM);
            break;
        case 4:
            cursor = GetSystemCursor(SYSTEM_CURSOR_NO);
            break;
        case 5:
            cursor = GetSystemCursor(SYSTEM_CURSOR_SIZEALL);
            break;
        case 6:
            cursor = GetSystemCursor(SYSTEM_CURSOR_SIZENESW);
            break;
        case 7:
            cursor = GetSystemCursor(SYSTEM_CURSOR_SIZENS);
            break;
        case 8:
            cursor = GetSystemCursor(SYSTEM_CURSOR_SIZENWSE);
            break;
        case 9:
            cursor = GetSystemCursor(SYSTEM_CURSOR_SIZEWE);
            break;
        case 10:
            cursor = GetSystemCursor(SYSTEM_CURSOR_WAIT);
            break;
        case 11:
        case kCustomImageOnlyCursor:
            cursor = nullptr; // no pointer
            break;
        default:
            cursor = GetSystemCursor(SYSTEM_CURSOR_ARROW);
            break;
        }
    }
    windows.SetCursor(cursor);
    if (mDDInterface->SetCursorImage(nullptr))
        mCustomCursorDirty = true;
}

void KolviAppBase::SetCursorNumber(int cursorNumber)
{
    mCursorNum = cursorNumber;
    ApplyCursorOnMainThread(*this);
}

void KolviAppBase::SetCustomCursorsEnabled(bool on)
{
    mCustomCursorsEnabled = on;
    ApplyCursorOnMainThread(*this);
}

void KolviAppBase::LaunchCursorThread()
{
    if (mCursorThreadRunning)
        return;
    mCursorThreadRunning = true;
    GetPlatform().GetThreadPriorities().SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    mCursorThread = std::make_unique<Thread>();
    mCursorThread->Start("Cursor", [this]() { CursorThreadProc(); });
}

void KolviAppBase::CursorThreadProc()
{
    GetPlatform().GetThreadPriorities().SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    int lastX = 0;
    int lastY = 0;
    while (!mShutdown) {
        CursorThreadStep(lastX, lastY);
        // The rest is real time whatever clock the program runs on.
        std::unique_lock<std::mutex> lock(mCursorWaitLock);
        mCursorWait.wait_for(
            lock, std::chrono::milliseconds(kCursorPeriodMs), [this]() { return mShutdown.load(); });
    }
    mCursorThreadRunning = false;
}

void KolviAppBase::CursorThreadStep(int& lastX, int& lastY)
{
    Platform& platform = GetPlatform();
    int x = 0;
    int y = 0;
    if (mPlayingDemo) {
        x = mDemoMouseX;
        y = mDemoMouseY;
    } else {
        const PlatformPoint mouse = platform.GetWindows().GetLastMousePosition();
        x = mouse.mX;
        y = mouse.mY;
    }

    DisplayInterface* display = mDDInterface;
    if (display == nullptr)
        return;
    if (mDrawCount > 0) {
        lastX = display->GetCursorDrawnX();
        lastY = display->GetCursorDrawnY();
    }
    if (x == lastX && y == lastY)
        return;

    // Unsigned on purpose: a next draw still in the future (draws paced while
    // loading) counts as long overdue, so the cursor is moved here too.
    const uint32_t sinceNextDraw = platform.GetClock().MultimediaTime() - mNextDrawTick.load();
    if (sinceNextDraw > static_cast<uint32_t>(display->GetMillisecondsPerFrame()) + kPresentSlackMs) {
        display->SetCursorPos(x, y);
        lastX = x;
        lastY = y;
    } else {
        display->SetLatestCursorPos(x, y);
    }
}

void KolviAppBase::WakeCursorThread()
{
    {
        std::lock_guard<std::mutex> lock(mCursorWaitLock);
    }
    mCursorWait.notify_all();
}

} // namespace Kolvi
