/*
 * Checks the main loop's timing on a fake clock. The fixture starts the clock at a given
 * millisecond, and a trace records events as text: U for an update and P for a presentation, both
 * with their time, and S for a sleep with its length. Tests run the loop until the trace or the
 * application reaches a condition, then compare order, counts and gaps. Flags set by hand stand in
 * for loading, pausing or a lost display. The last two tests cover widgets whose deletion is put
 * off until the loop step is over.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

std::vector<std::string> Head(const Trace& trace, size_t count)
{
    // The count is cut to the trace's size, so a short trace gives a failed comparison instead of
    // a read past the end.
    return std::vector<std::string>(
        trace.mEvents.begin(), trace.mEvents.begin() + std::min(count, trace.mEvents.size()));
}

// Updates between consecutive presentations.
std::vector<int> UpdatesBetweenPresents(const Trace& trace)
{
    std::vector<int> runs;
    // -1 means that no presentation has been seen yet, so updates before the first one are
    // ignored. Updates after the last one are dropped as well: U P U U P U gives { 2 }.
    int count = -1;
    for (const std::string& e : trace.mEvents) {
        if (e[0] == 'P') {
            if (count >= 0)
                runs.push_back(count);
            count = 0;
        } else if (e[0] == 'U' && count >= 0) {
            ++count;
        }
    }
    return runs;
}

} // namespace

TEST(MainLoop, OneUpdatePerPeriodEachFollowedByADraw)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.RunUntil([&]() { return f.mTrace.mEvents.size() >= 13; });
    // The first draw comes before any update, which is why four updates go with five draws. Each
    // sleep of 10 ms moves the clock to the next period.
    const std::vector<std::string> expected = { "P@5000", "S10", "U@5010", "P@5010", "S10", "U@5020",
        "P@5020", "S10", "U@5030", "P@5030", "S10", "U@5040", "P@5040" };
    EXPECT_EQ(Head(f.mTrace, 13), expected);
    EXPECT_EQ(f.mApp->mSleepCount, 4);
    EXPECT_EQ(f.mApp->mUpdateCount, 4);
    EXPECT_EQ(f.mApp->mDrawCount, 5);
}

TEST(MainLoop, SlowMachineDrawsAfterEveryNineUpdates)
{
    struct Case {
        double mSpeed;
        int mUpdatesBetweenDraws;
    };
    for (const Case& c : { Case { 1.0, 9 }, Case { 2.0, 19 } }) {
        AppFixture f(5000);
        f.mApp->mLoaded = true;
        f.mApp->mUpdateMultiplier = c.mSpeed;
        // At normal speed an update is due every 10 ms but takes 15, so the loop falls further
        // behind with each one. It then draws only when it has run its limit of updates in a row:
        // 9 at speed 1, 19 at speed 2.
        f.mWidget->mUpdateCost = 15;
        f.RunUntil([&]() { return f.mTrace.Count('P') >= 6; });
        const std::vector<int> runs = UpdatesBetweenPresents(f.mTrace);
        ASSERT_GE(runs.size(), 4u);
        // The first run catches up from a standing start; from then on the
        // backlog never empties.
        for (size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i], c.mUpdatesBetweenDraws) << "speed " << c.mSpeed << " run " << i;
    }
}

TEST(MainLoop, BeforeLoadingIsTakenUpUpdatesAreNotLimited)
{
    AppFixture f(5000);
    f.mWidget->mUpdateCost = 15;
    // Without mLoaded that limit is off: 40 updates pass with no draw between them, although the
    // loop is as far behind as in the test above.
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 40; });
    EXPECT_EQ(f.mTrace.Count('P'), 1); // only the very first draw step
}

TEST(MainLoop, StallRunsAtMostTwentyUpdatesOfBacklog)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.RunUntil([&]() { return f.mTrace.Count('S') >= 3; });
    const size_t stallAt = f.mTrace.mEvents.size();
    // 5000 ms are 500 periods of 10 ms, yet 20 updates run before the loop sleeps again, so it
    // does not work through the whole backlog first.
    f.Clock().Advance(5000);
    f.RunUntil([&]() { return f.mTrace.mEvents.size() > stallAt && f.mTrace.mEvents.back()[0] == 'S'; });
    int updates = 0;
    for (size_t i = stallAt; i < f.mTrace.mEvents.size(); ++i)
        updates += f.mTrace.mEvents[i][0] == 'U' ? 1 : 0;
    EXPECT_EQ(updates, 20);
}

TEST(MainLoop, PausedOrStoppedRunsNoUpdateAndNoDrawButHandlesMessages)
{
    for (int variant = 0; variant < 3; ++variant) {
        AppFixture f(5000);
        f.mApp->mLoaded = true;
        if (variant == 0)
            f.mApp->mPaused = true;
        else
            f.mApp->mUpdateMultiplier = variant == 1 ? 0.0 : -1.0;
        // 100 ms would make ten updates due if the loop ran, so a count of 0 shows that it does
        // not.
        f.Clock().Advance(100);
        f.Send(WM_KEYDOWN, 'A');
        f.Send(WM_KEYUP, 'A');
        f.RunSteps(200);
        EXPECT_EQ(f.mTrace.Count('U'), 0) << variant;
        EXPECT_EQ(f.mTrace.Count('P'), 0) << variant;
        EXPECT_TRUE(f.mApp->mMessageQueue.empty()) << variant;
        EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyDown 65", "KeyUp 65" })) << variant;
    }
}

TEST(MainLoop, StepModeRunsOneUpdateAndOneDrawThenIdles)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.RunUntil([&]() { return f.mTrace.Count('S') >= 2; });
    f.mTrace.mEvents.clear();
    f.mApp->mStepMode = 1;
    f.RunSteps(20);
    ASSERT_GE(f.mTrace.mEvents.size(), 5u);
    EXPECT_EQ(f.mTrace.mEvents[0][0], 'U');
    EXPECT_EQ(f.mTrace.mEvents[1][0], 'P');
    for (size_t i = 2; i < f.mTrace.mEvents.size(); ++i)
        EXPECT_EQ(f.mTrace.mEvents[i], "S10");
    EXPECT_EQ(f.mTrace.Count('U'), 1);
    EXPECT_EQ(f.mTrace.Count('P'), 1);
}

TEST(MainLoop, WhileLoadingPresentsAreAtLeastFiftyMillisecondsApart)
{
    AppFixture f(5000);
    f.mApp->mLoadingThreadStarted = true;
    f.mApp->mYieldMainThread = true;
    f.RunUntil([&]() { return f.mTrace.Count('P') >= 8; });
    const std::vector<uint32_t> presents = f.mTrace.Times('P');
    for (size_t i = 1; i < presents.size(); ++i)
        EXPECT_EQ(TimeDiff(presents[i], presents[i - 1]), 50) << i;
}

TEST(MainLoop, WhileLoadingAPresentFarBehindScheduleIsNotHeldBack)
{
    AppFixture f(5000);
    f.mApp->mLoadingThreadStarted = true;
    f.RunUntil([&]() { return f.mTrace.Count('P') >= 3; });
    // A stall of 500 ms leaves the schedule far behind the present.
    f.Clock().Advance(500);
    // The next presentation must carry this same time, which means that nothing slept between the
    // stall and it.
    const uint32_t resumed = f.Now();
    const int before = f.mTrace.Count('P');
    f.RunUntil([&]() { return f.mTrace.Count('P') > before; });
    EXPECT_EQ(f.mTrace.Times('P').back(), resumed);
}

TEST(MainLoop, YieldSleepsTwiceTheWorkLessWhatWasSlept)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.RunUntil([&]() { return f.mTrace.Count('S') >= 2; });
    f.mApp->mYieldMainThread = true;
    f.mWidget->mUpdateCost = 5;
    const size_t from = f.mTrace.mEvents.size();
    // Count looks at the whole trace. One update came before the second sleep (P, S10, U, P, S10),
    // so the second update is the first one after from, and the search below is sure to find it.
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 2; });
    f.RunSteps(1);
    // The update step worked 5 ms and slept nothing: it yields 10 ms.
    size_t update = from;
    while (f.mTrace.mEvents[update][0] != 'U')
        ++update;
    ASSERT_LT(update + 1, f.mTrace.mEvents.size());
    EXPECT_EQ(f.mTrace.mEvents[update + 1], "S10");
}

TEST(MainLoop, AStepThatOnlySleptDoesNotYield)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.mApp->mYieldMainThread = true;
    // A step that sleeps 10 ms and does no work: 2 x 0 - 10 is below 0, so
    // no yield follows the sleep; a step that works 0 ms yields 0 ms.
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 4; });
    int periodSleeps = 0;
    for (size_t i = 0; i + 1 < f.mTrace.mEvents.size(); ++i) {
        if (f.mTrace.mEvents[i] == "S10") {
            ++periodSleeps;
            EXPECT_NE(f.mTrace.mEvents[i + 1][0], 'S') << i;
        } else if (f.mTrace.mEvents[i][0] == 'S') {
            EXPECT_EQ(f.mTrace.mEvents[i], "S0") << i;
        }
    }
    EXPECT_GE(periodSleeps, 3);
}

TEST(MainLoop, WithoutChangesAFrameIsStillPresentedOnceASecond)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.mWidget->mDirtyEachUpdate = false;
    f.RunUntil([&]() { return f.mTrace.Count('P') >= 3; });
    EXPECT_EQ(f.mTrace.Times('P'), (std::vector<uint32_t> { 5000, 6000, 7000 }));
}

TEST(MainLoop, AChangedCustomCursorForcesAPresent)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.mWidget->mDirtyEachUpdate = false;
    f.RunUntil([&]() { return f.mTrace.Count('S') >= 3; });
    f.mApp->mCustomCursorDirty = true;
    const int before = f.mTrace.Count('P');
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 5; });
    EXPECT_EQ(f.mTrace.Count('P'), before + 1);
    EXPECT_FALSE(f.mApp->mCustomCursorDirty);
}

TEST(MainLoop, SoftVSyncKeepsPresentsOneRefreshPeriodApart)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.mApp->mWaitForVSync = true;
    f.mApp->mFakeDisplay->mRefreshRate = 60;
    f.RunUntil([&]() { return f.mTrace.Count('P') >= 8; });
    const std::vector<uint32_t> presents = f.mTrace.Times('P');
    bool sawSixteen = false;
    for (size_t i = 1; i < presents.size(); ++i) {
        EXPECT_GE(TimeDiff(presents[i], presents[i - 1]), 16) << i;
        // 1000 / 60 is 16 in whole milliseconds. Updates come every 10 ms, so a gap of 16 cannot
        // come from the update ticks alone; it shows that a presentation waited for the refresh.
        sawSixteen = sawSixteen || TimeDiff(presents[i], presents[i - 1]) == 16;
    }
    EXPECT_TRUE(sawSixteen);
}

TEST(MainLoop, PresentsKeepToTheDisplaysRefreshWhileUpdatesKeepTheirHundredASecond)
{
    for (const int rate : { 60, 75 }) {
        AppFixture f(5000);
        f.mApp->mLoaded = true;
        f.mApp->mFakeDisplay->mRefreshRate = rate;
        f.RunUntil([&]() { return f.mTrace.Count('U') >= 200; });
        const std::vector<uint32_t> updates = f.mTrace.Times('U');
        for (size_t i = 0; i < updates.size(); ++i)
            ASSERT_EQ(updates[i], 5000u + 10u * static_cast<uint32_t>(i + 1)) << rate << " Hz, update " << i;
        // At most one presentation in each refresh (1000 / rate ms, counted
        // from the first), and one in nearly every refresh.
        const std::vector<uint32_t> presents = f.mTrace.Times('P');
        ASSERT_GE(presents.size(), 2u);
        const uint32_t first = presents.front();
        for (size_t i = 1; i < presents.size(); ++i) {
            // Numbers the refresh that a presentation falls into. At 60 Hz, 16 ms gives 960 / 1000
            // = 0 and 17 ms gives 1020 / 1000 = 1, so two presentations in one refresh get the
            // same number and fail the check.
            const int64_t slot = static_cast<int64_t>(TimeDiff(presents[i], first)) * rate / 1000;
            const int64_t before = static_cast<int64_t>(TimeDiff(presents[i - 1], first)) * rate / 1000;
            EXPECT_GT(slot, before) << rate << " Hz, present " << i;
        }
        const double seconds = TimeDiff(presents.back(), first) / 1000.0;
        EXPECT_GE((presents.size() - 1) / seconds, rate - 1.0) << rate << " Hz";
        EXPECT_LE((presents.size() - 1) / seconds, rate + 0.01) << rate << " Hz";
    }
}

TEST(MainLoop, WrapAroundKeepsTheCadence)
{
    // The start is 0xFFFFFFC9, and 55 ms later the clock reads 0. The sixth update is due at t0 +
    // 60, which wraps to 5; the unsigned sum in the check wraps in the same way.
    const uint32_t t0 = 0xFFFFFFFFu - 54; // crosses 2^32 after 55 ms
    AppFixture f(t0);
    f.mApp->mLoaded = true;
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 20; });
    const std::vector<uint32_t> updates = f.mTrace.Times('U');
    for (size_t i = 0; i < updates.size(); ++i)
        EXPECT_EQ(updates[i], t0 + 10u * static_cast<uint32_t>(i + 1)) << i;
    const std::vector<uint32_t> presents = f.mTrace.Times('P');
    for (size_t i = 1; i < presents.size(); ++i)
        EXPECT_EQ(TimeDiff(presents[i], presents[i - 1]), 10) << i;
}

TEST(MainLoop, WrapAroundWhileLoadingKeepsTheFiftyMillisecondCadence)
{
    // The clock wraps after 105 ms. Six presentations span five gaps of 50 ms, 250 ms in all, so
    // they run past that point.
    const uint32_t t0 = 0xFFFFFFFFu - 104;
    AppFixture f(t0);
    f.mApp->mLoadingThreadStarted = true;
    f.RunUntil([&]() { return f.mTrace.Count('P') >= 6; });
    const std::vector<uint32_t> presents = f.mTrace.Times('P');
    for (size_t i = 1; i < presents.size(); ++i)
        EXPECT_EQ(TimeDiff(presents[i], presents[i - 1]), 50) << i;
}

TEST(MainLoop, LoadingCompletionIsTakenUpOnceByTheNextUpdate)
{
    AppFixture f(5000);
    f.mApp->mLoadingThreadStarted = true;
    f.mApp->mYieldMainThread = true;
    f.mApp->mRecordingDemo = true;
    f.RunSteps(10);
    EXPECT_FALSE(f.mApp->mLoaded);
    // No loading thread runs here; the flags play its part. Setting this one does not change
    // mLoaded by itself: the next update takes it up, ends the yielding and leaves the thread at
    // normal priority.
    f.mApp->mLoadingThreadCompleted = true;
    f.RunUntil([&]() { return f.mApp->mLoaded; });
    EXPECT_TRUE(f.mApp->mLoaded);
    EXPECT_FALSE(f.mApp->mYieldMainThread);
    EXPECT_EQ(
        f.mPlatform->GetThreadPriorities().GetThreadPriority(CurrentThreadId()), THREAD_PRIORITY_NORMAL);
    // The recorded stream ends with event 9.
    Buffer& demo = f.mApp->mDemoBuffer;
    ASSERT_GE(demo.mWriteBit, 10);
    // The last record is 6 bits long: a flag bit of 0, then the event number in 5 bits. The check
    // on mWriteBit keeps the read position from going negative.
    demo.mReadBit = demo.mWriteBit - 6;
    EXPECT_EQ(demo.ReadBits(1, false), 0);
    EXPECT_EQ(demo.ReadBits(5, false), DemoLoadingDone);
}

TEST(MainLoop, RunUntilUpdatedReturnsAfterOneUpdate)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    EXPECT_TRUE(f.mApp->RunUntilUpdated());
    EXPECT_EQ(f.mApp->mUpdateCount, 1);
    // With this set the call returns false, so a loop around RunUntilUpdated ends.
    f.mApp->mExitToTop = true;
    EXPECT_FALSE(f.mApp->RunUntilUpdated());
}

TEST(MainLoop, ALostDisplayIsNotDrawnButRecoveryIsTried)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    f.RunUntil([&]() { return f.mTrace.Count('P') >= 1; });
    gDisplayLost = true;
    f.mApp->mFakeDisplay->mRedrawFails = true;
    const int inits = f.mApp->mFakeDisplay->mInitCount;
    const int draws = f.mApp->mDrawCount;
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 3; });
    EXPECT_EQ(f.mApp->mDrawCount, draws);
    EXPECT_GT(f.mApp->mFakeDisplay->mInitCount, inits);
    // Once a presentation succeeds again the display counts as restored.
    f.mApp->mFakeDisplay->mRedrawFails = false;
    f.RunUntil([&]() { return f.mTrace.Count('U') >= 5; });
    EXPECT_FALSE(gDisplayLost);
    // gDisplayLost is global, so it is also cleared by hand: if the check above fails, later tests
    // must not start with a lost display.
    gDisplayLost = false;
}

TEST(MainLoop, WidgetsDeletedDuringAnUpdateGoOnceTheStepHasUnwound)
{
    AppFixture f(5000);
    f.mApp->mLoaded = true;
    struct SelfRemoving : Widget {
        KolviAppBase* mApp = nullptr;
        bool* mDeleted = nullptr;
        ~SelfRemoving() override { *mDeleted = true; }
        void Update() override
        {
            Widget::Update();
            // The widget leaves the manager first and then asks for a deferred deletion. Deleting
            // it here at once would destroy the object whose Update is still running.
            mWidgetManager->RemoveWidget(this);
            mApp->DeferDeleteWidget(this);
        }
    };
    bool deleted = false;
    auto* widget = new SelfRemoving();
    widget->mApp = f.mApp;
    widget->mDeleted = &deleted;
    f.mApp->mWidgetManager->AddWidget(widget);
    f.RunUntil([&]() { return f.mApp->mUpdateCount >= 1; });
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(f.mApp->mDeferredDeletes.empty());
}

TEST(DeferredDeletes, ADeletionRequestedInANestedStepWaitsForItsDepth)
{
    ScopedFakePlatform platform;
    TestApp app;
    bool deleted = false;
    struct Marked : Widget {
        bool* mDeleted = nullptr;
        ~Marked() override { *mDeleted = true; }
    };
    auto* widget = new Marked();
    widget->mDeleted = &deleted;
    // The depth is set by hand. The request is made at depth 1, so processing at depth 2, as in a
    // nested step, keeps the widget, and processing back at depth 1 deletes it.
    app.mUpdateAppDepth = 1;
    app.DeferDeleteWidget(widget);
    app.mUpdateAppDepth = 2;
    app.ProcessDeferredDeletes();
    EXPECT_FALSE(deleted);
    app.mUpdateAppDepth = 1;
    app.ProcessDeferredDeletes();
    EXPECT_TRUE(deleted);
}
