/*
 * Handle answers some window messages at once and passes input and window-state changes to Queue,
 * which tracks Control and Alt, offers key presses to KeyHook and appends to mQueue. ProcessQueued
 * later takes messages off the front, records them while a demo is being recorded and hands them
 * to Dispatch, which updates the application and the widget manager. State therefore changes at
 * two moments: mActive, mCtrlDown and mAltDown on arrival, mHasFocus and the widgets' keys on
 * processing. During demo playback Dispatch is skipped, but a close is still carried out.
 */
#include "framework/app/WindowProcedure.h"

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

// Apart from WM_ACTIVATEAPP, which Handle queues itself, a message must pass this test to be
// queued, so a new case in Dispatch has no effect until it is listed here.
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
    // The sign and size of the count tell the button: negative is right, 3 is middle, anything
    // else is left. So -1 gives 2, and a left double click of 2 gives 1.
    if (clickCount < 0)
        return 2;
    if (clickCount == 3)
        return 4;
    return 1;
}

} // namespace

WindowProcedure::WindowProcedure(KolviAppBase& app)
    : mApp(app)
{
}

Window* WindowProcedure::FindWindow(uint32_t windowId)
{
    if (mApp.mHWnd && mApp.mHWnd->Id() == windowId)
        return mApp.mHWnd.get();
    if (mApp.mInvisHWnd && mApp.mInvisHWnd->Id() == windowId)
        return mApp.mInvisHWnd.get();
    return nullptr;
}

int64_t WindowProcedure::Handle(const Message& message)
{
    Window* window = FindWindow(message.mWindow);
    // Messages for an unknown window, or for one whose user data is not set, get the default
    // handling before any application state is touched.
    if (window == nullptr || window->GetUserData() == nullptr)
        return mApp.DefaultWindowProc(message);

    if (mApp.mIsScreenSaver) {
        // The filter runs ahead of the switch, so in screen saver mode it can answer any message
        // of either window and keep it from being queued.
        int64_t result = 0;
        if (mApp.ScreensaverFilter(message, result))
            return result;
    }

    const bool isMain = window == mApp.mHWnd.get();
    const uint32_t id = message.mMessage;
    switch (id) {
    case WM_DESTROY: {
        char text[64];
        std::snprintf(text, sizeof(text), "DESTROYED HWND: %d\r\n", static_cast<int>(message.mWindow));
        GetPlatform().GetProcess().DebugOutput(text);
        return mApp.DefaultWindowProc(message);
    }
    case WM_PAINT:
        // Before initialisation and after a crash the default handling deals with the paint. In
        // between the message is answered here, even when the loop is not running and no frame is
        // presented.
        if (mApp.mInitialized && !mApp.mCrashed) {
            if (mApp.mRunning)
                mApp.PresentFrame(nullptr);
            return 0;
        }
        return mApp.DefaultWindowProc(message);
    case WM_ERASEBKGND:
        // A nonzero answer tells the system that the background is already erased, so it does not
        // clear the window before the frame is drawn.
        return 1;
    case WM_ENDSESSION:
        mApp.Shutdown();
        return mApp.DefaultWindowProc(message);
    case WM_SETCURSOR:
        if (!mApp.mCrashed)
            mApp.ApplyCursor();
        return 1;
    case WM_NCLBUTTONDOWN: {
        // The default handling of a press on the title bar or border can run the system's own move
        // or size loop and return only when that ends. The update clock is therefore reset after
        // the call, not before it.
        const int64_t result = mApp.DefaultWindowProc(message);
        mApp.ResetUpdateClock();
        return result;
    }
    case WM_SYSCHAR:
        if (mApp.SystemCharHook(static_cast<char>(message.mWParam)))
            return 0;
        return mApp.DefaultWindowProc(message);
    case WM_SYSCOMMAND: {
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing: 0xF012 becomes 0xF010.
        const uint64_t command = message.mWParam & 0xFFF0;
        if (command == SC_MONITORPOWER) {
            // The time is noted even when the request is then refused by returning 0.
            mApp.mScreensaver.NoteMonitorPower(GetPlatform().GetClock().TickCount());
            return mApp.mAllowMonitorPowersave && mApp.mLoaded ? mApp.DefaultWindowProc(message) : 0;
        }
        if (command == SC_SCREENSAVE)
            return mApp.mLoaded && mApp.mIsPhysWindowed ? mApp.DefaultWindowProc(message) : 0;
        return mApp.DefaultWindowProc(message);
    }
    case WM_ACTIVATEAPP:
        // The flag changes on arrival, while the focus follows when Dispatch handles the queued
        // copy. Playback keeps its own active state, so live activation does not alter it.
        if (!mApp.mPlayingDemo && isMain)
            mApp.mActive = message.mWParam != 0;
        return Queue(message);
    default:
        break;
    }
    if (IsQueuedMessage(id))
        return Queue(message);
    // The zero test matters because 0 is itself a valid message id (WM_NULL), which would
    // otherwise match while no notify message is set. PostNotify is the sender.
    if (mApp.mNotifyMessage != 0 && id == mApp.mNotifyMessage) {
        if (mApp.mHWnd)
            RestoreAndRaise(*mApp.mHWnd);
        return 0;
    }
    return mApp.DefaultWindowProc(message);
}

int64_t WindowProcedure::Queue(const Message& message)
{
    // While a message box is up nothing is queued, and the Control and Alt flags are not updated
    // either.
    if (mApp.mMessageBoxUp)
        return mApp.DefaultWindowProc(message);

    const uint32_t id = message.mMessage;
    const int key = static_cast<int>(message.mWParam);
    if (IsKeyMessage(id)) {
        // The flags are updated before the hook is asked, so pressing Control itself already
        // reaches KeyHook with Control down. A press the hook takes is never queued; releases are
        // not offered to it.
        const bool down = id == WM_KEYDOWN || id == WM_SYSKEYDOWN;
        if (key == static_cast<int>(VK_CONTROL))
            mApp.mCtrlDown = down;
        else if (key == static_cast<int>(VK_MENU))
            mApp.mAltDown = down;
        if (down && mApp.KeyHook(key, mApp.mCtrlDown, mApp.mAltDown))
            return 0;
    }

    if (mApp.mPlayingDemo) {
        // Typed characters steer the playback; live input is queued all the
        // same, and ignored when processed.
        if (id == WM_CHAR)
            HandleDemoPlaybackChar(static_cast<char>(message.mWParam));
        else if (id == WM_KEYDOWN)
            mApp.DebugKeyDown(key);
    }

    // Tells whether this message is now the last in the queue, which the full-screen switch below
    // needs to know before removing it.
    bool appended = false;
    if (mQueue.empty()) {
        mQueue.push_back(message);
        appended = true;
    } else {
        const uint32_t last = mQueue.back().mMessage;
        if (last == WM_CLOSE) {
            // The close is the last message processed: nothing more is queued.
        } else if (id == WM_TIMER && last == WM_TIMER) {
            // Only neighbouring timers are merged: timer, timer leaves one entry, but timer, key,
            // timer keeps all three, so the order around input is preserved.
            return mApp.DefaultWindowProc(message);
        } else {
            mQueue.push_back(message);
            appended = true;
        }
    }

    if (id == WM_SYSKEYDOWN) {
        if (key == static_cast<int>(VK_RETURN) && !mApp.mForceFullscreen && !mApp.mForceWindowed) {
            // The shortcut must not reach the widgets. When a close was pending nothing was
            // appended, and popping regardless would remove the close. The pop also comes before
            // the mode switch, since messages queued by the switch would change what is last.
            if (appended)
                mQueue.pop_back();
            mApp.SetWindowedMode(!mApp.mIsWindowed);
            ClearKeyState();
            return 0;
        }
        // Alt+F4 needs the default handling, which turns it into a close request. Other system key
        // presses stop here, though they stay queued for Dispatch.
        if (key == static_cast<int>(VK_F4))
            return mApp.DefaultWindowProc(message);
        return 0;
    }
    if (id == WM_CLOSE) {
        mApp.CloseHook();
        // The default handling would destroy the window at once, so it is not called;
        // ProcessQueued shuts down when it reaches the queued close.
        return 0;
    }
    return mApp.DefaultWindowProc(message);
}

void WindowProcedure::HandleDemoPlaybackChar(char c)
{
    // Converts seconds into updates, with mFrameTime in milliseconds per update: at 10, a jump to
    // 30 seconds before the end subtracts 30 * 1000 / 10 = 3000 updates from mDemoLength.
    auto jumpBeforeEnd = [this](int seconds) { mApp.mDemoJumpTarget = mApp.mDemoLength - seconds * 1000 / mApp.mFrameTime; };
    switch (c) {
    case '+':
        mApp.mUpdateMultiplier *= 1.5;
        break;
    case '-':
        mApp.mUpdateMultiplier /= 1.5;
        break;
    case '=':
        mApp.mUpdateMultiplier = 1.0;
        break;
    case '0':
        mApp.mDemoJumpTarget = mApp.mDemoLength;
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
        mApp.ShowDemoJumpDialog();
        break;
    case 'L':
    case 'l':
        mApp.ShowDemoMarkerList();
        break;
    case 'M':
    case 'm':
        mApp.mDemoRunAhead = true;
        break;
    case 'N':
    case 'n':
        // Runs exactly one update further: at update 500 the target is 501.
        mApp.mDemoJumpTarget = mApp.mUpdateCount + 1;
        mApp.mDemoSingleStep = true;
        break;
    case 'P':
    case 'p':
        mApp.mPaused = !mApp.mPaused;
        mApp.ResetUpdateClock();
        break;
    case 'S':
    case 's':
        mApp.ToggleDemoSound();
        break;
    default:
        break;
    }
}

bool WindowProcedure::ProcessQueued(bool oneOnly)
{
    while (!mQueue.empty()) {
        // Copied before the pop, which destroys the entry; handlers are then free to add to the
        // queue.
        const Message message = mQueue.front();
        mQueue.pop_front();
        const uint32_t id = message.mMessage;
        // The windows are compared at processing time, so a message whose window has since gone
        // counts as neither main nor hidden.
        const bool isMain = mApp.mHWnd && message.mWindow == mApp.mHWnd->Id();
        const bool isHidden = mApp.mInvisHWnd && message.mWindow == mApp.mInvisHWnd->Id();

        // Recorded before dispatch, so the message stands in the demo ahead of any command its
        // handling writes.
        if (mApp.mRecordingDemo && !mApp.mShutdown)
            mApp.mDemoRecorder.RecordMessage(message, isMain, isHidden);

        if (!mApp.mPlayingDemo)
            Dispatch(message, isMain);

        if (id == WM_CLOSE && (isMain || isHidden)) {
            mApp.mDemoCloseSeen = true;
            mApp.Shutdown();
        }
        if (oneOnly)
            break;
    }
    return !mQueue.empty();
}

// isMain limits only activation, size and move; keys, mouse and timer messages act whichever
// window they came from.
void WindowProcedure::Dispatch(const Message& message, bool isMain)
{
    const uint32_t id = message.mMessage;
    switch (id) {
    case WM_ACTIVATEAPP:
        if (isMain && !mApp.mCrashed && !mApp.mShutdown) {
            // This uses the current mActive, not the message's own value. If a loss and a return
            // of activation are both queued before processing, mActive is true for both and no
            // focus change is reported.
            RefreshFocus();
            if (mApp.mActive && !mApp.mIsWindowed)
                mApp.mWidgetManager->MarkSubtreeDirty();
            // Losing activation while a URL is being opened is taken as the sign that the browser
            // came forward.
            if (mApp.mIsOpeningURL && !mApp.mActive)
                mApp.OpenURLDone(mApp.mOpeningURL);
        }
        return;
    case WM_SIZE:
        if (isMain && !mApp.mShutdown) {
            const bool minimized = message.mWParam == SIZE_MINIMIZED;
            // Only a change of the minimised state mutes, unmutes or redraws; an ordinary resize
            // just goes on to RefreshFocus.
            if (minimized != mApp.mMinimized) {
                mApp.mMinimized = minimized;
                if (minimized) {
                    if (mApp.mMuteOnLostFocus)
                        mApp.Mute(true);
                } else {
                    if (mApp.mMuteOnLostFocus)
                        mApp.Unmute(true);
                    mApp.mWidgetManager->MarkSubtreeDirty();
                }
            }
            RefreshFocus();
        }
        return;
    case WM_MOVE:
        // A minimised window is skipped, so the preferred position stays the last one it had on
        // screen.
        if (isMain && mApp.mIsPhysWindowed && mApp.mHWnd && !mApp.mHWnd->IsMinimized()) {
            const PlatformPoint position = mApp.mHWnd->GetNormalClientPosition();
            mApp.mPreferredX = position.mX;
            mApp.mPreferredY = position.mY;
        }
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const int key = static_cast<int>(message.mWParam);
        mApp.mLastUserInputTick = mApp.mLastTimerTime;
        // Control and Alt are read from the widget manager, whose key table follows the processed
        // messages, so the combination is judged as of this message and not by keys that arrived
        // later.
        if (key == 'D' && mApp.mWidgetManager->IsKeyDown(static_cast<int>(VK_CONTROL))
            && mApp.mWidgetManager->IsKeyDown(static_cast<int>(VK_MENU))) {
            GetPlatform().GetProcess().PlaySoundFile(kDebugKeysSound);
            mApp.mDebugKeysOn = !mApp.mDebugKeysOn;
        }
        if (mApp.mDebugKeysOn && mApp.DebugKeyDown(key))
            return;
        mApp.mWidgetManager->KeyDown(key);
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        mApp.mLastUserInputTick = mApp.mLastTimerTime;
        mApp.mWidgetManager->KeyUp(static_cast<int>(message.mWParam));
        return;
    case WM_CHAR:
        mApp.mLastUserInputTick = mApp.mLastTimerTime;
        mApp.mWidgetManager->KeyChar(static_cast<char>(message.mWParam));
        return;
    case WM_TIMER:
        if (!mApp.mCrashed && mApp.mRunning) {
            const uint32_t now = GetPlatform().GetClock().TickCount();
            // A gap of more than 500 ms between timer messages marks a stall. The checks on a URL
            // being opened wait until 5000 ms have passed since the last one: then opening counts
            // as done after 8000 ms if inactive, or failed after 12000 ms if still active.
            if (TimeDiff(now, mApp.mLastTimerTime) > 500)
                mApp.mLastBigDelayTime = now;
            mApp.mLastTimerTime = now;
            if (mApp.mIsOpeningURL && TimeDiff(now, mApp.mLastBigDelayTime) > 5000) {
                if (TimeDiff(now, mApp.mOpeningURLTime) > 8000 && !mApp.mActive)
                    mApp.OpenURLDone(mApp.mOpeningURL);
                else if (TimeDiff(now, mApp.mOpeningURLTime) > 12000 && mApp.mActive)
                    mApp.OpenURLFailed(mApp.mOpeningURL);
            }
            CheckMouseInWindow();
        }
        return;
    case WM_MOUSEWHEEL:
        // Turns the wheel distance into notches of 120: 240 gives 2 and -120 gives -1.
        mApp.mWidgetManager->MouseWheel(static_cast<int8_t>(WheelDelta(message.mWParam) / WHEEL_DELTA));
        return;
    default:
        break;
    }
    if (IsMouseMessage(id) && !mApp.mCrashed)
        HandleMouse(message);
}

void WindowProcedure::HandleMouse(const Message& message)
{
    WindowSystem& windows = GetPlatform().GetWindows();
    const uint32_t id = message.mMessage;
    const int x = LParamX(message.mLParam);
    const int y = LParamY(message.mLParam);
    mApp.mLastUserInputTick = mApp.mLastTimerTime;
    // The move goes first, so the widget manager knows the position before it is told of a button
    // there.
    mApp.mWidgetManager->MouseMove(x, y);
    mApp.SetGameCursorPos(x, y);
    if (!mApp.mMouseIn) {
        if (mApp.mRecordingDemo && !mApp.mShutdown)
            mApp.DemoWriteCommand(DemoMouseEnter);
        mApp.mMouseIn = true;
        mApp.ApplyCursor();
    }

    const int clicks = ClickCountOf(id);
    if (clicks == 0)
        return;
    if (IsButtonDown(id)) {
        windows.CaptureMouse(true);
        mApp.mWidgetManager->MouseDown(x, y, clicks);
    } else if (IsButtonUp(id)) {
        // The capture lasts until the last button is released. With left and right held (3),
        // releasing right leaves 3 & ~2 = 1 and keeps it; releasing left afterwards leaves 0 and
        // ends it.
        if ((mApp.mWidgetManager->mDownButtons & ~ButtonBitOf(clicks)) == 0)
            windows.CaptureMouse(false);
        mApp.mWidgetManager->MouseUp(x, y, clicks);
    }
}

void WindowProcedure::CheckMouseInWindow()
{
    // Without a main window the pointer counts as outside. Leaving is noticed here, as no mouse
    // message needs to arrive for it.
    const bool inside = mApp.mHWnd && GetPlatform().GetWindows().IsMouseOverClient(*mApp.mHWnd);
    if (inside == mApp.mMouseIn)
        return;
    if (mApp.mRecordingDemo && !mApp.mShutdown)
        mApp.DemoWriteCommand(inside ? DemoMouseEnter : DemoMouseLeave);
    if (!inside)
        mApp.mWidgetManager->MouseLeftWindow();
    mApp.mMouseIn = inside;
    mApp.ApplyCursor();
}

void WindowProcedure::RefreshFocus()
{
    const bool hasFocus = mApp.mActive && !mApp.mMinimized;
    if (hasFocus == mApp.mHasFocus)
        return;
    // Stored before the callbacks, so a nested call finds no change and returns.
    mApp.mHasFocus = hasFocus;
    if (hasFocus) {
        if (mApp.mMuteOnLostFocus)
            mApp.Unmute(true);
        mApp.mWidgetManager->GotFocus();
        mApp.GotFocus();
    } else {
        if (mApp.mMuteOnLostFocus)
            mApp.Mute(true);
        mApp.mWidgetManager->LostFocus();
        mApp.LostFocus();
        // The button-up may go to another window once the focus is lost, so the capture and the
        // pressed widget are let go here.
        GetPlatform().GetWindows().CaptureMouse(false);
        mApp.mWidgetManager->ReleasePressedWidget();
        // The key-ups of Control and Alt never arrive while inactive.
        mApp.mCtrlDown = false;
        mApp.mAltDown = false;
    }
}

void WindowProcedure::ClearKeyState()
{
    // The table is cleared directly, without KeyUp calls, so widgets are not told of any release.
    // Queue's own Control and Alt flags are separate and must be cleared too.
    for (int key = 0; key < WidgetManager::KEY_TABLE_SIZE; ++key)
        mApp.mWidgetManager->mKeyDown[key] = false;
    mApp.mCtrlDown = false;
    mApp.mAltDown = false;
}

void WindowProcedure::PostNotify()
{
    // The id is loaded once, so the value tested is the value posted to. Posting leaves the
    // raising of the window to Handle, on the window's own thread.
    const uint32_t window = mApp.mMainWindowId.load();
    if (window != 0 && mApp.mNotifyMessage != 0)
        GetPlatform().GetWindows().PostMessage({ window, mApp.mNotifyMessage, 0, 0 });
}

} // namespace Kolvi
