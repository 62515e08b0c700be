/*
 * Follows the application object through its life: construction, Init, the main loop, the loading
 * thread, shutdown and process exit, and also its registry access. Fakes stand in for the
 * platform, so the tests read windows, boxes, settings and debug lines afterwards, and a process
 * end arrives as an exception. Several checks concern what happens in the destructor, and there
 * the application lives in an inner scope that closes before the results are read. Real threads
 * are used for loading and for calls from outside the main thread. The two death tests need a real
 * process end and run in a child process.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Begins with a blank because the caption prefix goes directly before it. With the prefix empty,
// the blank remains at the front.
const char* const kCaption = " Hardware Acceleration Confirmation";
const char* const kFirstQuestion = "Hardware Acceleration was switched on during this session.\r\n"
                                   "If this resulted in slower performance, it should be switched off.\r\n"
                                   "Would you like to keep Hardware Acceleration switched on?";
const char* const kSecondQuestion
    = "Hardware Acceleration may not have been working correctly during this session.\r\n"
      "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
      "Would you like to keep Hardware Acceleration switched on?";

// A music interface that records what it is told.
class RecordingMusic : public MusicInterface {
public:
    // Belongs to the test and has to be set before the first call, since the methods write through
    // it unchecked.
    std::vector<std::string>* mLog = nullptr;
    void StopAllMusic() override { mLog->push_back("StopAllMusic"); }
    void SetVolume(double volume) override { mLog->push_back("MusicVolume " + std::to_string(volume)); }
    void Update() override { mLog->push_back("MusicUpdate"); }
};

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(AppObject, ConstructionSetsTheDefaults)
{
    ScopedFakePlatform platform(7000);
    TestApp app;
    EXPECT_EQ(gAppBase, &app);
    EXPECT_EQ(gCrashApp, &app);
    EXPECT_EQ(app.mProductName, "Product");
    EXPECT_EQ(app.mTitle, "KolviApp");
    EXPECT_EQ(app.mDemoFileName, "kolviapp.dmo");
    EXPECT_EQ(app.mWidth, 640);
    EXPECT_EQ(app.mHeight, 480);
    EXPECT_EQ(app.mFrameTime, 10);
    EXPECT_EQ(app.mUpdateMultiplier, 1.0);
    EXPECT_EQ(app.mMusicVolume, 0.85);
    EXPECT_EQ(app.mSfxVolume, 0.85);
    EXPECT_EQ(app.mSyncRefreshRate, 100);
    EXPECT_EQ(app.mTimeLoaded, 7000u);
    EXPECT_EQ(app.mNextDrawTick.load(), 7000u);
    EXPECT_EQ(app.mLastDrawTick, 7000u);
    EXPECT_EQ(app.mPrimaryThreadId, 0u);
    // A count of the built-in strings; adding a default string to the application means changing
    // this number.
    EXPECT_EQ(app.mStringTable.size(), 8u);
    EXPECT_EQ(app.GetTableString("DIALOG_BUTTON_CANCEL", ""), "CANCEL");
    EXPECT_EQ(app.GetTableString("NEW_VERSION_BODY", ""),
        "There is an update available for this product.  Would you like to visit the web site to download "
        "it?");
    EXPECT_EQ(app.GetTableString("RegistryKey", "fallback"), "fallback");
    // The table maps a sum of two bytes, 0 to 255 + 255 = 510, to a byte: values up to 255 stay
    // and larger ones become 255. The checks stand at both ends and on either side of the limit.
    EXPECT_EQ(app.mSaturationTable[0], 0);
    EXPECT_EQ(app.mSaturationTable[255], 255);
    EXPECT_EQ(app.mSaturationTable[256], 255);
    EXPECT_EQ(app.mSaturationTable[510], 255);
    EXPECT_EQ(app.GetSaturationTable(), app.mSaturationTable);
    ASSERT_NE(app.mWidgetManager, nullptr);
    EXPECT_EQ(app.mWidgetManager->mApp, &app);
}

TEST(AppObject, InitCreatesTheWindowsDisplayAndSound)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.Init();
    EXPECT_TRUE(app.mInitialized);
    EXPECT_EQ(app.mPrimaryThreadId, CurrentThreadId());
    ASSERT_TRUE(app.mInvisHWnd);
    EXPECT_EQ(app.mInvisHWnd->Kind(), WINDOW_KIND_MESSAGE_ONLY);
    ASSERT_TRUE(app.mHWnd);
    EXPECT_EQ(app.mHWnd->GetUserData(), &app);
    EXPECT_EQ(app.mDDInterface, app.mFakeDisplay);
    EXPECT_EQ(app.mFakeDisplay->mInitCount, 1);
    EXPECT_EQ(app.mWidgetManager->mImage, &app.mFakeDisplay->mScreen);
    EXPECT_EQ(app.mWidgetManager->mWidth, 640);
    EXPECT_NE(app.mSoundManager, nullptr);
    EXPECT_NE(app.mMusicInterface, nullptr);
    EXPECT_TRUE(app.mHandCursor);
    EXPECT_TRUE(app.mDraggingCursor);
    EXPECT_EQ(app.mHandCursor->mHotX, 11);
    EXPECT_EQ(app.mHandCursor->mHotY, 4);
    EXPECT_EQ(app.mDraggingCursor->mHotX, 15);
    EXPECT_EQ(app.mDraggingCursor->mHotY, 10);
    // The timer that drives the mouse and URL checks.
    auto* window = platform->GetFakeWindows().FindWindow(app.mHWnd->Id());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mTimers.at(100), 10u);
    // Centred: the frame at (1024 - 646) / 2 and 38.2% of 738 - 505, the
    // client inside it.
    EXPECT_EQ(window->mPosition.mX, 189 + 3);
    EXPECT_EQ(window->mPosition.mY, 89 + 22);
}

TEST(AppObject, AWindowAsLargeAsTheScreenStartsInFullScreen)
{
    ScopedFakePlatform platform;
    TestApp app;
    // The width equals the 1024 pixels of the fake desktop. The application still wishes for a
    // window, and Init is what turns that wish into full screen.
    app.mWidth = 1024;
    app.mHeight = 600;
    app.Init();
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_FALSE(app.mIsPhysWindowed);
    EXPECT_EQ(app.mHWnd->Kind(), WINDOW_KIND_FULLSCREEN);
}

TEST(AppObject, WithoutTheSoundLibraryInitShowsTheDirectXBoxAndExits)
{
    ScopedFakePlatform platform;
    platform->GetFakeProcess().mHasSoundLibrary = false;
    TestApp app;
    try {
        app.Init();
        FAIL() << "Init returned";
    } catch (const FakeExit& exit) {
        EXPECT_EQ(exit.mCode, 1); // a failure, not a success
    }
    const auto& shown = platform->GetFakeMessageBoxes().mShown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].mCaption, "You need DirectX");
    EXPECT_EQ(
        shown[0].mText.rfind("This application requires DirectX to run.  You can get DirectX at ", 0), 0u);
    EXPECT_EQ(shown[0].mFlags, MB_OK | MB_ICONERROR);
    // The library is checked before the main window is made, so there must be no window left
    // behind.
    EXPECT_FALSE(app.mHWnd);
}

TEST(AppObject, ASecondCopySignalsTheFirstAndExits)
{
    ScopedFakePlatform platform;
    // Made with new so that it can be deleted at the very end, after the second copy has come and
    // gone.
    TestApp* first = new TestApp();
    first->Init();
    const WindowId firstWindow = first->mHWnd->Id();
    {
        // Constructing this copy makes gAppBase point to it, so the first copy has to be put back
        // before it handles messages again.
        TestApp second;
        try {
            second.Init();
            FAIL() << "Init returned";
        } catch (const FakeExit& exit) {
            // Code 0, unlike the fatal ends: a second copy giving way to the first is no failure.
            EXPECT_EQ(exit.mCode, 0);
        }
        EXPECT_FALSE(second.mHWnd);
        EXPECT_EQ(platform->GetFakeSingleInstance().mNotified, (std::vector<std::string> { "ProductMutex" }));
        // The second copy says why it ends.
        EXPECT_EQ(platform->GetFakeMessageBoxes().mErrorLines,
            (std::vector<std::string> {
                "Product is already running: this copy ends and the running one comes to the front." }));
    }
    // The signal reaches the first copy as its notify message.
    gAppBase = first;
    const std::vector<Message> posted = platform->GetFakeWindows().GetPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].mWindow, firstWindow);
    EXPECT_EQ(posted[0].mMessage, first->mNotifyMessage);
    auto* window = platform->GetFakeWindows().FindWindow(firstWindow);
    // Minimising the window first shows that the message both restores it and raises it.
    window->mMinimized = true;
    EXPECT_EQ(first->MainWindowProc(posted[0]), 0);
    EXPECT_FALSE(window->mMinimized);
    EXPECT_EQ(window->mRaiseCount, 1);
    delete first;
}

TEST(AppObject, InScreensaverModeTwoCopiesMayRun)
{
    ScopedFakePlatform platform;
    TestApp first;
    // Set before Init, where the check for another copy takes place.
    first.mIsScreenSaver = true;
    first.Init();
    TestApp second;
    second.mIsScreenSaver = true;
    second.Init();
    EXPECT_TRUE(second.mInitialized);
    EXPECT_EQ(second.mCursorNum, 11);
}

TEST(AppObject, StartRunsTheLoopUntilShutdownAndReportsTheRun)
{
    AppFixture f(5000);
    int loadingRuns = 0;
    f.mApp->mLoadingBody = [&]() { ++loadingRuns; };
    // Ends the main loop from inside an update. Shutdown waits for 50 updates and for mLoaded,
    // because stopping on the update count alone could come before the loading thread has
    // finished.
    struct Stopper : TraceWidget {
        void Update() override
        {
            TraceWidget::Update();
            // The loading thread runs in real time beside the fake clock.
            if (mUpdateCount >= 50 && gAppBase->mLoaded)
                gAppBase->Shutdown();
        }
    };
    auto* stopper = new Stopper();
    f.mApp->mWidgetManager->AddWidget(stopper);
    f.mApp->Start();
    EXPECT_TRUE(f.mApp->mShutdown);
    EXPECT_FALSE(f.mApp->mRunning);
    EXPECT_EQ(loadingRuns, 1);
    EXPECT_TRUE(f.mApp->mLoadingThreadCompleted);
    EXPECT_TRUE(f.mApp->mLoaded);
    EXPECT_GE(f.mApp->mUpdateCount, 50);
    const auto& lines = f.mPlatform->GetFakeProcess().mDebugLines;
    // The report is compared with the application's own counters, since the number of passes
    // depends on how long the loading thread really takes.
    EXPECT_TRUE(HasLine(lines, "Update Count  = " + std::to_string(f.mApp->mUpdateCount) + "\r\n"));
    EXPECT_TRUE(HasLine(lines, "Sleep Count   = " + std::to_string(f.mApp->mSleepCount) + "\r\n"));
    EXPECT_TRUE(HasLine(lines, "Draw Count    = " + std::to_string(f.mApp->mDrawCount) + "\r\n"));
    EXPECT_TRUE(HasLine(lines, "Draw Time     = 0\r\n"));
    EXPECT_TRUE(HasLine(lines, "Screen Blt    = 0\r\n"));
    EXPECT_FALSE(f.mApp->mHWnd->IsVisible()); // hidden by Shutdown
    // The test owns the widget, so it is taken out of the manager before it is deleted.
    f.mApp->mWidgetManager->RemoveWidget(stopper);
    delete stopper;
}

TEST(AppObject, ShutdownFromAnotherThreadIsOnlyRequested)
{
    AppFixture f(5000);
    std::thread other([&]() { f.mApp->Shutdown(); });
    // Joining first makes sure that the request has been made before the flags are read. The
    // shutdown itself waits for the main thread's next TimingStep.
    other.join();
    EXPECT_TRUE(f.mApp->mShutdownRequested);
    EXPECT_FALSE(f.mApp->mShutdown);
    f.mApp->TimingStep(true);
    EXPECT_TRUE(f.mApp->mShutdown);
    EXPECT_TRUE(f.mApp->mExitToTop);
}

TEST(AppObject, ShutdownStopsMusicRestoresTheModeAndHidesTheWindow)
{
    AppFixture f(5000);
    std::vector<std::string> log;
    auto* music = new RecordingMusic();
    music->mLog = &log;
    delete f.mApp->mMusicInterface;
    // From here on the application holds the recording interface; the previous one was deleted
    // above because nothing else would free it.
    f.mApp->mMusicInterface = music;
    // The display mode is given back when running in full screen, so the flag is set by hand to
    // reach that branch.
    f.mApp->mIsPhysWindowed = false;
    f.mApp->mHWnd->Show(SHOW_NORMAL);
    f.mApp->Shutdown();
    // One log entry and one restore show that the second call returned without repeating the work.
    f.mApp->Shutdown(); // at most once
    EXPECT_EQ(log, (std::vector<std::string> { "StopAllMusic" }));
    EXPECT_EQ(f.mApp->mFakeDisplay->mRestoreCount, 1);
    EXPECT_FALSE(f.mApp->mHWnd->IsVisible());
    // Init and Start do nothing once shut down.
    f.mApp->Start();
    EXPECT_FALSE(f.mApp->mRunning);
}

TEST(AppObject, NoStoredValueNoRecommendationAndNoWritesNothingAndAsksNoMore)
{
    ScopedFakePlatform platform;
    // Answers are queued before the application exists, because the question is asked while it is
    // being destroyed at the end of the inner scope.
    platform->GetFakeMessageBoxes().QueueAnswer(IDNO);
    {
        TestApp app;
        app.mRegistryKey = "Vorns";
        app.Init();
        app.mFakeDisplay->mIs3D = true;
        app.mUserChanged3DSetting = true;
        // On its own this flag would bring up the second question. The single box expected below
        // shows that answering no to the first one ends the matter.
        gD3DSetRenderTargetFailed = true;
    }
    gD3DSetRenderTargetFailed = false;
    const auto& shown = platform->GetFakeMessageBoxes().mShown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].mCaption, kCaption);
    EXPECT_EQ(shown[0].mText, kFirstQuestion);
    EXPECT_EQ(shown[0].mFlags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(platform->GetFakeSettings().mValues["Vorns"].count("Is3D"), 0u);
}

// Runs the questions asked at the end of a session through four combinations. The first question
// appears when 3D is on, nothing is stored and 3D is not recommended. The second needs a failed
// render target and follows when the first was not asked.
TEST(AppObject, AccelerationQuestionsTable)
{
    struct Case {
        const char* mName;
        bool mStored; // an "Is3D" value exists (1)
        bool mRecommended;
        bool m3DOn;
        bool mRenderTargetFailed;
        std::vector<int> mAnswers;
        std::vector<std::string> mQuestions;
        int mStoredAfter; // -1: no value
    };
    // In the second row the stored 1 suppresses the first question, and answering no to the second
    // leaves 0. In the last row 3D is off and nothing is stored, so even a yes writes no value.
    const std::vector<Case> cases = {
        { "yes keeps 3D and skips the second", false, false, true, true, { IDYES }, { kFirstQuestion }, 1 },
        { "stored value is rewritten, second follows", true, false, true, true, { IDNO }, { kSecondQuestion },
            0 },
        { "recommended: written without asking", false, true, true, false, {}, {}, 1 },
        { "3D off, nothing stored: second only", false, false, false, true, { IDYES }, { kSecondQuestion },
            -1 },
    };
    for (const Case& c : cases) {
        ScopedFakePlatform platform;
        for (int answer : c.mAnswers)
            platform->GetFakeMessageBoxes().QueueAnswer(answer);
        if (c.mStored)
            platform->GetFakeSettings().mValues["Vorns"]["Is3D"] = MakeDwordSetting(1);
        {
            TestApp app;
            app.mRegistryKey = "Vorns";
            app.Init();
            app.mFakeDisplay->mRecommended = c.mRecommended;
            app.mFakeDisplay->mIs3D = c.m3DOn;
            app.mUserChanged3DSetting = true;
            // Has to be set while the application still lives, as its destructor reads it at the
            // closing brace. The flag is global and is cleared right after.
            gD3DSetRenderTargetFailed = c.mRenderTargetFailed;
        }
        gD3DSetRenderTargetFailed = false;
        std::vector<std::string> asked;
        for (const auto& box : platform->GetFakeMessageBoxes().mShown) {
            EXPECT_EQ(box.mCaption, kCaption) << c.mName;
            asked.push_back(box.mText);
        }
        EXPECT_EQ(asked, c.mQuestions) << c.mName;
        auto& values = platform->GetFakeSettings().mValues["Vorns"];
        if (c.mStoredAfter < 0)
            EXPECT_EQ(values.count("Is3D"), 0u) << c.mName;
        else
            EXPECT_EQ(values["Is3D"], MakeDwordSetting(static_cast<uint32_t>(c.mStoredAfter))) << c.mName;
    }
}

TEST(AppObject, TheCaptionPrefixGoesBeforeTheBlank)
{
    ScopedFakePlatform platform;
    {
        TestApp app;
        app.mCaptionPrefix = "Vorns";
        app.Init();
        app.mFakeDisplay->mIs3D = true;
        app.mUserChanged3DSetting = true;
    }
    ASSERT_EQ(platform->GetFakeMessageBoxes().mShown.size(), 1u);
    EXPECT_EQ(platform->GetFakeMessageBoxes().mShown[0].mCaption, "Vorns Hardware Acceleration Confirmation");
}

TEST(AppObject, DialogButtonsForwardAsButtonIds)
{
    ScopedFakePlatform platform;
    struct Listening : TestApp {
        std::vector<std::string> mCalls;
        void ButtonPressed(int id) override { mCalls.push_back("Pressed " + std::to_string(id)); }
        void ButtonReleased(int id) override { mCalls.push_back("Released " + std::to_string(id)); }
    } app;
    // The offset depends on the button: 1000 adds 2000 to the dialog's id and 1001 adds 3000, so
    // dialog 3 gives 2003 and 3003. Button 1002 is neither and is dropped, which is why four calls
    // are expected from five.
    app.DialogButtonPressed(3, 1000);
    app.DialogButtonPressed(3, 1001);
    app.DialogButtonReleased(4, 1000);
    app.DialogButtonReleased(4, 1001);
    app.DialogButtonPressed(3, 1002);
    EXPECT_EQ(app.mCalls,
        (std::vector<std::string> { "Pressed 2003", "Pressed 3003", "Released 2004", "Released 3004" }));
}

TEST(AppObject, LoadingProgress)
{
    ScopedFakePlatform platform;
    TestApp app;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);
    app.mLoadingThreadStarted = true;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0); // no tasks yet
    // One of 4 tasks gives 0.25. Nine of 4 would be 2.25 and is held at 1.0. Once mLoaded is set
    // the result is 1.0 whatever the counts say, here even with 0 tasks done.
    app.mNumLoadingThreadTasks = 4;
    app.mCompletedLoadingThreadTasks = 1;
    EXPECT_EQ(app.GetLoadingProgress(), 0.25);
    app.mCompletedLoadingThreadTasks = 9;
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
    app.mCompletedLoadingThreadTasks = 0;
    app.mLoaded = true;
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
    // The test claimed a started thread without launching one, so it also has to report it as
    // completed before the application is destroyed.
    app.mLoadingThreadCompleted = true;
}

TEST(AppObject, LoadingThreadRaisesTheMainThreadUntilLoadingIsTakenUp)
{
    AppFixture f(5000);
    // Holds the loading thread inside its body, so the raised priority can be checked while
    // loading is certainly still going on. It is atomic because two threads use it.
    std::atomic<bool> release { false };
    f.mApp->mLoadingBody = [&]() {
        while (!release)
            std::this_thread::yield();
    };
    f.mApp->LaunchLoadingThread();
    f.mApp->LaunchLoadingThread(); // once only
    EXPECT_TRUE(f.mApp->mYieldMainThread);
    EXPECT_EQ(f.mPlatform->GetThreadPriorities().GetThreadPriority(CurrentThreadId()),
        THREAD_PRIORITY_ABOVE_NORMAL);
    release = true;
    f.mApp->AwaitLoadingThread();
    EXPECT_TRUE(f.mApp->mLoadingThreadCompleted);
    const auto& lines = f.mPlatform->GetFakeProcess().mDebugLines;
    EXPECT_TRUE(HasLine(lines, "Resource Loading Time: 0\r\n"));
    // The thread being done is not enough: the main loop has to notice it and set mLoaded, and by
    // then the priority is back to normal.
    f.RunUntil([&]() { return f.mApp->mLoaded; });
    EXPECT_EQ(
        f.mPlatform->GetThreadPriorities().GetThreadPriority(CurrentThreadId()), THREAD_PRIORITY_NORMAL);
}

TEST(AppObject, ExitOnTheMainThreadWithoutWorkersUsesTheStandardExit)
{
    AppFixture f(5000);
    f.mApp->mIsPhysWindowed = false;
    try {
        f.mApp->ExitWithCode(4);
        FAIL() << "returned";
    } catch (const FakeExit& exit) {
        EXPECT_EQ(exit.mCode, 4);
    }
    // Full screen was claimed above, so the display mode has to be given back before the exit.
    EXPECT_EQ(f.mApp->mFakeDisplay->mRestoreCount, 1);
}

TEST(AppObjectDeathTest, ExitWhileTheLoadingThreadRunsGivesTheDisplayBackAndEndsAtOnce)
{
    // This style runs the test program anew for the child instead of going on from a plain fork,
    // which suits a body that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AppFixture f(5000);
            f.mApp->mIsPhysWindowed = false;
            f.mApp->mFakeDisplay->mWriteRestoreToStderr = true;
            f.mApp->mLoadingBody = []() {
                // Never returns, so an exit that waited for the loading thread would hang. The
                // child must end with code 3 while this is still running.
                for (;;)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            f.mApp->LaunchLoadingThread();
            f.mApp->ExitWithCode(3);
        },
        ::testing::ExitedWithCode(3), "display mode restored");
}

TEST(AppObjectDeathTest, ExitFromAnotherThreadEndsThroughTheFatalPath)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AppFixture f(5000);
            f.mApp->mIsPhysWindowed = false;
            f.mApp->mFakeDisplay->mWriteRestoreToStderr = true;
            std::thread other([&]() { f.mApp->ExitWithCode(5); });
            other.join();
        },
        ::testing::ExitedWithCode(5), "display mode restored");
}

TEST(Registry, ValuesRoundTripUnderTheKey)
{
    ScopedFakePlatform platform;
    TestApp app;
    int value = 0;
    // With an empty key, reads and writes both report failure and the settings stay untouched.
    EXPECT_FALSE(app.WriteRegistryInt("MusicVolume", 85)); // no key: nothing written
    EXPECT_FALSE(app.ReadRegistryInt("MusicVolume", value));
    EXPECT_TRUE(platform->GetFakeSettings().mValues.empty());
    // The trailing backslash is dropped: the value turns up below under plain Vorns.
    app.mRegistryKey = "Vorns\\";
    EXPECT_TRUE(app.WriteRegistryInt("MusicVolume", 85));
    EXPECT_TRUE(app.ReadRegistryInt("MusicVolume", value));
    EXPECT_EQ(value, 85);
    EXPECT_EQ(platform->GetFakeSettings().mValues["Vorns"]["MusicVolume"], MakeDwordSetting(85));
    EXPECT_TRUE(app.WriteRegistryString("Test3D\\FailureReason", "none"));
    // The string was stored successfully under a subkey, but reading it as an integer fails
    // because the stored type differs.
    EXPECT_FALSE(app.ReadRegistryInt("Test3D\\FailureReason", value)); // not a DWORD
    bool flag = false;
    EXPECT_TRUE(app.WriteRegistryBool("WaitForVSync", true));
    EXPECT_TRUE(app.ReadRegistryBool("WaitForVSync", flag));
    EXPECT_TRUE(flag);
    app.DeleteRegistryValue("WaitForVSync");
    EXPECT_FALSE(app.ReadRegistryBool("WaitForVSync", flag));
}

TEST(Registry, RecordingWritesTheOutcomes)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.mRegistryKey = "Vorns";
    app.mRecordingDemo = true;
    int value = 0;
    // The three calls leave three records in this order: a read that finds nothing, a write that
    // succeeds and a read that finds 7.
    app.ReadRegistryInt("Missing", value);
    app.WriteRegistryInt("Present", 7);
    app.ReadRegistryInt("Present", value);
    Buffer& demo = app.mDemoBuffer;
    // Reading starts again from the front of the buffer. The records open with 4 bits and 1 bit
    // that are 0 here, then 5 bits for the command and 1 bit for the outcome. Nothing more follows
    // a failed read or a write, so the next record begins at the very next bit.
    demo.RewindRead();
    // Read, not found.
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoRegistryRead);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    // Write, succeeded.
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoRegistryWrite);
    EXPECT_EQ(demo.ReadBits(1, false), 1);
    // Read, found: type, length, bytes.
    EXPECT_EQ(demo.ReadBits(4, false), 0);
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoRegistryRead);
    EXPECT_EQ(demo.ReadBits(1, false), 1);
    // A successful read also records what was found, so this record is longer: the type, the
    // length of 4 bytes and then the value 7 itself.
    EXPECT_EQ(demo.ReadInt32(), static_cast<int>(REG_DWORD));
    EXPECT_EQ(demo.ReadInt32(), 4);
    EXPECT_EQ(demo.ReadInt32(), 7);
}
