/*
 * Runs the application against a fake platform and a scripted display to check window placement,
 * the reaction to display results, frame presentation and mode switches. A test fills in its
 * wishes and the queue of results first, then starts the application through the fixture, and
 * afterwards compares the recorded display attempts, flags, boxes and window state. The order
 * matters because the first display initialisation happens inside that start and already consumes
 * the queue. The lost-display flag is a global, so the presentation tests guard it against leaking
 * from one test into the next.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The position in this table is the result code itself, so the order must stay as it is: 4 is
// RESULT_EXCLUSIVE_FAIL, 5 is RESULT_DISPCHANGE_FAIL and 6 is RESULT_INVALID_COLORDEPTH.
const char* const kResultNames[] = { "RESULT_OK", "RESULT_FAIL", "RESULT_DD_CREATE_FAIL",
    "RESULT_SURFACE_FAIL", "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL", "RESULT_INVALID_COLORDEPTH" };

// A display whose initialisations answer a scripted series of results (0
// once the script is used up) and which names them as the display does.
class ScriptedDisplay : public FakeDisplay {
public:
    // Consumed from the front, one entry per Init call. With { 5, 6 } the first attempt answers 5,
    // the second 6 and a third would answer 0.
    std::deque<int> mResults;
    // Gets one entry per Init call in call order, so { true, false } reads as a windowed attempt
    // followed by a full-screen one.
    std::vector<bool> mInitWindowed;
    // Holds the 3D setting as it stood when Init was entered, which shows whether a retry was made
    // with 3D already switched off.
    std::vector<bool> mInit3D;
    // The fatal box quotes this text after the result's name, so tests that expect that box spell
    // it out too.
    std::string mError = "CreateSurface Windowed DrawSurface: E_OUTOFMEMORY";
    bool mFresh3DVerdict = false;

    // Replaces the base initialisation entirely, which is why it has to count the call itself. The
    // request is recorded before the result is chosen, so failed attempts appear in the lists as
    // well.
    int Init(Window*, bool windowed) override
    {
        ++mInitCount;
        mInitWindowed.push_back(windowed);
        mInit3D.push_back(mIs3D);
        // Calling front() on an empty deque is undefined, so the used-up script has to be handled
        // first.
        if (mResults.empty())
            return 0;
        const int result = mResults.front();
        mResults.pop_front();
        return result;
    }
    std::string GetErrorText() override { return mError; }
    std::string GetResultName(int result) override
    {
        // The range check keeps codes without a table entry from reading past the array. Result 7,
        // which some tests script, is therefore named RESULT_UNKNOWN.
        return result >= 0 && result <= 6 ? kResultNames[result] : "RESULT_UNKNOWN";
    }
    bool Has3DTestFreshResult() override { return mFresh3DVerdict; }
};

class ModeApp : public TestApp {
public:
    // Points to the same object as mFakeDisplay, but with the scripted type, so tests reach the
    // script and the records without a cast.
    ScriptedDisplay* mDisplay;

    ModeApp()
    {
        // The display held by the base is freed before its pointer is overwritten. The exchange
        // happens during construction, so Init already meets the scripted display.
        delete mFakeDisplay;
        mFakeDisplay = mDisplay = new ScriptedDisplay();
    }
};

// A fake platform and an application not yet initialised, so that a test
// can set the wishes and the display's answers first.
struct ModeFixture {
    // The fake clock starts at 5000, the tick that the recovery tests later expect. The platform
    // is declared before the application, so it exists when the application is constructed and is
    // still there when the destructor deletes it.
    ScopedFakePlatform mPlatform { 5000 };
    ModeApp* mApp = new ModeApp();

    ~ModeFixture()
    {
        // These tests call neither Start nor LaunchLoadingThread, so the fixture marks the loading
        // thread as completed itself before the application is destroyed.
        mApp->mLoadingThreadCompleted = true;
        delete mApp;
    }
    FakeWindowSystem& Windows() { return mPlatform->GetFakeWindows(); }
    std::vector<FakeMessageBoxes::Shown>& Boxes() { return mPlatform->GetFakeMessageBoxes().mShown; }
    // Looks the window up by its current id at each call, because a mode switch replaces the
    // window. It needs a main window, so it is for use after an Init that succeeded.
    FakeWindow* Main() { return Windows().FindWindow(mApp->mHWnd->Id()); }
    // Init, turning the fake exit into its code (-1: no exit).
    int InitExitCode()
    {
        // The fake platform throws where a real process would end. The exception leaves Init half
        // done, but the application object survives and can still be inspected and deleted.
        try {
            mApp->Init();
        } catch (const FakeExit& exit) {
            return exit.mCode;
        }
        return -1;
    }
};

// Clears the global flag on entry and on exit, so a test starts from a working display and leaves
// one behind even when an ASSERT returns early.
struct LostFlagGuard {
    LostFlagGuard() { gDisplayLost = false; }
    ~LostFlagGuard() { gDisplayLost = false; }
};

} // namespace

TEST(WindowPlacement, WithoutAPreferredPositionTheWindowIsCentredAtTheGoldenSection)
{
    ModeFixture f;
    // A work area that does not begin at (0, 0) shows that its origin is added to the computed
    // position.
    f.Windows().mWorkArea = { 10, 20, 1024, 738 };
    f.Windows().mFrame = { 3, 22, 3, 3 };
    ASSERT_EQ(f.InitExitCode(), -1);
    FakeWindow* window = f.Main();
    ASSERT_NE(window, nullptr);
    // Made at (64, 64), then moved: outer size 646 x 505, centred; the
    // client stands inside the frame.
    EXPECT_EQ(window->GetDesc().mX, 64);
    EXPECT_EQ(window->GetDesc().mY, 64);
    EXPECT_EQ(window->GetDesc().mKind, WINDOW_KIND_FRAMED);
    EXPECT_EQ(window->GetDesc().mWidth, 640);
    EXPECT_EQ(window->GetDesc().mHeight, 480);
    // Across, half of the spare 378 pixels is 189, giving 10 + 189 + 3 = 202. Down, 38.2% of the
    // spare 233 pixels is 89, giving 20 + 89 + 22 = 131.
    EXPECT_EQ(window->mPosition, (PlatformPoint { 10 + (1024 - 646) / 2 + 3, 20 + 89 + 22 }));
    EXPECT_TRUE(f.mApp->mIsPhysWindowed);
    EXPECT_EQ(window->mTimers[100], 10u);
}

TEST(WindowPlacement, APreferredPositionIsKeptWithTheFrameFourPixelsInsideTheWorkArea)
{
    // Four pixels inside the work area leave the frame x from 14 to 1030 and y from 24 to 754.
    // Wishing for (900, 50) puts the frame's left edge at 897, beyond 1030 - 646 = 384, so the
    // client ends at 387. Wishing for y = 700 is pulled up to 754 - 505 + 22 = 271. The last two
    // cases stand exactly on the limit, which is kept, and one pixel outside it, which is moved.
    struct Case {
        int mPreferredX, mPreferredY, mX, mY;
    };
    // Work area (10, 20, 1024, 738), outer size 646 x 505; the preferred
    // place is the client's, 3 px right of the frame's left edge and 22 px
    // below its top.
    for (const Case& c :
        { Case { 100, 100, 100, 100 }, Case { 900, 50, 1030 - 646 + 3, 50 }, Case { 0, 0, 14 + 3, 24 + 22 },
            Case { 200, 700, 200, 754 - 505 + 22 }, Case { 17, 46, 17, 46 }, Case { 16, 45, 17, 46 } }) {
        ModeFixture f;
        f.Windows().mWorkArea = { 10, 20, 1024, 738 };
        f.Windows().mFrame = { 3, 22, 3, 3 };
        f.mApp->mPreferredX = c.mPreferredX;
        f.mApp->mPreferredY = c.mPreferredY;
        ASSERT_EQ(f.InitExitCode(), -1);
        EXPECT_EQ(f.Main()->mPosition, (PlatformPoint { c.mX, c.mY }))
            << c.mPreferredX << "," << c.mPreferredY;
    }
}

TEST(WindowPlacement, FullScreenIsAVisibleWindowAtTheOrigin)
{
    ModeFixture f;
    f.mApp->mIsWindowed = false;
    ASSERT_EQ(f.InitExitCode(), -1);
    const WindowDesc& desc = f.Main()->GetDesc();
    EXPECT_EQ(desc.mKind, WINDOW_KIND_FULLSCREEN);
    EXPECT_EQ(desc.mX, 0);
    EXPECT_EQ(desc.mY, 0);
    EXPECT_TRUE(desc.mVisible);
    EXPECT_FALSE(f.mApp->mIsPhysWindowed);
    // A single entry means that full screen was tried directly, without a windowed attempt before
    // it.
    EXPECT_EQ(f.mApp->mDisplay->mInitWindowed, std::vector<bool> { false });
}

TEST(DisplayResults, AWindowedDesktopOfTheWrongDepthForcesFullScreenAndDisablesAltEnter)
{
    ModeFixture f;
    // The windowed attempt answers 6, the wrong colour depth. The script is then used up, so the
    // full-screen retry gets 0 and Init completes without a box.
    f.mApp->mDisplay->mResults = { 6 };
    ASSERT_EQ(f.InitExitCode(), -1);
    EXPECT_TRUE(f.mApp->mForceFullscreen);
    EXPECT_FALSE(f.mApp->mIsWindowed);
    EXPECT_FALSE(f.mApp->mIsPhysWindowed);
    EXPECT_EQ(f.mApp->mDisplay->mInitWindowed, (std::vector<bool> { true, false }));
    EXPECT_TRUE(f.Boxes().empty());

    // Alt+Enter no longer switches, and asking for a window keeps full screen.
    const int inits = f.mApp->mDisplay->mInitCount;
    // The key press may only be queued by the window procedure, so the queue is processed before
    // the count is compared. An unchanged count shows that no switch took place.
    f.mApp->MainWindowProc({ f.mApp->mHWnd->Id(), WM_SYSKEYDOWN, VK_RETURN, KEY_LPARAM_ALT_HELD });
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_EQ(f.mApp->mDisplay->mInitCount, inits);
    // The forced state outranks the wish, so the request for a window leaves mIsWindowed false.
    f.mApp->SetWindowedMode(true);
    EXPECT_FALSE(f.mApp->mIsWindowed);
}

TEST(DisplayResults, FullScreenRefusedRunsWindowed)
{
    // Both refusals, 4 and 5, lead to the same fallback. It is the mirror image of the wrong-depth
    // case: full screen is tried first, then a window.
    for (int refused : { 4, 5 }) {
        ModeFixture f;
        f.mApp->mIsWindowed = false;
        f.mApp->mDisplay->mResults = { refused };
        ASSERT_EQ(f.InitExitCode(), -1) << refused;
        EXPECT_TRUE(f.mApp->mForceWindowed);
        EXPECT_TRUE(f.mApp->mIsWindowed);
        EXPECT_TRUE(f.mApp->mIsPhysWindowed);
        EXPECT_EQ(f.mApp->mDisplay->mInitWindowed, (std::vector<bool> { false, true }));
        // The widgets must draw to the screen image of the display that finally came up, so the
        // image is checked after the retry.
        EXPECT_EQ(f.mApp->mWidgetManager->mImage, &f.mApp->mDisplay->mScreen);
        EXPECT_TRUE(f.Boxes().empty());
    }
}

TEST(DisplayResults, AThreeDFailureSwitchesThreeDOffWithoutAnError)
{
    {
        ModeFixture f;
        f.mApp->mDisplay->mResults = { 7 };
        ASSERT_EQ(f.InitExitCode(), -1);
        EXPECT_TRUE(f.Boxes().empty());
        EXPECT_FALSE(f.mApp->IsHardware3DOn());
    }
    // With 3D on, result 3 is handled like 7: 3D goes off and the display is initialised again.
    // The same 3 with 3D off is fatal, as the next test shows.
    for (int failure : { 7, 3 }) {
        ModeFixture f;
        f.mApp->mDisplay->mIs3D = true;
        f.mApp->mDisplay->mResults = { failure, 0 };
        ASSERT_EQ(f.InitExitCode(), -1) << failure;
        EXPECT_TRUE(f.Boxes().empty());
        EXPECT_FALSE(f.mApp->IsHardware3DOn());
        // The second attempt must already run without 3D. If the setting changed only afterwards,
        // this list would read { true, true }.
        EXPECT_EQ(f.mApp->mDisplay->mInit3D, (std::vector<bool> { true, false }));
        EXPECT_TRUE(f.mApp->mUserChanged3DSetting);
        EXPECT_EQ(f.mApp->mWidgetManager->mImage, &f.mApp->mDisplay->mScreen);
    }
}

TEST(DisplayResults, AnyOtherFailureWithoutThreeDIsFatal)
{
    for (int failure : { 1, 2, 3 }) {
        ModeFixture f;
        f.mApp->mDisplay->mResults = { failure };
        EXPECT_EQ(f.InitExitCode(), 1);
        // An ASSERT rather than an EXPECT, because the lines below index the first box and would
        // read past an empty list.
        ASSERT_EQ(f.Boxes().size(), 1u);
        EXPECT_EQ(f.Boxes()[0].mText,
            std::string("Failed to initialize DirectDraw: ") + kResultNames[failure]
                + " CreateSurface Windowed DrawSurface: E_OUTOFMEMORY");
        EXPECT_EQ(f.Boxes()[0].mCaption, "FATAL ERROR");
    }
    // Full screen answering a wrong depth is no reason to switch either.
    ModeFixture f;
    f.mApp->mIsWindowed = false;
    f.mApp->mDisplay->mResults = { 6 };
    EXPECT_EQ(f.InitExitCode(), 1);
    ASSERT_EQ(f.Boxes().size(), 1u);
    EXPECT_EQ(f.Boxes()[0].mText,
        "Failed to initialize DirectDraw: RESULT_INVALID_COLORDEPTH CreateSurface Windowed DrawSurface: "
        "E_OUTOFMEMORY");
}

TEST(DisplayResults, NoUsableModeAtAllAsksForSixteenBitColour)
{
    // Full screen refused, then the window finds the wrong depth.
    ModeFixture f;
    f.mApp->mIsWindowed = false;
    // Result 5 rules out full screen and result 6 rules out the window. Since full screen has
    // already failed, the wrong depth cannot send the application back there, and it exits with
    // code 1.
    f.mApp->mDisplay->mResults = { 5, 6 };
    EXPECT_EQ(f.InitExitCode(), 1);
    ASSERT_EQ(f.Boxes().size(), 1u);
    EXPECT_EQ(f.Boxes()[0].mText, "Please set your desktop color depth to 16 bit.");
    EXPECT_EQ(f.Boxes()[0].mCaption, "FATAL ERROR");
}

TEST(DisplayResults, AFreshThreeDVerdictDropsTheStoredChoice)
{
    ModeFixture f;
    f.mApp->mRegistryKey = "Kolvi\\Test";
    ASSERT_EQ(f.InitExitCode(), -1);
    // The value is stored after Init, so it is the second window creation, with the fresh verdict
    // set, that has to remove it.
    f.mApp->WriteRegistryBool("Is3D", true);
    f.mApp->mDisplay->mFresh3DVerdict = true;
    f.mApp->CreateMainWindow();
    int stored = 0;
    EXPECT_FALSE(f.mApp->ReadRegistryInt("Is3D", stored));
}

TEST(DisplayResults, AStoredThreeDChoiceIsTakenAtTheFirstWindowOnly)
{
    ModeFixture f;
    f.mApp->mRegistryKey = "Kolvi\\Test";
    f.mApp->mAutoEnable3D = true;
    f.mApp->WriteRegistryBool("Is3D", true);
    ASSERT_EQ(f.InitExitCode(), -1);
    // The first window uses up the automatic choice by clearing this flag. The false stored below
    // is therefore not looked at when the window is made again, and 3D stays on.
    EXPECT_FALSE(f.mApp->mAutoEnable3D);
    EXPECT_TRUE(f.mApp->mTest3D);
    EXPECT_EQ(f.mApp->mDisplay->mInit3D, std::vector<bool> { true });
    f.mApp->WriteRegistryBool("Is3D", false);
    f.mApp->CreateMainWindow();
    EXPECT_TRUE(f.mApp->IsHardware3DOn());
}

TEST(PresentFrame, AFailedPresentationMarksTheDisplayLostAndRecoversWhileActive)
{
    LostFlagGuard guard;
    ModeFixture f;
    ASSERT_EQ(f.InitExitCode(), -1);
    ScriptedDisplay* display = f.mApp->mDisplay;
    const int inits = display->mInitCount;
    gD3DSetRenderTargetFailed = true;
    display->mRedrawFails = true;
    f.mApp->PresentFrame(nullptr);
    // The new initialisation answers 0, yet the flag remains set: only a presentation that works
    // clears it, as the second half of the test shows.
    EXPECT_TRUE(gDisplayLost);
    EXPECT_FALSE(gD3DSetRenderTargetFailed);
    EXPECT_EQ(display->mInitCount, inits + 1);
    EXPECT_EQ(f.mApp->mDisplayPacing.LastRecoveryTick(), 5000u);
    EXPECT_EQ(f.mApp->mWidgetManager->mImage, &display->mScreen);

    display->mRedrawFails = false;
    f.mApp->PresentFrame(nullptr);
    EXPECT_FALSE(gDisplayLost);
    // The working frame also resets the recovery tick to 0, so a later loss need not wait for the
    // interval counted from 5000.
    EXPECT_EQ(f.mApp->mDisplayPacing.LastRecoveryTick(), 0u);
}

TEST(PresentFrame, InactiveWindowedRecoveryWaitsMoreThanASecondBetweenAttempts)
{
    LostFlagGuard guard;
    ModeFixture f;
    ASSERT_EQ(f.InitExitCode(), -1);
    ScriptedDisplay* display = f.mApp->mDisplay;
    FakeClock& clock = f.mPlatform->GetFakeClock();
    f.mApp->mActive = false;
    display->mRedrawFails = true;
    // Result 3 without 3D would be fatal during Init. During recovery it just leaves the display
    // lost for another try, so no box may appear.
    display->mResults = { 3, 3, 3, 3 };
    const int inits = display->mInitCount;

    f.mApp->PresentFrame(nullptr); // more than a second since tick 0
    EXPECT_EQ(display->mInitCount, inits + 1);
    EXPECT_EQ(f.mApp->mWidgetManager->mImage, nullptr); // a failed attempt leaves it forgotten
    // The first attempt was at tick 5000. At 6000 exactly 1000 ms have passed, which is not
    // enough; at 6001 the next attempt is due.
    clock.Advance(1000);
    f.mApp->PresentFrame(nullptr);
    EXPECT_EQ(display->mInitCount, inits + 1);
    clock.Advance(1);
    f.mApp->PresentFrame(nullptr);
    EXPECT_EQ(display->mInitCount, inits + 2);
    EXPECT_TRUE(gDisplayLost);
    EXPECT_TRUE(f.Boxes().empty());
}

TEST(PresentFrame, NoRecoveryWhileMinimisedOrInactiveInFullScreen)
{
    LostFlagGuard guard;
    ModeFixture f;
    ASSERT_EQ(f.InitExitCode(), -1);
    ScriptedDisplay* display = f.mApp->mDisplay;
    FakeClock& clock = f.mPlatform->GetFakeClock();
    display->mRedrawFails = true;
    const int inits = display->mInitCount;

    // The application is still active here, so it is the minimised state alone that holds recovery
    // back, however long the wait.
    f.mApp->mMinimized = true;
    f.mApp->PresentFrame(nullptr);
    clock.Advance(5000);
    f.mApp->PresentFrame(nullptr);
    EXPECT_TRUE(gDisplayLost);
    EXPECT_EQ(display->mInitCount, inits);

    f.mApp->mMinimized = false;
    f.mApp->mActive = false;
    // Sets the flag by hand without a real mode switch, so the initialisation count is not
    // disturbed.
    f.mApp->mIsPhysWindowed = false;
    clock.Advance(5000);
    f.mApp->PresentFrame(nullptr);
    EXPECT_EQ(display->mInitCount, inits);
}

TEST(PresentFrame, RecoveryResultsSwitchToFullScreenOrOffThreeD)
{
    LostFlagGuard guard;
    {
        ModeFixture f;
        ASSERT_EQ(f.InitExitCode(), -1);
        f.mApp->mDisplay->mRedrawFails = true;
        f.mApp->mDisplay->mResults = { 6 };
        f.mApp->PresentFrame(nullptr);
        EXPECT_TRUE(f.mApp->mForceFullscreen);
        EXPECT_FALSE(f.mApp->mIsWindowed);
    }
    {
        ModeFixture f;
        ASSERT_EQ(f.InitExitCode(), -1);
        // 3D is switched on after Init, so the first initialisation ran without it and the
        // scripted 7 meets the recovery with 3D on.
        f.mApp->mDisplay->mIs3D = true;
        f.mApp->mDisplay->mRedrawFails = true;
        f.mApp->mDisplay->mResults = { 7 };
        f.mApp->PresentFrame(nullptr);
        EXPECT_FALSE(f.mApp->IsHardware3DOn());
        EXPECT_EQ(f.mApp->mWidgetManager->mImage, &f.mApp->mDisplay->mScreen);
    }
}

TEST(PresentFrame, NothingIsPresentedWhileDrawingBlankedOrShutDown)
{
    LostFlagGuard guard;
    ModeFixture f;
    ASSERT_EQ(f.InitExitCode(), -1);
    ScriptedDisplay* display = f.mApp->mDisplay;
    // With redraws failing, a presentation that got through would set gDisplayLost. The flag
    // staying false therefore proves that the calls returned early.
    display->mRedrawFails = true;
    f.mApp->mIsDrawing = true;
    f.mApp->PresentFrame(nullptr);
    f.mApp->mIsDrawing = false;
    gScreenSaverBlanked = true;
    f.mApp->PresentFrame(nullptr);
    // This flag is global and the guard does not cover it, so it is put back by hand.
    gScreenSaverBlanked = false;
    EXPECT_FALSE(gDisplayLost);
}

TEST(ScreenModes, SwitchingModesRecreatesTheWindowAndKeepsThreeDAsAsked)
{
    ModeFixture f;
    ASSERT_EQ(f.InitExitCode(), -1);
    const WindowId first = f.mApp->mHWnd->Id();
    f.mApp->SetWindowedMode(false);
    EXPECT_NE(f.mApp->mHWnd->Id(), first);
    EXPECT_FALSE(f.mApp->mIsPhysWindowed);
    EXPECT_TRUE(f.Main()->mVisible);
    // The same mode again only passes the 3D wish on.
    const int inits = f.mApp->mDisplay->mInitCount;
    f.mApp->ChangeScreenMode(false, false, false);
    EXPECT_EQ(f.mApp->mDisplay->mInitCount, inits);
    // Asks for the mode already in use, but unlike the call above it does initialise the display
    // once more.
    f.mApp->ReapplyScreenMode();
    EXPECT_EQ(f.mApp->mDisplay->mInitCount, inits + 1);
}
