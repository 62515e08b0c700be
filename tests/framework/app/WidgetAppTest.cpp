/*
 * Checks where the application object and its widget manager act on each other: the cursor, the
 * key state when the focus goes, the filtering used for drawing, and deletions that must wait.
 * Widgets write the calls they get into one shared log, which a test clears after its preparation
 * and then compares whole. The tests drive the manager directly, so the one that depends on the
 * loop's depth sets it by hand.
 */
#include "tests/framework/widgets/RecordingWidget.h"

#include "framework/app/KolviAppBase.h"
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/Image.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::EventLog;
using KolviTest::RecordingWidget;

namespace {

// Only the 3D flag matters to the widgets.
class Flag3DDisplay : public DisplayInterface {
public:
    bool mIs3D = false;
    Image mScreen;
    CriticalSection mLock;

    int Init(Window*, bool) override { return 0; }
    bool Redraw(const Rect*) override { return true; }
    Image* GetScreenImage() override { return &mScreen; }
    int GetRefreshRate() override { return 100; }
    int GetMillisecondsPerFrame() override { return 10; }
    bool Is3D() override { return mIs3D; }
    void Set3D(bool on) override { mIs3D = on; }
    bool Is3DSupported() override { return false; }
    bool Is3DRecommended() override { return false; }
    void RestoreDisplayMode() override { }
    void FlipToGDISurface() override { }
    void SetScreenInVideoMemory(bool) override { }
    void Remove3DData(MemoryImage*) override { }
    CriticalSection& GetCritSect() override { return mLock; }
    std::string GetErrorText() override { return std::string(); }
    std::string GetResultName(int) override { return std::string(); }
};

// A widget that counts its own destruction.
class CountedWidget : public RecordingWidget {
public:
    CountedWidget(EventLog* log, std::string name, int* deleted)
        : RecordingWidget(log, std::move(name))
        , mDeleted(deleted)
    {
    }
    // The count lives in the test, not in the widget, so it can still be read once the widget is
    // gone.
    ~CountedWidget() override { ++*mDeleted; }

private:
    int* mDeleted;
};

// Members are built from top to bottom and destroyed in reverse: the platform outlives the
// application, the log outlives the widget, and manager can be bound only once app exists.
struct AppFixture : ::testing::Test {
    ScopedFakePlatform platform { 5000 };
    EventLog log;
    KolviAppBase app;
    WidgetManager& manager = *app.mWidgetManager;
    RecordingWidget a { &log, "a", 10, 10, 20, 20 };

    void SetUp() override
    {
        manager.SetSize(200, 200);
        manager.AddWidget(&a);
    }
    // The widget is a member that is destroyed before app, so the manager has to let go of it
    // first.
    void TearDown() override { manager.RemoveAllWidgets(false, true); }
};

} // namespace

TEST_F(AppFixture, TheApplicationOwnsOneManagerPointingAtIt)
{
    EXPECT_EQ(manager.mApp, &app);
    EXPECT_EQ(manager.mWidgetManager, &manager);
    EXPECT_EQ(manager.mWidgetFlags, 61);
    EXPECT_EQ(manager.mDefaultBelowModalFlagsMod.mAddFlags, 0);
    EXPECT_EQ(manager.mDefaultBelowModalFlagsMod.mRemoveFlags, 48);
    EXPECT_EQ(manager.mMinQueuedOverlayPriority, 2147483647);
}

TEST_F(AppFixture, AFingerWidgetAsksForTheHandWhileTheMouseIsOverIt)
{
    a.mDoFinger = true;
    manager.MouseMove(15, 15);
    EXPECT_EQ(app.mCursorNum, 1);
    manager.MouseMove(100, 100);
    EXPECT_EQ(app.mCursorNum, 0);
}

TEST_F(AppFixture, LosingTheFocusClearsTheKeyTableAndControlAndAlt)
{
    manager.SetFocus(&a);
    manager.KeyDown(VK_CONTROL);
    manager.KeyDown(65);
    app.mCtrlDown = true;
    app.mAltDown = true;
    log.clear();

    // Both held keys (VK_CONTROL is 17) must get their KeyUp, and get it before the widget hears
    // LostFocus.
    manager.LostFocus();
    EXPECT_EQ(log, (EventLog { "a:KeyUp 17", "a:KeyUp 65", "a:LostFocus" }));
    EXPECT_FALSE(manager.mKeyDown[VK_CONTROL]);
    EXPECT_FALSE(manager.mKeyDown[65]);
    EXPECT_FALSE(app.mCtrlDown);
    EXPECT_FALSE(app.mAltDown);
}

TEST_F(AppFixture, WithHardware3DTheCopyFiltersInsteadOfStretchingFast)
{
    auto* display = new Flag3DDisplay(); // the application deletes it
    display->mIs3D = true;
    app.mDDInterface = display;
    // Both start as the opposite of what is expected, so the test fails if the widget is never
    // drawn.
    bool fast = true;
    bool linear = false;
    a.mOnDraw = [&](Graphics* g) {
        fast = g->mFastStretch;
        linear = g->mLinearFilter;
    };
    manager.DrawScreen();
    EXPECT_FALSE(fast);
    EXPECT_TRUE(linear);
}

TEST_F(AppFixture, AWidgetRemovedDuringItsUpdateIsDeletedAfterThePass)
{
    int deleted = 0;
    auto* doomed = new CountedWidget(&log, "doomed", &deleted);
    RecordingWidget after(&log, "after");
    manager.AddWidget(doomed);
    manager.AddWidget(&after);
    // The removal falls in the middle of the pass: the widget behind must still get its update,
    // and doomed must stay alive while its own callback runs.
    doomed->mOnUpdate = [&] {
        manager.RemoveWidget(doomed);
        app.DeferDeleteWidget(doomed);
    };
    log.clear();
    manager.UpdateFrame();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(log, (EventLog { "a:Update", "doomed:Update", "after:Update" }));

    app.ProcessDeferredDeletes();
    EXPECT_EQ(deleted, 1);
    // This widget is a local and ends before TearDown runs, so it is taken out here.
    manager.RemoveWidget(&after);
}

TEST_F(AppFixture, ADeletionAskedForByAnOuterLoopStepWaitsForThatStep)
{
    int deleted = 0;
    auto* outer = new CountedWidget(&log, "outer", &deleted);
    // Asked for at depth 1: processing at depth 2 must leave the widget alone, as the step that
    // asked is still running; back at depth 1 it is deleted.
    app.mUpdateAppDepth = 1;
    app.DeferDeleteWidget(outer);
    app.mUpdateAppDepth = 2; // a modal loop run from inside the step
    app.ProcessDeferredDeletes();
    EXPECT_EQ(deleted, 0);
    app.mUpdateAppDepth = 1;
    app.ProcessDeferredDeletes();
    EXPECT_EQ(deleted, 1);
    app.mUpdateAppDepth = 0;
}
