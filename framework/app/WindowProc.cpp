#include "framework/app/KolviAppBase.h"

#include "framework/app/DebugKeys.h"
#include "framework/app/MouseMessages.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <cstdio>

// The window procedure of both windows and the application's own queue of
// window messages. Input is queued here and reaches the widgets only between
// loop steps, one message at a time.

namespace Kolvi {

namespace {

bool IsKeyMessage(uint32_t id)
{
    return id == WM_KEYDOWN || id == WM_KEYUP || id == WM_SYSKEYDOWN || id == WM_SYSKEYUP;
}

bool IsQueuedMessage(uint32_t id)
{
    switch (id) {
    case WM_ACTIVATEAPP:
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_TIMER:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return IsMouseMessage(id);
    }
}

// The manager's bit of a button: 1 left, 2 right, 4 middle.
int ButtonBitOf(int clickCount)
{
    if (clickCount < 0)
        return 2;
    if (clickCount == 3)
        return 4;
    return 1;
}

} // namespace

Window* KolviAppBase::FindWindow(uint32_t windowId)
{
    if (mHWnd && mHWnd->Id() == windowId)
        return mHWnd.get();
    if (mInvisHWnd && mInvisHWnd->Id() == windowId)
        return mInvisHWnd.get();
    return nullptr;
}

int64_t KolviAppBase::DefaultWindowProc(const Message& message)
{
    return GetPlatform().GetWindows().DefaultProc(message);
}

int64_t KolviAppBase::MainWindowProc(const Message& message)
{
    Window* window = FindWindow(message.mWindow);
    if (window == nullptr || window->GetUserData() == nullptr)
        return DefaultWindowProc(message);

    if (mIsScreenSaver) {
        int64_t result = 0;
        if (ScreensaverFilter(message, result))
            return result;
    }

    const bool isMain = window == mHWnd.get();
    const uint32_t id = message.mMessage;
    switch (id) {
    case WM_DESTROY: {
        char text[64];
        std::snprintf(text, sizeof(text), "DESTROYED HWND: %d\r\n", static_cast<int>(message.mWindow));
        GetPlatform().GetProcess().DebugOutput(text);
        return DefaultWindowProc(message);
    }
    case WM_PAINT:
        if (mInitialized && !mCrashed) {
            if (mRunning)
                PresentFrame(nullptr);
            return 0;
        }
        return DefaultWindowProc(message);
    case WM_ERASEBKGND:
        return 1;
    case WM_ENDSESSION:
        Shutdown();
        return DefaultWindowProc(message);
    case WM_SETCURSOR:
        if (!mCrashed)
            ApplyCursor();
        return 1;
    case WM_NCLBUTTONDOWN: {
        const int64_t result = DefaultWindowProc(message);
        ResetUpdateClock();
        return result;
    }
    case WM_SYSCHAR:
        if (SystemCharHook(static_cast<char>(message.mWParam)))
            return 0;
        return DefaultWindowProc(message);
    case WM_SYSCOMMAND: {
        const uint64_t command = message.mWParam & 0xFFF0;
        if (command == SC_MONITORPOWER) {
            mScreensaver.NoteMonitorPower(GetPlatform().GetClock().TickCount());
            return mAllowMonitorPowersave && mLoaded ? DefaultWindowProc(message) : 0;
        }
        if (command == SC_SCREENSAVE)
            return mLoaded && mIsPhysWindowed ? DefaultWindowProc(message) : 0;
        return DefaultWindowProc(message);
    }
    case WM_ACTIVATEAPP:
        if (!mPlayingDemo && isMain)
            mActive = message.mWParam != 0;
        return QueueMessage(message);
    default:
        break;
    }
    if (IsQueuedMessage(id))
        return QueueMessage(message);
    if (mNotifyMessage != 0 && id == mNotifyMessage) {
        if (mHWnd)
            RestoreAndRaise(*mHWnd);
        return 0;
    }
    return DefaultWindowProc(message);
}

int64_t KolviAppBase::QueueMessage(const Message& message)
{
    if (mMessageBoxUp)
        return DefaultWindowProc(message);

    const uint32_t id = message.mMessage;
    const int key = static_cast<int>(message.mWParam);
    if (IsKeyMessage(id)) {
        const bool down = id == WM_KEYDOWN || id == WM_SYSKEYDOWN;
        if (key == static_cast<int>(VK_CONTROL))
            mCtrlDown = down;
        else if (key == static_cast<int>(VK_MENU))
            mAltDown = down;
        if (down && KeyHook(key, mCtrlDown, mAltDown))
            return 0;
    }

    if (mPlayingDemo) {
        // Typed characters steer the playback; live input is queued all the
        // same, and ignored when processed.
        if (id == WM_CHAR)
            HandleDemoPlaybackChar(static_cast<char>(message.mWParam));
        else if (id == WM_KEYDOWN)
            DebugKeyDown(key);
    }

    bool appended = false;
    if (mMessageQueue.empty()) {
        mMessageQueue.push_back(message);
        appended = true;
    } else {
        const uint32_t last = mMessageQueue.back().mMessage;
        if (last == WM_CLOSE) {
            // The close is the last message processed: nothing more is queued.
        } else if (id == WM_TIMER && last == WM_TIMER) {
            return DefaultWindowProc(message);
        } else {
            mMessageQueue.push_back(message);
            appended = true;
        }
    }

    if (id == WM_SYSKEYDOWN) {
        if (key == static_cast<int>(VK_RETURN) && !mForceFullscreen && !mForceWindowed) {
            if (appended)
                mMessageQueue.pop_back();
            SetWindowedMode(!mIsWindowed);
            ClearKeyState();
            return 0;
        }
        if (key == static_cast<int>(VK_F4))
            return DefaultWindowProc(message);
        return 0;
    }
    if (id == WM_CLOSE) {
        CloseHook();
        return 0;
    }
    return DefaultWindowProc(message);
}

void KolviAppBase::HandleDemoPlaybackChar(char c)
{
    auto jumpBeforeEnd = [this](int seconds) { mDemoJumpTarget = mDemoLength - seconds * 1000 / mFrameTime; };
    switch (c) {
    case '+':
        mUpdateMultiplier *= 1.5;
        break;
    case '-':
        mUpdateMultiplier /= 1.5;
        break;
    case '=':
        mUpdateMultiplier = 1.0;
        break;
    case '0':
        mDemoJumpTarget = mDemoLength;
        break;
    case '4':
        jumpBeforeEnd(120);
        break;
    case '5':
        jumpBeforeEnd(90);
        break;
    case '6':
        jumpBeforeEnd(60);
        break;
    case '7':
        jumpBeforeEnd(30);
        break;
    case '8':
        jumpBeforeEnd(10);
        break;
    case '9':
        jumpBeforeEnd(5);
        break;
    case 'J':
    case 'j':
        ShowDemoJumpDialog();
        break;
    case 'L':
    case 'l':
        ShowDemoMarkerList();
        break;
    case 'M':
    case 'm':
        mDemoRunAhead = true;
        break;
    case 'N':
    case 'n':
        mDemoJumpTarget = mUpdateCount + 1;
        mDemoSingleStep = true;
        break;
    case 'P':
    case 'p':
        mPaused = !mPaused;
        ResetUpdateClock();
        break;
    case 'S':
    case 's':
        ToggleDemoSound();
        break;
    default:
        break;
    }
}

bool KolviAppBase::ProcessQueuedMessages(bool oneOnly)
{
    while (!mMessageQueue.empty()) {
        const Message message = mMessageQueue.front();
        mMessageQueue.pop_front();
        const uint32_t id = message.mMessage;
        const bool isMain = mHWnd && message.mWindow == mHWnd->Id();
        const bool isHidden = mInvisHWnd && message.mWindow == mInvisHWnd->Id();

        if (mRecordingDemo && !mShutdown)
            RecordDemoMessage(message, isMain, isHidden);

        if (!mPlayingDemo)
            DispatchQueuedMessage(message, isMain);

        if (id == WM_CLOSE && (isMain || isHidden)) {
            mDemoCloseSeen = true;
            Shutdown();
        }
        if (oneOnly)
            break;
    }
    return !mMessageQueue.empty();
}

void KolviAppBase::DispatchQueuedMessage(const Message& message, bool isMain)
{
    const uint32_t id = message.mMessage;
    switch (id) {
    case WM_ACTIVATEAPP:
        if (isMain && !mCrashed && !mShutdown) {
            RefreshFocus();
            if (mActive && !mIsWindowed)
                mWidgetManager->MarkSubtreeDirty();
            if (mIsOpeningURL && !mActive)
                OpenURLDone(mOpeningURL);
        }
        return;
    case WM_SIZE:
        if (isMain && !mShutdown) {
            const bool minimized = message.mWParam == SIZE_MINIMIZED;
            if (minimized != mMinimized) {
                mMinimized = minimized;
                if (minimized) {
                    if (mMuteOnLostFocus)
                        Mute(true);
                } else {
                    if (mMuteOnLostFocus)
                        Unmute(true);
                    mWidgetManager->MarkSubtreeDirty();
                }
            }
            RefreshFocus();
        }
        return;
    case WM_MOVE:
        if (isMain && mIsPhysWindowed && mHWnd && !mHWnd->IsMinimized()) {
            const PlatformPoint position = mHWnd->GetNormalOuterPosition();
            mPreferredX = position.mX;
            mPreferredY = position.mY;
        }
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const int key = static_cast<int>(message.mWParam);
        mLastUserInputTick = mLastTimerTime;
        if (key == 'D' && mWidgetManager->IsKeyDown(static_cast<int>(VK_CONTROL))
            && mWidgetManager->IsKeyDown(static_cast<int>(VK_MENU))) {
            GetPlatform().GetProcess().PlaySoundFile(kDebugKeysSound);
            mDebugKeysOn = !mDebugKeysOn;
        }
        if (mDebugKeysOn && DebugKeyDown(key))
            return;
        mWidgetManager->KeyDown(key);
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        mLastUserInputTick = mLastTimerTime;
        mWidgetManager->KeyUp(static_cast<int>(message.mWParam));
        return;
    case WM_CHAR:
        mLastUserInputTick = mLastTimerTime;
        mWidgetManager->KeyChar(static_cast<char>(message.mWParam));
        return;
    case WM_TIMER:
        if (!mCrashed && mRunning) {
            const uint32_t now = GetPlatform().GetClock().TickCount();
            if (TimeDiff(now, mLastTimerTime) > 500)
                mLastBigDelayTime = now;
            mLastTimerTime = now;
            if (mIsOpeningURL && TimeDiff(now, mLastBigDelayTime) > 5000) {
                if (TimeDiff(now, mOpeningURLTime) > 8000 && !mActive)
                    OpenURLDone(mOpeningURL);
                else if (TimeDiff(now, mOpeningURLTime) > 12000 && mActive)
                    OpenURLFailed(mOpeningURL);
            }
            CheckMouseInWindow();
        }
        return;
    case WM_MOUSEWHEEL:
        mWidgetManager->MouseWheel(static_cast<int8_t>(WheelDelta(message.mWParam) / WHEEL_DELTA));
        return;
    default:
        break;
    }
    if (IsMouseMessage(id) && !mCrashed)
        HandleMouseMessage(message);
}

void KolviAppBase::HandleMouseMessage(const Message& message)
{
    WindowSystem& windows = GetPlatform().GetWindows();
    const uint32_t id = message.mMessage;
    const int x = LParamX(message.mLParam);
    const int y = LParamY(message.mLParam);
    mLastUserInputTick = mLastTimerTime;
    mWidgetManager->MouseMove(x, y);
    SetGameCursorPos(x, y);
    if (!mMouseIn) {
        if (mRecordingDemo && !mShutdown)
            DemoWriteCommand(DemoMouseEnter);
        mMouseIn = true;
        ApplyCursor();
    }

    const int clicks = ClickCountOf(id);
    if (clicks == 0)
        return;
    if (IsButtonDown(id)) {
        windows.CaptureMouse(true);
        mWidgetManager->MouseDown(x, y, clicks);
    } else if (IsButtonUp(id)) {
        if ((mWidgetManager->mDownButtons & ~ButtonBitOf(clicks)) == 0)
            windows.CaptureMouse(false);
        mWidgetManager->MouseUp(x, y, clicks);
    }
}

void KolviAppBase::CheckMouseInWindow()
{
    const bool inside = mHWnd && GetPlatform().GetWindows().IsMouseOverClient(*mHWnd);
    if (inside == mMouseIn)
        return;
    if (mRecordingDemo && !mShutdown)
        DemoWriteCommand(inside ? DemoMouseEnter : DemoMouseLeave);
    if (!inside)
        mWidgetManager->MouseLeftWindow();
    mMouseIn = inside;
    ApplyCursor();
}

void KolviAppBase::RefreshFocus()
{
    const bool hasFocus = mActive && !mMinimized;
    if (hasFocus == mHasFocus)
        return;
    mHasFocus = hasFocus;
    if (hasFocus) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->GotFocus();
        GotFocus();
    } else {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->LostFocus();
        LostFocus();
        GetPlatform().GetWindows().CaptureMouse(false);
        mWidgetManager->ReleasePressedWidget();
        // The key-ups of Control and Alt never arrive while inactive.
        mCtrlDown = false;
        mAltDown = false;
    }
}

void KolviAppBase::ClearKeyState()
{
    for (int key = 0; key < WidgetManager::KEY_TABLE_SIZE; ++key)
        mWidgetManager->mKeyDown[key] = false;
    mCtrlDown = false;
    mAltDown = false;
}

void KolviAppBase::PostNotifyMessage()
{
    const uint32_t window = mMainWindowId.load();
    if (window != 0 && mNotifyMessage != 0)
        GetPlatform().GetWindows().PostMessage({ window, mNotifyMessage, 0, 0 });
}

} // namespace Kolvi
