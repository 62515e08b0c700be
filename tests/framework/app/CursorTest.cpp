/*
 * Checks which pointer or software image belongs to each cursor number, when the cursor thread
 * moves the software cursor itself, and how loading progress and thread priorities develop.
 * CursorDisplay keeps the software cursor's state and logs its moves, while the fake window system
 * holds the pointer that Pointer() names. Most cursor thread tests call CursorThreadStep directly,
 * carrying the last position from call to call, so that the fake clock alone decides the outcome.
 * The loading tests run the loading body either on the test's own thread or on a real one.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// A display that keeps its software cursor's state and logs the cursor
// thread's calls ("move x,y" redrawn at once, "latest x,y" for the next
// presentation).
class CursorDisplay : public FakeDisplay {
public:
    Image* mCursorImage = nullptr;
    int mImageChanges = 0;
    int mCursorDrawnX = 0;
    int mCursorDrawnY = 0;
    std::vector<std::string> mMoves;

    bool SetCursorImage(Image* image) override
    {
        // The result says whether the image changed. The tests expect mCustomCursorDirty to be set
        // just for a change, so setting the same image again must answer false.
        if (image == mCursorImage)
            return false;
        mCursorImage = image;
        ++mImageChanges;
        return true;
    }
    void SetCursorPos(int x, int y) override
    {
        // A move counts as drawn at once, so the drawn position follows it.
        mMoves.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        mCursorDrawnX = x;
        mCursorDrawnY = y;
    }
    void SetLatestCursorPos(int x, int y) override
    {
        // Only logged: nothing is drawn until the next presentation, so the drawn position stays
        // as it was.
        mMoves.push_back("latest " + std::to_string(x) + "," + std::to_string(y));
    }
    int GetCursorDrawnX() override { return mCursorDrawnX; }
    int GetCursorDrawnY() override { return mCursorDrawnY; }
};

// An initialised application on the cursor display, with the mouse in its
// window.
struct CursorFixture {
    // Declared first, so that the platform exists before the application is made and is destroyed
    // after it.
    ScopedFakePlatform mPlatform { 5000 };
    TestApp mApp;
    // Handed to the application by MakeDisplay during Init, and owned by it from then on.
    CursorDisplay* mDisplay = new CursorDisplay();
    MemoryImage mImage;

    CursorFixture()
    {
        // TestApp's constructor has already made a plain display. It must be replaced before Init,
        // which takes whatever mFakeDisplay points to.
        delete mApp.mFakeDisplay;
        mApp.mFakeDisplay = mDisplay;
        mApp.Init();
        // With the mouse outside the window the arrow would show whatever the number.
        mApp.mMouseIn = true;
        mImage.Create(16, 16);
    }
    FakeWindowSystem& Windows() { return mPlatform->GetFakeWindows(); }
    FakeClock& Clock() { return mPlatform->GetFakeClock(); }
    // The pointer shown: "none", "hand", "dragging", "override" or the
    // system shape's number.
    std::string Pointer()
    {
        Cursor* cursor = Windows().GetCursor();
        // Tested first because mOverrideCursor is null while unset, and a hidden pointer would
        // otherwise pass for it.
        if (cursor == nullptr)
            return "none";
        if (cursor == mApp.mHandCursor.get())
            return "hand";
        if (cursor == mApp.mDraggingCursor.get())
            return "dragging";
        // Told apart by address. An override may itself be a system shape, so it has to be
        // recognised before the shape's number is used.
        if (cursor == mApp.mOverrideCursor)
            return "override";
        return "system " + std::to_string(cursor->mSystemCursor);
    }
    void MoveMouse(int x, int y) { Windows().mMousePosition = { x, y }; }
};

std::string System(SystemCursor shape)
{
    return "system " + std::to_string(shape);
}

} // namespace

TEST(CursorSelection, EachNumberWithoutCustomImages)
{
    // 11 hides the pointer, and 12 does too, as it stands for a custom image and none is set here.
    // Numbers outside the table, such as 13 and -1, fall back to the arrow.
    const std::vector<std::pair<int, std::string>> cases = {
        { 0, System(SYSTEM_CURSOR_ARROW) },
        { 1, "hand" },
        { 2, "dragging" },
        { 3, System(SYSTEM_CURSOR_IBEAM) },
        { 4, System(SYSTEM_CURSOR_NO) },
        { 5, System(SYSTEM_CURSOR_SIZEALL) },
        { 6, System(SYSTEM_CURSOR_SIZENESW) },
        { 7, System(SYSTEM_CURSOR_SIZENS) },
        { 8, System(SYSTEM_CURSOR_SIZENWSE) },
        { 9, System(SYSTEM_CURSOR_SIZEWE) },
        { 10, System(SYSTEM_CURSOR_WAIT) },
        { 11, "none" },
        { 12, "none" },
        { 13, System(SYSTEM_CURSOR_ARROW) },
        { -1, System(SYSTEM_CURSOR_ARROW) },
    };
    CursorFixture f;
    for (const auto& [number, pointer] : cases) {
        f.mApp.SetCursorNumber(number);
        EXPECT_EQ(f.Pointer(), pointer) << number;
        EXPECT_EQ(f.mDisplay->mCursorImage, nullptr) << number;
    }
    // The override takes every number that shows no image.
    auto beam = f.Windows().CreateSystemCursor(SYSTEM_CURSOR_HAND);
    f.mApp.mOverrideCursor = beam.get();
    // 11 and 12 are included because the override replaces even a hidden pointer.
    for (int number : { 0, 3, 11, 12 }) {
        f.mApp.SetCursorNumber(number);
        EXPECT_EQ(f.Pointer(), "override") << number;
    }
    // The override's cursor is destroyed before the fixture. The application forgets it here, and
    // setting number 0 puts the arrow in its place in the window system too.
    f.mApp.mOverrideCursor = nullptr;
    f.mApp.SetCursorNumber(0);
}

TEST(CursorSelection, CustomImages)
{
    struct Case {
        int mNumber;
        bool mHasImage;
        bool mCustomOn;
        bool mPlaying;
        bool mShowsImage;
        std::string mPointer;
    };
    // Number 12 needs only an image, while number 0 also needs custom cursors switched on or a
    // demo playing. A shown image hides the system pointer, except in playback, where the "no"
    // shape stays beside it.
    const Case cases[] = {
        { 12, true, false, false, true, "none" }, // shown even with custom cursors off
        { 12, false, false, false, false, "none" }, { 12, false, true, false, false, "none" },
        { 0, true, false, false, false, System(SYSTEM_CURSOR_ARROW) }, { 0, true, true, false, true, "none" },
        { 3, false, true, false, false, System(SYSTEM_CURSOR_IBEAM) },
        { 0, true, false, true, true, System(SYSTEM_CURSOR_NO) }, // playback
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mNumber);
        CursorFixture f;
        f.mApp.mPlayingDemo = c.mPlaying;
        if (c.mHasImage)
            f.mApp.mCursorImages[c.mNumber] = &f.mImage;
        // Cleared after the setup, so that the flag read below can only come from the calls that
        // follow.
        f.mApp.mCustomCursorDirty = false;
        f.mApp.mCustomCursorsEnabled = c.mCustomOn;
        f.mApp.SetCursorNumber(c.mNumber);
        EXPECT_EQ(f.mDisplay->mCursorImage, c.mShowsImage ? &f.mImage : nullptr);
        EXPECT_EQ(f.mApp.mCustomCursorDirty, c.mShowsImage);
        EXPECT_EQ(f.Pointer(), c.mPointer);
    }
}

TEST(CursorSelection, ClearingTheImageMarksTheCursorChanged)
{
    CursorFixture f;
    f.mApp.mCursorImages[12] = &f.mImage;
    f.mApp.SetCursorNumber(12);
    f.mApp.mCustomCursorDirty = false;
    f.mApp.ApplyCursor(); // the same image: no change
    EXPECT_FALSE(f.mApp.mCustomCursorDirty);
    // Number 0 has no image, so the display's image goes back to null, which is a change like any
    // other.
    f.mApp.SetCursorNumber(0);
    EXPECT_EQ(f.mDisplay->mCursorImage, nullptr);
    EXPECT_TRUE(f.mApp.mCustomCursorDirty);
}

TEST(CursorSelection, TheMouseLeavingRestoresTheArrowAndClearsTheSoftwareCursor)
{
    AppFixture f(5000);
    auto* display = new CursorDisplay();
    // The application took the fixture's display at Init; swap in ours.
    delete f.mApp->mDDInterface;
    f.mApp->mDDInterface = display;
    // TestApp's destructor deletes mFakeDisplay when it differs from the application's display.
    // Left pointing at the old display, it would be deleted a second time.
    f.mApp->mFakeDisplay = display;
    MemoryImage image;
    image.Create(8, 8);
    // Set by hand, since the test never calls Start.
    f.mApp->mRunning = true;
    f.mApp->mMouseIn = true;
    f.mApp->mCursorImages[12] = &image;
    f.mApp->SetCursorNumber(12);
    ASSERT_EQ(display->mCursorImage, &image);
    ASSERT_EQ(f.Windows().GetCursor(), nullptr);

    f.Windows().mMouseWindow = 0; // the pointer is elsewhere
    // No mouse message reports the leaving; the application has to notice it while handling the
    // timer message and the queue.
    f.Send(WM_TIMER, 1, 0);
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_FALSE(f.mApp->mMouseIn);
    EXPECT_EQ(display->mCursorImage, nullptr);
    ASSERT_NE(f.Windows().GetCursor(), nullptr);
    EXPECT_EQ(f.Windows().GetCursor()->mSystemCursor, SYSTEM_CURSOR_ARROW);
    // The image is a local that is destroyed before the fixture, so the application must not keep
    // its address.
    f.mApp->mCursorImages[12] = nullptr;
}

TEST(CursorSelection, AfterACrashTheArrow)
{
    CursorFixture f;
    f.mApp.mCursorImages[12] = &f.mImage;
    f.mApp.SetCursorNumber(12);
    f.mApp.mCrashed = true;
    // The cursor number is still 12 and its image still set, but the crash flag overrules both.
    f.mApp.ApplyCursor();
    EXPECT_EQ(f.mDisplay->mCursorImage, nullptr);
    EXPECT_EQ(f.Pointer(), System(SYSTEM_CURSOR_ARROW));
}

TEST(CursorSelection, NothingHappensWithoutADisplay)
{
    ScopedFakePlatform platform;
    TestApp app;
    // Init is never called, so the application has no display. Calls made during construction are
    // dropped, leaving only what the setters cause.
    platform->GetFakeWindows().ClearCalls();
    app.mMouseIn = true;
    app.SetCursorNumber(3);
    app.SetCustomCursorsEnabled(true);
    // The setters still store their values, though nothing is applied.
    EXPECT_EQ(app.mCursorNum, 3);
    EXPECT_TRUE(app.mCustomCursorsEnabled);
    EXPECT_TRUE(platform->GetFakeWindows().GetCalls().empty());
}

TEST(CursorSelection, AnotherThreadHasTheMainThreadApplyTheCursor)
{
    CursorFixture f;
    f.mApp.SetCursorNumber(0);
    f.Windows().ClearCalls();
    std::thread other([&]() { f.mApp.SetCursorNumber(3); });
    // Joined before checking, so the other thread's call is complete and its message posted.
    other.join();
    EXPECT_EQ(f.mApp.mCursorNum, 3);
    EXPECT_EQ(f.Pointer(), System(SYSTEM_CURSOR_ARROW)); // not changed off the main thread
    const std::vector<Message> posted = f.Windows().GetPosted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().mMessage, WM_SETCURSOR);
    EXPECT_EQ(posted.back().mWindow, f.mApp.mHWnd->Id());

    bool updated = false;
    // One loop step on the main thread takes the posted message and applies number 3, the I-beam.
    f.mApp.PumpStep(updated);
    EXPECT_EQ(f.Pointer(), System(SYSTEM_CURSOR_IBEAM));
}

TEST(CursorThread, MovesTheCursorItselfOnlyWhenNoPresentationIsDue)
{
    CursorFixture f;
    const uint32_t t0 = f.Clock().Now();
    f.mApp.mNextDrawTick = t0;
    int lastX = 0;
    int lastY = 0;

    f.mApp.CursorThreadStep(lastX, lastY); // the mouse at (0, 0): nothing
    EXPECT_TRUE(f.mDisplay->mMoves.empty());

    // Refresh 100 Hz: a 10 ms period, so up to 15 ms after the scheduled
    // draw the next presentation is left to draw the cursor.
    f.MoveMouse(10, 20);
    f.Clock().Set(t0 + 15);
    f.mApp.CursorThreadStep(lastX, lastY);
    EXPECT_EQ(f.mDisplay->mMoves, (std::vector<std::string> { "latest 10,20" }));
    // Handing over the latest position does not count as a move. The last position stays at 0, so
    // the next step still sees a difference and can act on it.
    EXPECT_EQ(lastX, 0);

    // One millisecond past the bound the thread stops waiting for a presentation and moves the
    // cursor itself.
    f.Clock().Set(t0 + 16);
    f.mApp.CursorThreadStep(lastX, lastY);
    EXPECT_EQ(f.mDisplay->mMoves.back(), "move 10,20");
    EXPECT_EQ(lastX, 10);
    EXPECT_EQ(lastY, 20);

    f.mDisplay->mMoves.clear();
    f.mApp.CursorThreadStep(lastX, lastY); // not moved since
    EXPECT_TRUE(f.mDisplay->mMoves.empty());

    // A draw scheduled for later (draws paced while loading) counts as
    // overdue.
    f.mApp.mNextDrawTick = f.Clock().Now() + 40;
    f.MoveMouse(11, 20);
    // Only x has changed, from 10 to 11, which is enough for a move.
    f.mApp.CursorThreadStep(lastX, lastY);
    EXPECT_EQ(f.mDisplay->mMoves, (std::vector<std::string> { "move 11,20" }));
}

TEST(CursorThread, DuringALongGapTheCursorMovesEveryStep)
{
    CursorFixture f;
    f.mApp.mNextDrawTick = f.Clock().Now();
    f.mApp.mDrawCount = 1;
    int lastX = 0;
    int lastY = 0;
    for (int step = 1; step <= 5; ++step) {
        // Nothing is presented, so the scheduled draw stays at the start. Step 1 comes 10 ms after
        // it, within the 15 ms bound, and leaves the cursor to the presentation; step 2 comes at
        // 20 ms, and from there on each step moves it.
        f.Clock().Advance(10);
        f.MoveMouse(100 + step, 50);
        f.mApp.CursorThreadStep(lastX, lastY);
    }
    EXPECT_EQ(f.mDisplay->mMoves,
        (std::vector<std::string> {
            "latest 101,50", "move 102,50", "move 103,50", "move 104,50", "move 105,50" }));
}

TEST(CursorThread, OnceAFrameIsDrawnTheDisplaysDrawnPositionCounts)
{
    CursorFixture f;
    // Long overdue, so a difference in position would cause a move at once.
    f.mApp.mNextDrawTick = f.Clock().Now() - 100;
    f.MoveMouse(30, 40);
    f.mDisplay->mCursorDrawnX = 30;
    f.mDisplay->mCursorDrawnY = 40;
    int lastX = 0;
    int lastY = 0;
    // With a frame drawn, the mouse is compared with the display's drawn position instead of the
    // caller's last one. Both are (30, 40), so nothing moves although lastX and lastY are still 0,
    // and these are brought up to date.
    f.mApp.mDrawCount = 1;
    f.mApp.CursorThreadStep(lastX, lastY);
    EXPECT_TRUE(f.mDisplay->mMoves.empty());
    EXPECT_EQ(lastX, 30);
    EXPECT_EQ(lastY, 40);
}

TEST(CursorThread, PlaybackTakesTheReplayedPosition)
{
    CursorFixture f;
    f.mApp.mNextDrawTick = f.Clock().Now() - 100;
    f.mApp.mPlayingDemo = true;
    f.mApp.mDemoMouseX = 7;
    f.mApp.mDemoMouseY = 9;
    // The real mouse is put elsewhere to show that it is ignored during playback.
    f.MoveMouse(300, 300);
    int lastX = 0;
    int lastY = 0;
    f.mApp.CursorThreadStep(lastX, lastY);
    EXPECT_EQ(f.mDisplay->mMoves, (std::vector<std::string> { "move 7,9" }));
}

TEST(CursorThread, RunsFromLaunchUntilShutdownAboveNormalPriority)
{
    CursorFixture f;
    ThreadPriorities& priorities = f.mPlatform->GetThreadPriorities();
    const uint32_t mainThread = CurrentThreadId();
    f.mApp.LaunchCursorThread();
    EXPECT_TRUE(f.mApp.mCursorThreadRunning);
    // The launch raises the launching thread as well as the new one.
    EXPECT_EQ(priorities.GetThreadPriority(mainThread), THREAD_PRIORITY_ABOVE_NORMAL);
    f.mApp.LaunchCursorThread(); // at most once
    f.mApp.Shutdown();
    EXPECT_FALSE(f.mApp.mCursorThreadRunning);
    int cursorThreadChanges = 0;
    // Read after Shutdown, when the cursor thread has made its change. A second thread from the
    // repeated launch would bring the count to two.
    for (const ThreadPriorities::Change& change : priorities.GetChanges()) {
        if (change.mThreadId != mainThread) {
            ++cursorThreadChanges;
            EXPECT_EQ(change.mPriority, THREAD_PRIORITY_ABOVE_NORMAL);
        }
    }
    EXPECT_EQ(cursorThreadChanges, 1);
}

TEST(LoadingThread, DisabledLoadingLeavesProgressAtZero)
{
    AppFixture f(5000);
    f.mApp->mAutoStartLoadingThread = false;
    f.mApp->mNumLoadingThreadTasks = 10;
    // 5 of 10 tasks would read as 0.5, but progress stays at 0 when no loading thread is started.
    f.mApp->mCompletedLoadingThreadTasks = 5;
    struct Stopper : TraceWidget {
        std::vector<double> mProgress;
        void Update() override
        {
            TraceWidget::Update();
            mProgress.push_back(gAppBase->GetLoadingProgress());
            // Ends the loop from inside, so that Start returns. The progress is noted before this
            // check, so the 30th update is in the list as well.
            if (mUpdateCount >= 30)
                gAppBase->Shutdown();
        }
    };
    auto* stopper = new Stopper();
    f.mApp->mWidgetManager->AddWidget(stopper);
    f.mApp->Start();
    EXPECT_EQ(stopper->mProgress, std::vector<double>(30, 0.0));
    EXPECT_FALSE(f.mApp->mLoaded);
    EXPECT_FALSE(f.mApp->mLoadingThreadStarted);
    EXPECT_EQ(f.mApp->GetLoadingProgress(), 0.0);
    // Raised by the cursor thread's launch, and never lowered again.
    EXPECT_EQ(f.mPlatform->GetThreadPriorities().GetThreadPriority(CurrentThreadId()),
        THREAD_PRIORITY_ABOVE_NORMAL);
    // Taken out before it is deleted, so that the manager keeps no pointer to it.
    f.mApp->mWidgetManager->RemoveWidget(stopper);
    delete stopper;
}

TEST(LoadingThread, ProgressTimeLineAndTakingUpTheEnd)
{
    AppFixture f(5000);
    TestApp& app = *f.mApp;
    std::vector<double> progress;
    app.mLoadingBody = [&]() {
        // Noted before the number of tasks is set: with none known, progress is 0.
        progress.push_back(app.GetLoadingProgress());
        app.mNumLoadingThreadTasks = 4;
        // Five tasks finish although four were announced. The fifth would give 1.25, and progress
        // is held at 1.
        for (int i = 0; i < 5; ++i) {
            f.Clock().Advance(300);
            ++app.mCompletedLoadingThreadTasks;
            progress.push_back(app.GetLoadingProgress());
        }
    };
    const uint32_t loaded = app.mTimeLoaded;
    // The reported time runs from mTimeLoaded, not from the start of the body: 34 + 5 * 300 =
    // 1534.
    f.Clock().Set(loaded + 34);
    // The body run on this thread, as the loading thread runs it.
    app.mLoadingThreadStarted = true;
    KolviAppBase::LoadingThreadEntry(&app);
    EXPECT_EQ(progress, (std::vector<double> { 0.0, 0.25, 0.5, 0.75, 1.0, 1.0 }));
    EXPECT_TRUE(app.mLoadingThreadCompleted);
    // The loading thread only reports completion; the main thread's next Update takes it up and
    // sets mLoaded.
    EXPECT_FALSE(app.mLoaded);
    const auto& lines = f.mPlatform->GetFakeProcess().mDebugLines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Resource Loading Time: 1534\r\n");

    // Brings about by hand the state LaunchLoadingThread leaves, so that Update has a raised
    // priority and a yield flag to undo.
    f.mPlatform->GetThreadPriorities().SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    app.mYieldMainThread = true;
    app.Update();
    EXPECT_TRUE(app.mLoaded);
    EXPECT_FALSE(app.mYieldMainThread);
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
    EXPECT_EQ(
        f.mPlatform->GetThreadPriorities().GetThreadPriority(CurrentThreadId()), THREAD_PRIORITY_NORMAL);
}

TEST(LoadingThread, LaunchStartsTheBodyOnceAndRaisesTheMainThread)
{
    AppFixture f(5000);
    std::atomic<int> runs { 0 };
    f.mApp->mLoadingBody = [&]() { ++runs; };
    f.mApp->LaunchLoadingThread();
    // The second launch has no effect, as the single run counted below shows.
    f.mApp->LaunchLoadingThread();
    EXPECT_TRUE(f.mApp->mLoadingThreadStarted);
    EXPECT_TRUE(f.mApp->mYieldMainThread);
    EXPECT_EQ(f.mPlatform->GetThreadPriorities().GetThreadPriority(CurrentThreadId()),
        THREAD_PRIORITY_ABOVE_NORMAL);
    // The body runs on a real thread here, so its count and the debug line can be checked only
    // after this wait.
    f.mApp->AwaitLoadingThread();
    EXPECT_TRUE(f.mApp->mLoadingThreadCompleted);
    EXPECT_EQ(runs, 1);
    const auto& lines = f.mPlatform->GetFakeProcess().mDebugLines;
    // The fake clock has not moved since the application loaded, whatever real time the thread
    // took.
    EXPECT_EQ(lines.back(), "Resource Loading Time: 0\r\n");
}
