/*
 * Picks the pointer from the cursor number, the override cursor and the crash, mouse-inside and
 * demo states, and shows it either as a window system cursor or as an image the display draws. The
 * setters store their value first and then ask for a reapply, which runs at once on the primary
 * thread and goes through a posted window message from another. A separate thread step hands the
 * display the latest mouse position, recorded or live.
 */
#include "framework/app/KolviAppBase.h"

#include "framework/display/DisplayInterface.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

// The cursor for each cursor number, and the step of the cursor thread that
// keeps the display's software cursor moving between presentations.

namespace Kolvi {

namespace {

constexpr int kCursorNumberCount = 13;
constexpr int kCustomImageOnlyCursor = 12;

} // namespace

// Cursors are made on first use and stay owned by the cache, so callers must not delete the
// result. A slot left empty by a failed creation is tried again on the next call.
Cursor* KolviAppBase::GetSystemCursor(int shape)
{
    if (shape < 0 || shape >= static_cast<int>(mSystemCursors.size()))
        return nullptr;
    std::unique_ptr<Cursor>& cursor = mSystemCursors[static_cast<size_t>(shape)];
    if (!cursor)
        cursor = GetPlatform().GetWindows().CreateSystemCursor(static_cast<SystemCursor>(shape));
    return cursor.get();
}

void KolviAppBase::ApplyCursorFromAnyThread()
{
    // An id of 0 means no primary thread is known yet, so the cursor is applied directly.
    if (mPrimaryThreadId == 0 || mPrimaryThreadId == CurrentThreadId()) {
        ApplyCursor();
        return;
    }
    // Loaded once, so that the id tested is the id posted to, even if the window is replaced
    // meanwhile.
    const uint32_t window = mMainWindowId.load();
    if (window != 0)
        GetPlatform().GetWindows().PostMessage(
            { window, WM_SETCURSOR, window, MakeLParam(HTCLIENT, WM_MOUSEMOVE) });
}

void KolviAppBase::ApplyCursor()
{
    if (mDDInterface == nullptr)
        return;
    WindowSystem& windows = GetPlatform().GetWindows();

    if (mCrashed || !mMouseIn) {
        windows.SetCursor(GetSystemCursor(SYSTEM_CURSOR_ARROW));
        // After a crash the software cursor goes only while the display's
        // lock is free: the thread that crashed may hold it for good, and
        // the window is hidden by then.
        const bool crashed = mCrashed;
        CriticalSection& display = mDDInterface->GetCritSect();
        if (crashed && !display.TryEnter())
            return;
        mDDInterface->SetCursorImage(nullptr);
        // The copy of the crash flag decides both the TryEnter and this Leave, which keeps them
        // paired if mCrashed changes in between.
        if (crashed)
            display.Leave();
        return;
    }

    // The range is tested before indexing: 13 or -1 gives no image and later falls to the default
    // arrow.
    Image* image = mCursorNum >= 0 && mCursorNum < kCursorNumberCount ? mCursorImages[mCursorNum] : nullptr;
    if (image != nullptr && (mPlayingDemo || mCustomCursorsEnabled || mCursorNum == kCustomImageOnlyCursor)) {
        if (mDDInterface->SetCursorImage(image))
            mCustomCursorDirty = true;
        // During playback the "no" pointer shows that the mouse is not the
        // one moving the cursor.
        windows.SetCursor(mPlayingDemo ? GetSystemCursor(SYSTEM_CURSOR_NO) : nullptr);
        return;
    }

    // An override beats the number but not a custom image, which has returned by now. With number
    // 12, no image and an override set, the override shows.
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
    // Drops the software image, or it would be drawn beside the system pointer.
    if (mDDInterface->SetCursorImage(nullptr))
        mCustomCursorDirty = true;
}

void KolviAppBase::SetCursorNumber(int cursorNumber)
{
    mCursorNum = cursorNumber;
    ApplyCursorFromAnyThread();
}

void KolviAppBase::SetCustomCursorsEnabled(bool on)
{
    mCustomCursorsEnabled = on;
    ApplyCursorFromAnyThread();
}

void KolviAppBase::LaunchCursorThread()
{
    // The step captures this, so the application must outlive the thread.
    mCursorThread.Start([this](int& lastX, int& lastY) { CursorThreadStep(lastX, lastY); }, mShutdown);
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
    // Copied once, so the null test and the call use the same pointer.
    DisplayInterface* display = mDDInterface;
    if (display != nullptr)
        CursorThread::Move(*display, x, y, mDrawCount > 0, platform.GetClock().MultimediaTime(), mNextDrawTick.load(),
            lastX, lastY);
}

} // namespace Kolvi
