/*
 * Checks when input in screensaver mode closes the program and when a long idle time stops updates
 * and drawing. Some tests run an application on a fake platform, where they control the clock, the
 * messages and the last-input tick; others call a Screensaver directly. Closing is judged by the
 * WM_CLOSE messages found among the posted ones, blanking by the global gScreenSaverBlanked. Idle
 * time is the current tick less the last-input tick, so that tick has to be set before a check is
 * made.
 */
#include "AppTestSupport.h"

#include "framework/app/Screensaver.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Clears the global blanking flag whatever a test leaves behind.
struct BlankingGuard {
    // Declared ahead of the fixture in a test, so it is destroyed after it and the flag is cleared
    // once the application is gone.
    BlankingGuard() { gScreenSaverBlanked = false; }
    ~BlankingGuard() { gScreenSaverBlanked = false; }
};

// Looks at posted messages only. A WM_CLOSE handed over with Send is not counted, so a count of 1
// after sending one means that the saver posted its own.
int CountPosted(AppFixture& f, uint32_t message)
{
    int n = 0;
    for (const Message& posted : f.Windows().GetPosted())
        n += posted.mMessage == message ? 1 : 0;
    return n;
}

// An application in screensaver mode; the pointer rests at (100, 100).
struct SaverFixture : AppFixture {
    SaverFixture()
    {
        // The pointer has a known place before the first move, so a test can say exactly which
        // positions are new.
        Windows().mMousePosition = { 100, 100 };
        mApp->mIsScreenSaver = true;
    }
    int64_t Move(int x, int y) { return Send(WM_MOUSEMOVE, 0, MakeLParam(x, y)); }
    int Closes() { return CountPosted(*this, WM_CLOSE); }
};

} // namespace

TEST(Screensaver, ThreeSmallMovesAreSwallowedAndTheFourthDistinctPositionCloses)
{
    SaverFixture f;
    // (101, 100), (102, 100) and (103, 101) are the three distinct positions that are let off; the
    // repeated (102, 100) uses up none of them.
    EXPECT_EQ(f.Move(101, 100), 0);
    EXPECT_EQ(f.Move(102, 100), 0);
    EXPECT_EQ(f.Move(102, 100), 0); // the same position does not count
    EXPECT_EQ(f.Move(103, 101), 0);
    EXPECT_EQ(f.Closes(), 0);
    // A swallowed move must not reach the application's own queue either.
    EXPECT_TRUE(f.mApp->mMessageQueue.empty());

    f.Move(104, 101);
    EXPECT_EQ(f.Closes(), 1);
    // The close is under way: later messages pass untouched.
    f.Move(110, 110);
    f.Send(WM_KEYDOWN, 'A');
    EXPECT_EQ(f.Closes(), 1);
}

TEST(Screensaver, InputClosesAtOnceWithoutAPassword)
{
    for (uint32_t message : { WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN }) {
        // Each message needs a fresh application: once a close is under way, further input posts
        // nothing more and the count would prove nothing.
        SaverFixture f;
        f.Send(message, 'A');
        EXPECT_EQ(f.Closes(), 1) << message;
        EXPECT_EQ(f.Windows().GetPosted().back().mWindow, f.MainWindow());
        // The posted close, pumped, shuts the program down.
        f.RunSteps(3);
        EXPECT_TRUE(f.mApp->mShutdown) << message;
    }
}

TEST(Screensaver, DeactivationAndCloseRequestsClose)
{
    for (uint32_t message : { WM_ACTIVATE, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_CLOSE }) {
        SaverFixture f;
        // A wParam of 0 makes the three activation messages mean deactivation. The sent WM_CLOSE
        // is not obeyed directly but answered with a posted one.
        f.Send(message, 0);
        EXPECT_EQ(f.Closes(), 1) << message;
    }
    SaverFixture f;
    f.Send(WM_ACTIVATEAPP, 1); // activation is no trigger
    EXPECT_EQ(f.Closes(), 0);
}

TEST(Screensaver, SystemCommandsThatWouldEndOrSwitchAreSwallowed)
{
    for (uint32_t command : { SC_CLOSE, SC_SCREENSAVE, SC_NEXTWINDOW, SC_PREVWINDOW }) {
        SaverFixture f;
        // Taken after the fixture is set up, so messages that start-up passed to default
        // processing do not disturb the comparison.
        const size_t before = f.mApp->mDefaultProcessed.size();
        // The result 0 together with an unchanged default-processing list shows that the command
        // stopped here; even SC_CLOSE leads to no WM_CLOSE.
        EXPECT_EQ(f.Send(WM_SYSCOMMAND, command), 0);
        EXPECT_EQ(f.mApp->mDefaultProcessed.size(), before) << command;
        EXPECT_EQ(f.Closes(), 0);
    }
}

TEST(Screensaver, AMonitorPowerDownDoesNotCloseThroughTheMessagesItCauses)
{
    SaverFixture f;
    // With SC_MONITORPOWER an lParam of 2 means the display is being shut off, which opens a
    // one-second hold on the triggers that this itself can set off.
    f.Send(WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    f.Clock().Advance(500);
    f.Send(WM_ACTIVATEAPP, 0);
    f.Send(WM_CLOSE);
    // Six distinct positions, 110 to 160, are more than the four that would otherwise close.
    for (int i = 1; i <= 6; ++i)
        f.Move(100 + 10 * i, 100);
    EXPECT_EQ(f.Closes(), 0);
    // A key still closes; and a second later the mouse does again.
    f.Send(WM_KEYDOWN, 'A');
    EXPECT_EQ(f.Closes(), 1);

    SaverFixture g;
    g.Send(WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    // At exactly 1000 ms the hold is already over. A second fixture is needed because f is closing
    // by now.
    g.Clock().Advance(1000);
    g.Send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(g.Closes(), 1);
}

TEST(Screensaver, MessagesOfOtherWindowsNeverClose)
{
    SaverFixture f;
    // The same key sent to the main window would close at once; here only the window id differs.
    f.mApp->MainWindowProc({ f.mApp->mInvisHWnd->Id(), WM_KEYDOWN, 'A', 0 });
    EXPECT_EQ(f.Closes(), 0);
}

TEST(IdleBlanking, UpdatesAndDrawingStopAfter58SecondsIdleAndResumeAtTheNextInput)
{
    BlankingGuard guard;
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    // The saver is enabled, not running, and set to 60 seconds. Blanking comes two seconds ahead
    // of it, at 58.
    f.Windows().mScreenSaver = { true, false, 60 };
    f.Windows().mHaveInput = true;
    f.Windows().mLastInputTick = f.Now();
    const uint32_t lastInput = f.Now();

    f.RunUntil([&]() { return gScreenSaverBlanked; }, 2000000);
    ASSERT_TRUE(gScreenSaverBlanked);
    const uint32_t blankedAt = f.Now();
    // Idle time must exceed 58000 ms, and as checks are a little over a second apart the blanking
    // may be noticed up to about that much later.
    EXPECT_GT(TimeDiff(blankedAt, lastInput), 58000);
    EXPECT_LE(TimeDiff(blankedAt, lastInput), 58000 + 1100);

    // Nothing is updated or drawn while blanked, however long it lasts.
    f.mTrace.mEvents.clear();
    for (int second = 0; second < 5; ++second) {
        f.RunSteps(200);
        // Moving the clock a full second each round lets further idle checks come due, so the
        // blanking has to outlast them and not just a single pass.
        f.Clock().Advance(1000);
    }
    EXPECT_EQ(f.mTrace.Count('U'), 0);
    EXPECT_EQ(f.mTrace.Count('P'), 0);
    EXPECT_TRUE(gScreenSaverBlanked);

    // The next input ends it at the next idle check; everything is redrawn.
    f.Windows().mLastInputTick = f.Now();
    f.RunSteps(200);
    // An idle check is due only after more than 1000 ms, so 1001 is the smallest step that
    // guarantees one.
    f.Clock().Advance(1001);
    f.RunUntil([&]() { return !gScreenSaverBlanked; }, 10000);
    EXPECT_FALSE(gScreenSaverBlanked);
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 2 && f.mTrace.Count('P') >= 1; }, 10000);
    EXPECT_GE(f.mTrace.Count('U'), 2);
    EXPECT_GE(f.mTrace.Count('P'), 1);
}

TEST(IdleBlanking, StaysWhileTheSystemSaverRuns)
{
    BlankingGuard guard;
    AppFixture f(5000);
    f.Windows().mScreenSaver = { true, false, 60 };
    f.Windows().mHaveInput = true;
    f.Windows().mLastInputTick = 5000;
    // Idle for 58001 ms, one more than the limit of 58000.
    f.mApp->CheckScreensaverIdle(5000 + 58001);
    EXPECT_TRUE(gScreenSaverBlanked);
    f.Windows().mScreenSaver.mRunning = true;
    // Input 500 ms before the check would normally end the blanking; the running system saver
    // alone holds it.
    f.Windows().mLastInputTick = 5000 + 60000;
    f.mApp->CheckScreensaverIdle(5000 + 60500);
    EXPECT_TRUE(gScreenSaverBlanked);
    f.Windows().mScreenSaver.mRunning = false;
    // The input tick is unchanged and the idle time is now 1000 ms, so the blanking ends just
    // because the system saver has stopped.
    f.mApp->CheckScreensaverIdle(5000 + 61000);
    EXPECT_FALSE(gScreenSaverBlanked);
}

TEST(IdleBlanking, WithTheSystemSaverOffNothingEverBlanks)
{
    BlankingGuard guard;
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.Windows().mScreenSaver = { false, false, 60 };
    f.Windows().mHaveInput = true;
    f.Windows().mLastInputTick = f.Now();
    // 130 seconds is more than twice the timeout, so a blanking that merely came late would show
    // too.
    f.RunUntil([&]() { return TimeDiff(f.Now(), 5000) > 130000; }, 2000000);
    EXPECT_FALSE(gScreenSaverBlanked);
    f.mTrace.mEvents.clear();
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 3; }, 1000);
    EXPECT_EQ(f.mTrace.Count('U'), 3);
}

TEST(IdleBlanking, NeitherInScreensaverModeNorInFullScreen)
{
    BlankingGuard guard;
    AppFixture f(5000);
    f.Windows().mScreenSaver = { true, false, 60 };
    f.Windows().mHaveInput = true;
    f.Windows().mLastInputTick = 5000;
    f.mApp->mIsScreenSaver = true;
    f.mApp->CheckScreensaverIdle(5000 + 100000);
    EXPECT_FALSE(gScreenSaverBlanked);
    // Screensaver mode is switched off before full screen is switched on, so the second check can
    // be held back by full screen alone.
    f.mApp->mIsScreenSaver = false;
    f.mApp->mIsPhysWindowed = false;
    f.mApp->CheckScreensaverIdle(5000 + 100000);
    EXPECT_FALSE(gScreenSaverBlanked);
}

TEST(IdleBlanking, ATimeoutOfTwoSecondsOrLessBlanksAfterOneSecond)
{
    BlankingGuard guard;
    AppFixture f(5000);
    f.Windows().mScreenSaver = { true, false, 2 };
    f.Windows().mHaveInput = true;
    f.Windows().mLastInputTick = 5000;
    // Two seconds less the usual two would leave no idle time at all, so one second is the least.
    // Exactly 1000 ms is not yet enough, 1001 is.
    f.mApp->CheckScreensaverIdle(6000);
    EXPECT_FALSE(gScreenSaverBlanked);
    f.mApp->CheckScreensaverIdle(6001);
    EXPECT_TRUE(gScreenSaverBlanked);
}

// While blanked, before loading is taken up as after, the loop sleeps between
// its message passes, still hands input to the widgets, and input ends the
// blanking at the next idle check.
TEST(IdleBlanking, TheBlankedLoopSleepsHandlesMessagesAndEndsAtInput)
{
    for (bool loaded : { false, true }) {
        BlankingGuard guard;
        AppFixture f(5000);
        f.mApp->mLoaded = loaded;
        f.Windows().mScreenSaver = { true, false, 60 };
        f.Windows().mHaveInput = true;
        f.Windows().mLastInputTick = 5000;
        f.Clock().Advance(60000);
        // Called directly, so that the blanking is in force before the loop takes its first step
        // in either loading state.
        f.mApp->CheckScreensaverIdle(f.Now());
        ASSERT_TRUE(gScreenSaverBlanked);

        f.mTrace.mEvents.clear();
        const uint32_t start = f.Now();
        // Posted rather than sent, so the loop's own message pass has to deliver it. It leaves
        // mLastInputTick alone, which is why the blanking survives this key.
        f.Windows().PostMessage({ f.MainWindow(), WM_KEYDOWN, 'A', 0 });
        f.RunSteps(100);
        // At least 40 sleeps in 100 steps, with the clock over 400 ms further on, shows that the
        // loop does not spin while blanked.
        EXPECT_GE(f.mTrace.Count('S'), 40) << loaded;
        EXPECT_GT(TimeDiff(f.Now(), start), 400) << loaded;
        EXPECT_EQ(f.mTrace.Count('U'), 0) << loaded;
        EXPECT_EQ(f.mTrace.Count('P'), 0) << loaded;
        EXPECT_EQ(f.mWidget->mInput, std::vector<std::string> { "KeyDown 65" }) << loaded;
        EXPECT_TRUE(gScreenSaverBlanked);

        f.Windows().mLastInputTick = f.Now();
        f.RunUntil([&]() { return !gScreenSaverBlanked; }, 1000);
        EXPECT_FALSE(gScreenSaverBlanked) << loaded;
        f.RunUntil([&]() { return f.mTrace.Count('U') >= 1; }, 1000);
        EXPECT_GE(f.mTrace.Count('U'), 1) << loaded;
    }
}

// The desktop's screen saver and monitor power-down may start only once
// loading is taken up, in a window, outside screensaver mode and with the
// power-down allowed.
TEST(IdleBlanking, TheDesktopSaverIsAllowedOnlyLoadedAndWindowed)
{
    AppFixture f(5000);
    FakeWindowSystem& windows = f.Windows();
    // The loop sets the switch as it runs, so a few steps must follow each change before the
    // answer is read.
    f.RunSteps(4);
    EXPECT_FALSE(windows.mScreenSaverAllowed) << "before loading";
    f.mApp->mLoaded = true;
    f.RunSteps(4);
    EXPECT_TRUE(windows.mScreenSaverAllowed) << "loaded, windowed";
    f.mApp->mIsPhysWindowed = false;
    f.RunSteps(4);
    EXPECT_FALSE(windows.mScreenSaverAllowed) << "full screen";
    f.mApp->mIsPhysWindowed = true;
    f.mApp->mAllowMonitorPowersave = false;
    f.RunSteps(4);
    EXPECT_FALSE(windows.mScreenSaverAllowed) << "power-down refused";
    // Each condition is restored before the next is broken, so every refusal has a single cause.
    f.mApp->mAllowMonitorPowersave = true;
    f.RunSteps(4);
    EXPECT_TRUE(windows.mScreenSaverAllowed);
    f.mApp->mIsScreenSaver = true;
    f.RunSteps(4);
    EXPECT_FALSE(windows.mScreenSaverAllowed) << "screensaver mode";
}

// The Screensaver itself, and what the application hands it.

TEST(ScreensaverService, AnIdleCheckIsDueOnlyAfterMoreThanASecond)
{
    Screensaver saver;
    EXPECT_TRUE(saver.IdleCheckDue(5000));
    // Exactly 1000 ms is too early, and the refused question does not restart the interval: 6001
    // is still measured from 5000.
    EXPECT_FALSE(saver.IdleCheckDue(6000));
    EXPECT_TRUE(saver.IdleCheckDue(6001));
    EXPECT_FALSE(saver.IdleCheckDue(6001));
}

TEST(ScreensaverService, OnlyAChangeOfTheDesktopSwitchIsPassedOn)
{
    ScopedFakePlatform platform(5000);
    FakeWindowSystem& windows = platform->GetFakeWindows();
    Screensaver saver;
    saver.SetDesktopSaverAllowed(false);
    EXPECT_FALSE(windows.mScreenSaverAllowed);
    // Another party turns it on; the same answer again is not repeated.
    windows.mScreenSaverAllowed = true;
    // The saver compares with the last answer it gave, not with the desktop's present state, so
    // the other party's setting stands.
    saver.SetDesktopSaverAllowed(false);
    EXPECT_TRUE(windows.mScreenSaverAllowed);
    saver.SetDesktopSaverAllowed(true);
    EXPECT_TRUE(windows.mScreenSaverAllowed);
}

// The check answers true exactly once: when the blanking ends.
TEST(ScreensaverService, TheCheckReportsTheEndOfTheBlanking)
{
    BlankingGuard guard;
    ScopedFakePlatform platform(5000);
    FakeWindowSystem& windows = platform->GetFakeWindows();
    windows.mScreenSaver = { true, false, 60 };
    Screensaver saver;
    uint32_t lastInput = 5000;
    // The start of the blanking is not reported; the return value speaks of its end alone.
    EXPECT_FALSE(saver.CheckIdle(5000 + 58001, false, lastInput));
    EXPECT_TRUE(gScreenSaverBlanked);
    lastInput = 5000 + 59000;
    EXPECT_TRUE(saver.CheckIdle(5000 + 59500, false, lastInput));
    EXPECT_FALSE(gScreenSaverBlanked);
    EXPECT_FALSE(saver.CheckIdle(5000 + 59600, false, lastInput));
}

// Without the last-input query the idle time runs from the application's
// own mLastUserInputTick; with it, the query's answer lands in that field.
TEST(ScreensaverService, TheApplicationsLastInputTickIsTheOneTheCheckUses)
{
    BlankingGuard guard;
    AppFixture f(5000);
    f.Windows().mScreenSaver = { true, false, 60 };
    f.Windows().mHaveInput = true;
    f.Windows().mLastInputTick = 5000;
    gGetLastInputInfo = false;
    f.mApp->mLastUserInputTick = 40000;
    // Exactly 58000 ms after the application's own tick. Had the query's 5000 been used, the idle
    // time would be 93000 ms and this would blank.
    f.mApp->CheckScreensaverIdle(40000 + 58000);
    EXPECT_FALSE(gScreenSaverBlanked);
    EXPECT_EQ(f.mApp->mLastUserInputTick, 40000u);
    f.mApp->CheckScreensaverIdle(40000 + 58001);
    EXPECT_TRUE(gScreenSaverBlanked);

    // The switch is global, so it is also back on for the tests that follow.
    gGetLastInputInfo = true;
    f.Windows().mLastInputTick = 99000;
    f.mApp->CheckScreensaverIdle(99500);
    EXPECT_EQ(f.mApp->mLastUserInputTick, 99000u);
    EXPECT_FALSE(gScreenSaverBlanked);
}

// Only the main window's messages close the saver; before it exists none do.
TEST(ScreensaverService, WithoutAMainWindowNothingCloses)
{
    ScopedFakePlatform platform(5000);
    Screensaver saver;
    int64_t result = -1;
    // The second argument is the main window's id, with 0 while there is none. The same key passed
    // with id 7 posts the close, yet Filter still returns false: the key is not swallowed.
    EXPECT_FALSE(saver.Filter({ 7, WM_KEYDOWN, 'A', 0 }, 0, result));
    EXPECT_TRUE(platform->GetFakeWindows().GetPosted().empty());
    EXPECT_FALSE(saver.Filter({ 7, WM_KEYDOWN, 'A', 0 }, 7, result));
    ASSERT_EQ(platform->GetFakeWindows().GetPosted().size(), 1u);
    EXPECT_EQ(platform->GetFakeWindows().GetPosted()[0].mMessage, static_cast<uint32_t>(WM_CLOSE));
}
