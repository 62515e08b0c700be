/*
 * Checks the path of window messages from the window procedure through the app's queue to the
 * widget. Send hands a message in at the front, where it may be queued, swallowed or given the
 * default handling. ProcessQueuedMessages then acts on what was queued, so most tests look at the
 * queue first, process it, and then read the widget's input log or the app's flags. A few use
 * RunSteps instead, which brings in messages from the fake window system.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Copies the ids in queue order without taking anything out, so a test can still process the same
// messages afterwards.
std::vector<uint32_t> QueuedIds(const KolviAppBase& app)
{
    std::vector<uint32_t> ids;
    for (const Message& m : app.mMessageQueue)
        ids.push_back(m.mMessage);
    return ids;
}

// Counts how often a message got the default handling. That is separate from queueing: a message
// can get both, either or neither.
int CountDefault(const TestApp& app, uint32_t message)
{
    int n = 0;
    for (const Message& m : app.mDefaultProcessed)
        n += m.mMessage == message ? 1 : 0;
    return n;
}

} // namespace

TEST(MessageQueue, TwoTimersInARowQueueOne)
{
    AppFixture f;
    f.Send(WM_TIMER, 100);
    f.Send(WM_TIMER, 100);
    EXPECT_EQ(QueuedIds(*f.mApp), (std::vector<uint32_t> { WM_TIMER }));
    EXPECT_EQ(CountDefault(*f.mApp, WM_TIMER), 2); // both still get the default handling
    f.Send(WM_KEYDOWN, 'A');
    f.Send(WM_TIMER, 100);
    // Only a timer directly behind another timer is merged. The key in between ends the run, so
    // the third timer gets its own entry.
    EXPECT_EQ(QueuedIds(*f.mApp), (std::vector<uint32_t> { WM_TIMER, WM_KEYDOWN, WM_TIMER }));
}

TEST(MessageQueue, NothingIsQueuedAfterAClose)
{
    AppFixture f;
    f.Send(WM_KEYDOWN, 'A');
    EXPECT_EQ(f.Send(WM_CLOSE), 0);
    f.Send(WM_KEYDOWN, 'B');
    f.Send(WM_MOUSEMOVE, 0, MakeLParam(1, 1));
    EXPECT_EQ(QueuedIds(*f.mApp), (std::vector<uint32_t> { WM_KEYDOWN, WM_CLOSE }));
    // The close is the last message processed and shuts the program down.
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(f.mApp->mShutdown);
    EXPECT_TRUE(f.mApp->mDemoCloseSeen);
    // Only 'A' (65) arrives, because 'B' came after the close and never entered the queue.
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyDown 65" }));
}

TEST(MessageQueue, AltEnterSwitchesTheModeAndLeavesNothingQueued)
{
    AppFixture f;
    f.mApp->mRecordWindowedMode = true;
    EXPECT_EQ(f.Send(WM_SYSKEYDOWN, VK_RETURN, KEY_LPARAM_ALT_HELD), 0);
    // The recorded value is the windowed state asked for, so false means full screen.
    EXPECT_EQ(f.mApp->mWindowedModeRequests, (std::vector<bool> { false }));
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());
}

TEST(MessageQueue, AltEnterReallySwitchesToFullScreen)
{
    AppFixture f;
    // Cleared first, so that the check below proves the switch itself marked the widget dirty.
    f.mWidget->mDirty = false;
    f.Send(WM_SYSKEYDOWN, VK_RETURN, KEY_LPARAM_ALT_HELD);
    EXPECT_FALSE(f.mApp->mIsWindowed);
    EXPECT_FALSE(f.mApp->mIsPhysWindowed);
    EXPECT_EQ(f.mApp->mHWnd->Kind(), WINDOW_KIND_FULLSCREEN);
    EXPECT_EQ(f.mApp->mFakeDisplay->mInitCount, 2);
    EXPECT_TRUE(f.mWidget->mDirty);
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());
}

TEST(MessageQueue, WithAForcedModeAltEnterStaysQueued)
{
    // Pass 0 forces windowed and pass 1 forces full screen. Each pass builds a new fixture, so
    // neither the flag nor the queued key carries over.
    for (int forced = 0; forced < 2; ++forced) {
        AppFixture f;
        f.mApp->mRecordWindowedMode = true;
        (forced == 0 ? f.mApp->mForceWindowed : f.mApp->mForceFullscreen) = true;
        EXPECT_EQ(f.Send(WM_SYSKEYDOWN, VK_RETURN, KEY_LPARAM_ALT_HELD), 0);
        EXPECT_TRUE(f.mApp->mWindowedModeRequests.empty());
        EXPECT_EQ(QueuedIds(*f.mApp), (std::vector<uint32_t> { WM_SYSKEYDOWN }));
    }
}

TEST(MessageQueue, AltF4GetsTheDefaultHandlingWhichCloses)
{
    AppFixture f;
    f.Send(WM_SYSKEYDOWN, VK_F4, KEY_LPARAM_ALT_HELD);
    EXPECT_EQ(CountDefault(*f.mApp, WM_SYSKEYDOWN), 1);
    // The pump delivers the close the system posted, after the key.
    f.RunSteps(2);
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());
    EXPECT_TRUE(f.mApp->mShutdown);
}

TEST(MessageQueue, OtherSystemKeysAreSwallowedButQueued)
{
    AppFixture f;
    // Unlike Alt+F4, this key returns 0 without the default handling, yet it still enters the
    // queue.
    EXPECT_EQ(f.Send(WM_SYSKEYDOWN, 'X', KEY_LPARAM_ALT_HELD), 0);
    EXPECT_EQ(CountDefault(*f.mApp, WM_SYSKEYDOWN), 0);
    EXPECT_EQ(QueuedIds(*f.mApp), (std::vector<uint32_t> { WM_SYSKEYDOWN }));
}

TEST(MessageQueue, AltRIsSwallowed)
{
    AppFixture f;
    EXPECT_EQ(f.Send(WM_SYSCHAR, 'r'), 0);
    EXPECT_EQ(f.Send(WM_SYSCHAR, 'R'), 0);
    EXPECT_EQ(CountDefault(*f.mApp, WM_SYSCHAR), 0);
    f.Send(WM_SYSCHAR, 'x');
    EXPECT_EQ(CountDefault(*f.mApp, WM_SYSCHAR), 1);
    // Neither the swallowed characters nor the one given the default handling is queued.
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());
}

TEST(MessageQueue, ReleasingLeftWhileRightIsHeldKeepsTheCapture)
{
    AppFixture f;
    FakeWindowSystem& windows = f.Windows();
    // For button messages wParam names the buttons down after the event. The left release
    // therefore still carries MK_RBUTTON, and only the right release carries 0.
    f.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
    f.Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MakeLParam(10, 10));
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(windows.mCaptured);
    f.Send(WM_LBUTTONUP, MK_RBUTTON, MakeLParam(200, 10));
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(windows.mCaptured);
    f.Send(WM_RBUTTONUP, 0, MakeLParam(200, 10));
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_FALSE(windows.mCaptured);
    // The last number tells the button: 1 for left, -1 for right.
    EXPECT_EQ(f.mWidget->mInput,
        (std::vector<std::string> {
            "MouseDown 10 10 1", "MouseDown 10 10 -1", "MouseUp 200 10 1", "MouseUp 200 10 -1" }));
}

TEST(MessageQueue, MouseMessagesReachTheManagerAndTheGameCursor)
{
    AppFixture f;
    std::vector<std::pair<int, int>> positions;
    f.mApp->mOnGameCursorPos = [&](int x, int y) { positions.push_back({ x, y }); };
    f.mApp->mMouseIn = false;
    // A negative x checks that the coordinate keeps its sign when unpacked from its 16-bit half of
    // lParam.
    f.Send(WM_MOUSEMOVE, 0, MakeLParam(-5, 40));
    f.Send(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(7, 8));
    f.mApp->ProcessQueuedMessages(false);
    // The hook refers to the local vector, which is destroyed before the fixture, so it is removed
    // while both still exist.
    f.mApp->mOnGameCursorPos = nullptr;
    EXPECT_EQ(positions, (std::vector<std::pair<int, int>> { { -5, 40 }, { 7, 8 } }));
    EXPECT_TRUE(f.mApp->mMouseIn);
    EXPECT_EQ(f.mApp->mWidgetManager->mLastMouseX, 7);
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "MouseDown 7 8 3" }));
}

TEST(MessageQueue, OneMessageIsHandledPerStep)
{
    AppFixture f;
    f.Send(WM_KEYDOWN, 'A');
    f.Send(WM_KEYUP, 'A');
    f.Send(WM_CHAR, 'a');
    // With true, one call handles one message and returns whether more are waiting. Three messages
    // give true, true, false, and the last call still delivers the character.
    EXPECT_TRUE(f.mApp->ProcessQueuedMessages(true));
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyDown 65" }));
    EXPECT_TRUE(f.mApp->ProcessQueuedMessages(true));
    EXPECT_FALSE(f.mApp->ProcessQueuedMessages(true));
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyDown 65", "KeyUp 65", "KeyChar a" }));
}

TEST(MessageQueue, PumpedMessagesGoThroughTheQueue)
{
    AppFixture f;
    f.Windows().Script({ f.MainWindow(), WM_KEYDOWN, 'Q', 0 });
    f.Windows().Script({ f.MainWindow(), WM_KEYUP, 'Q', 0 });
    f.RunSteps(2);
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyDown 81", "KeyUp 81" }));
    EXPECT_EQ(f.mApp->mUpdateAppState, 1);
}

TEST(MessageQueue, MessagesForUnknownWindowsGetTheDefaultHandling)
{
    AppFixture f;
    // No window has id 999, so the message leads to no app and gets only the default handling.
    EXPECT_EQ(f.mApp->MainWindowProc({ 999, WM_KEYDOWN, 'A', 0 }), 0);
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());
    EXPECT_EQ(CountDefault(*f.mApp, WM_KEYDOWN), 1);
    // Here the window exists but no longer points to its app, and the key stays out of the queue
    // as well. The pointer is put back before the fixture goes away.
    f.mApp->mHWnd->SetUserData(nullptr);
    f.Send(WM_KEYDOWN, 'A');
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());
    f.mApp->mHWnd->SetUserData(f.mApp);
}

TEST(MessageQueue, WhileAMessageBoxIsUpInputBypassesTheQueue)
{
    AppFixture f;
    f.mApp->mMessageBoxUp = true;
    f.Send(WM_KEYDOWN, 'A');
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());
    EXPECT_EQ(CountDefault(*f.mApp, WM_KEYDOWN), 1);
}

TEST(MessageQueue, KeyHookCanSwallowAKeyAndSeesTheModifiers)
{
    struct Seen {
        int mKey;
        bool mCtrl;
        bool mAlt;
    };
    // Records each key the hook is offered with the modifier state at that moment. Returning true
    // for 'K' keeps that key out of the queue.
    struct HookApp : TestApp {
        std::vector<Seen> mSeen;
        int mCloseHooks = 0;
        bool KeyHook(int key, bool ctrl, bool alt) override
        {
            mSeen.push_back({ key, ctrl, alt });
            return key == 'K';
        }
        void CloseHook() override { ++mCloseHooks; }
    };
    // Declared before the app so that it is destroyed after it.
    ScopedFakePlatform platform;
    HookApp app;
    app.Init();
    const WindowId window = app.mHWnd->Id();
    app.MainWindowProc({ window, WM_KEYDOWN, VK_CONTROL, 0 });
    app.MainWindowProc({ window, WM_SYSKEYDOWN, VK_MENU, KEY_LPARAM_ALT_HELD });
    app.MainWindowProc({ window, WM_KEYDOWN, 'K', 0 });
    app.MainWindowProc({ window, WM_KEYUP, VK_CONTROL, 0 });
    app.MainWindowProc({ window, WM_KEYDOWN, 'J', 0 });
    app.MainWindowProc({ window, WM_CLOSE, 0, 0 });
    // Four key-downs reach the hook: Ctrl, Alt, K and J. The Ctrl release does not, but it clears
    // the modifier before J. Alt is never released, so J still sees it held.
    ASSERT_EQ(app.mSeen.size(), 4u);
    EXPECT_TRUE(app.mSeen[2].mCtrl);
    EXPECT_TRUE(app.mSeen[2].mAlt);
    EXPECT_FALSE(app.mSeen[3].mCtrl);
    EXPECT_TRUE(app.mSeen[3].mAlt);
    // Two WM_KEYDOWN entries remain, for Ctrl and J; the one for K is missing.
    EXPECT_EQ(QueuedIds(app),
        (std::vector<uint32_t> { WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CLOSE }));
    EXPECT_EQ(app.mCloseHooks, 1);
}

TEST(MessageQueue, LosingFocusReleasesHeldKeysAndModifiers)
{
    AppFixture f;
    f.Send(WM_KEYDOWN, VK_CONTROL);
    f.Send(WM_KEYDOWN, 'A');
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(f.mApp->mCtrlDown);
    // Drops the presses from the log, so that what follows holds only the input caused by losing
    // focus.
    f.mWidget->mInput.clear();
    f.Send(WM_ACTIVATEAPP, 0);
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_FALSE(f.mApp->mActive);
    EXPECT_FALSE(f.mApp->mHasFocus);
    EXPECT_FALSE(f.mApp->mCtrlDown);
    EXPECT_FALSE(f.mApp->mAltDown);
    // No key-up was sent. The app makes the releases itself, here in ascending key code: 17 is
    // Ctrl, 65 is 'A'.
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyUp 17", "KeyUp 65" }));
    EXPECT_FALSE(f.mApp->mWidgetManager->IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(f.mApp->mWidgetManager->IsKeyDown('A'));
    EXPECT_EQ(f.mApp->mLostFocus, 1);
    EXPECT_TRUE(f.mApp->IsMuted());
    f.Send(WM_ACTIVATEAPP, 1);
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(f.mApp->mHasFocus);
    EXPECT_EQ(f.mApp->mGotFocus, 1);
    EXPECT_FALSE(f.mApp->IsMuted());
}

TEST(MessageQueue, CtrlAltDTogglesTheDeveloperKeys)
{
    AppFixture f;
    // Both modifiers have to be down before the D arrives; VK_MENU is the Alt key.
    f.Send(WM_KEYDOWN, VK_CONTROL);
    f.Send(WM_KEYDOWN, VK_MENU);
    f.Send(WM_KEYDOWN, 'D');
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(f.mApp->mDebugKeysOn);
    EXPECT_EQ(f.mPlatform->GetFakeProcess().mPlayedSounds,
        (std::vector<std::string> { "c:\\windows\\media\\Windows XP Menu Command.wav" }));
}

TEST(MessageQueue, TheTimerWatchesThePendingUrl)
{
    AppFixture f;
    f.mApp->mRunning = true;
    f.mApp->mIsOpeningURL = true;
    f.mApp->mShutdownOnURLOpen = true;
    // The times start at the fake clock's present, so the delays measured below come only from the
    // Advance calls.
    f.mApp->mOpeningURLTime = f.Now();
    f.mApp->mLastTimerTime = f.Now();
    f.mApp->mLastBigDelayTime = f.Now();
    f.mApp->mActive = false;
    // The limit of 100 rounds, 10 seconds of fake time, lets the test fail instead of looping
    // forever if the flag is never cleared.
    for (int i = 0; i < 100 && f.mApp->mIsOpeningURL; ++i) {
        f.Clock().Advance(100);
        f.Send(WM_TIMER, 100);
        f.mApp->ProcessQueuedMessages(false);
    }
    EXPECT_FALSE(f.mApp->mIsOpeningURL);
    EXPECT_TRUE(f.mApp->mShutdown); // done, and asked to close afterwards
}

TEST(MessageQueue, MovingTheWindowKeepsItsPosition)
{
    AppFixture f;
    auto* window = f.Windows().FindWindow(f.MainWindow());
    // WM_MOVE carries the corner of the client area, here (123, 152). The window's own corner is
    // (120, 130), and the checks show that this one is kept.
    window->mPosition = { 120, 130 };
    f.Send(WM_MOVE, 0, MakeLParam(123, 152));
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_EQ(f.mApp->mPreferredX, 120);
    EXPECT_EQ(f.mApp->mPreferredY, 130);
}

TEST(MessageQueue, DuringPlaybackLiveInputIsIgnoredAndCharactersSteer)
{
    AppFixture f;
    f.mApp->mPlayingDemo = true;
    f.mApp->mDemoLength = 100000;
    // The characters take effect inside Send: nothing is processed from the queue until the end of
    // the test.
    f.Send(WM_CHAR, '+');
    EXPECT_EQ(f.mApp->mUpdateMultiplier, 1.5);
    f.Send(WM_CHAR, '=');
    EXPECT_EQ(f.mApp->mUpdateMultiplier, 1.0);
    f.Send(WM_CHAR, '4');
    // Digits jump to a point counted back from the end: '4' gives 88000 and '9' gives 99500.
    EXPECT_EQ(f.mApp->mDemoJumpTarget, 100000 - 12000);
    f.Send(WM_CHAR, '9');
    EXPECT_EQ(f.mApp->mDemoJumpTarget, 100000 - 500);
    f.Send(WM_CHAR, 'P');
    EXPECT_TRUE(f.mApp->mPaused);
    f.Send(WM_CHAR, 'S');
    EXPECT_EQ(f.mApp->GetMusicVolume(), 0.0);
    // Muting stores the volume it replaces, and 's' brings the same 0.85 back. Upper and lower
    // case therefore do opposite things.
    EXPECT_EQ(f.mApp->mDemoMusicVolume, 0.85);
    f.Send(WM_CHAR, 's');
    EXPECT_EQ(f.mApp->GetMusicVolume(), 0.85);
    f.Send(WM_KEYDOWN, 'A');
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(f.mWidget->mInput.empty());
    f.mApp->mPlayingDemo = false;
}
