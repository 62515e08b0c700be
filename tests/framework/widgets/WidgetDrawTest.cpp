/*
 * Checks what DrawScreen paints, in which order and with which translation and clipping. Recording
 * widgets, the host's cursor callback and the target image all append to one log, so the order of
 * its entries is the order of drawing. Widgets start out dirty when added, and a first DrawScreen
 * clears their flags; tests about later passes therefore draw once and clear the log before the
 * step they examine. Callbacks set on the widgets queue overlays or fill rectangles in the middle
 * of a pass.
 */
#include "RecordingWidget.h"
#include "TestWidgetHost.h"

#include "framework/graphics/Image.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::EventLog;
using KolviTest::RecordingWidget;

namespace {

// A destination that logs its filled rectangles (after translation and clip).
class FillLogImage : public Image {
public:
    // The log is borrowed and must outlive the image. The size is set by hand because it bounds
    // the clip area of whatever draws here.
    FillLogImage(EventLog* log, int width, int height)
        : mLog(log)
    {
        mWidth = width;
        mHeight = height;
    }
    void FillRect(const Rect& rect, const Color&, int) override
    {
        mLog->push_back("fill " + std::to_string(rect.mX) + "," + std::to_string(rect.mY) + " "
            + std::to_string(rect.mWidth) + "x" + std::to_string(rect.mHeight));
    }

private:
    EventLog* mLog;
};

// The log is declared first because the other members keep pointers to it and are destroyed before
// it. The two widgets do not overlap, and a lies behind b because it is added first.
struct DrawFixture : ::testing::Test {
    EventLog log;
    FillLogImage screen { &log, 200, 200 };
    KolviTest::TestWidgetHost host;
    WidgetManager manager { &host };
    RecordingWidget a { &log, "a", 10, 10, 20, 20 };
    RecordingWidget b { &log, "b", 100, 100, 20, 20 };

    void SetUp() override
    {
        // Logging the cursor makes its place between widgets and overlays visible to the
        // assertions.
        host.mOnDrawGameCursor = [this](Graphics*) { log.push_back("cursor"); };
        manager.SetSize(200, 200);
        manager.mImage = &screen;
        manager.AddWidget(&a);
        manager.AddWidget(&b);
    }
    void TearDown() override { manager.RemoveAllWidgets(false, true); }
};

} // namespace

// The first pass clears both widgets' dirty flags. With none left the second returns false, leaves
// the cursor alone and has no current graphics afterwards.
TEST_F(DrawFixture, NothingDirtyDrawsNothingNotEvenTheCursor)
{
    EXPECT_TRUE(manager.DrawScreen());
    log.clear();
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.mCurrentGraphics, nullptr);
}

TEST_F(DrawFixture, DirtyWidgetsBackToFrontThenTheCursorThenOverlays)
{
    // The overlay is queued while a draws but waits until b, of equal priority, and the cursor are
    // done.
    a.mOnDraw = [&](Graphics*) { a.QueueOverlay(0); };
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(log, (EventLog { "a:Draw", "b:Draw", "cursor", "a:DrawOverlay" }));
    EXPECT_FALSE(a.mDirty);
    EXPECT_FALSE(b.mDirty);
    EXPECT_TRUE(manager.mDirty); // drawing never clears the manager's flag

    log.clear();
    // Only b is redrawn here. Since a does not draw, its callback queues no overlay either.
    b.MarkDirty();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(log, (EventLog { "b:Draw", "cursor" }));
}

TEST_F(DrawFixture, AnInvisibleDirtyWidgetKeepsItsFlag)
{
    manager.DrawScreen();
    // The first pass left b clean, so hiding it is what marks it dirty. The flag survives the pass
    // because it is cleared only by drawing.
    b.SetVisible(false);
    log.clear();
    EXPECT_FALSE(manager.DrawScreen()); // counted, so the cursor still draws, but not drawn
    EXPECT_TRUE(b.mDirty);
    EXPECT_EQ(log, (EventLog { "cursor" }));
}

TEST_F(DrawFixture, ChildrenAreTranslatedAndClipped)
{
    RecordingWidget child(&log, "child", 5, 6, 10, 10);
    // The fill covers rows -2 to 0, so one row remains inside the child. Its origin is 10 + 5, 10
    // + 6, and the width of 100 is cut to 10.
    child.mOnDraw = [](Graphics* g) { g->FillRect(-2, -2, 100, 3); };
    a.AddWidget(&child);
    manager.DrawScreen();
    // The child's own rectangle clips it: (15, 16) to (25, 26).
    EXPECT_EQ(log, (EventLog { "a:Draw", "child:Draw", "fill 15,16 10x1", "b:Draw", "cursor" }));

    // Below the top level every visible child is drawn, dirty or not.
    log.clear();
    a.MarkDirty();
    EXPECT_FALSE(child.mDirty);
    manager.DrawScreen();
    EXPECT_EQ(log, (EventLog { "a:Draw", "child:Draw", "fill 15,16 10x1", "cursor" }));
    // The child is a local and is destroyed before a, so it has to be taken out first.
    a.RemoveWidget(&child);
}

// The fill starts at 10 - 2 = 8. Unclipped it keeps its width of 4; with the bit set it begins at
// the widget's edge, 10, and 2 pixels remain. Entry 0 of the log is the widget's own draw.
TEST_F(DrawFixture, WithoutTheClipBitNothingIsClipped)
{
    a.mOnDraw = [](Graphics* g) { g->FillRect(-2, 0, 4, 1); };
    manager.mWidgetFlags &= ~WIDGETFLAGS_CLIP;
    manager.DrawScreen();
    EXPECT_EQ(log[1], "fill 8,10 4x1");

    log.clear();
    manager.mWidgetFlags |= WIDGETFLAGS_CLIP;
    a.MarkDirty();
    manager.DrawScreen();
    EXPECT_EQ(log[1], "fill 10,10 2x1");
}

// The overlay of priority 0 is drawn before the first widget of priority 1. The one of priority 1
// waits for both dialogs, since neither has a higher priority, and follows the cursor, with
// priority 2 last. The widget low gets its overlay without having been added to the manager.
TEST_F(DrawFixture, OverlaysComeOutInAscendingPriorityAroundHigherPriorityWidgets)
{
    RecordingWidget screenWidget(&log, "screen", 0, 0, 200, 200);
    RecordingWidget dialog1(&log, "d1", 20, 20, 10, 10);
    RecordingWidget dialog2(&log, "d2", 40, 40, 10, 10);
    RecordingWidget low(&log, "low", 0, 0, 1, 1);
    manager.RemoveAllWidgets();
    manager.AddWidget(&screenWidget);
    manager.AddWidget(&dialog1);
    manager.AddWidget(&dialog2);
    dialog1.mPriority = 1;
    dialog2.mPriority = 1;
    screenWidget.mOnDraw = [&](Graphics*) {
        manager.QueueOverlay(&screenWidget, 2);
        manager.QueueOverlay(&low, 0);
    };
    dialog1.mOnDraw = [&](Graphics*) { dialog1.QueueOverlay(1); };

    manager.DrawScreen();
    EXPECT_EQ(log,
        (EventLog { "screen:Draw", "low:DrawOverlay", "d1:Draw", "d2:Draw", "cursor", "d1:DrawOverlay",
            "screen:DrawOverlay" }));
    // A finished pass must leave the queue empty and the minimum reset, or the next pass would
    // start with stale overlays.
    EXPECT_TRUE(manager.mQueuedOverlays.empty());
    EXPECT_EQ(manager.mMinQueuedOverlayPriority, WidgetManager::NO_OVERLAY_PRIORITY);
    manager.RemoveAllWidgets();
}

// The child queues itself before its parent and is drawn first. Its overlay lands at 5,5, not at
// the 15,15 where the child itself is drawn.
TEST_F(DrawFixture, OverlaysOfOnePriorityKeepQueueOrderAndTheWidgetsOwnPosition)
{
    RecordingWidget child(&log, "child", 5, 5, 10, 10);
    a.AddWidget(&child);
    child.mOnDraw = [&](Graphics*) {
        child.QueueOverlay(3);
        a.QueueOverlay(3);
    };
    child.mOnDrawOverlay = [](Graphics* g) { g->FillRect(0, 0, 1, 1); };
    manager.DrawScreen();
    // The overlay is translated by the widget's own position only.
    EXPECT_EQ(log,
        (EventLog { "a:Draw", "child:Draw", "b:Draw", "cursor", "child:DrawOverlay", "fill 5,5 1x1",
            "a:DrawOverlay" }));
    a.RemoveWidget(&child);
}

TEST_F(DrawFixture, WidgetsBehindTheModalWidgetTakeTheBelowFlags)
{
    // The modifier adds no flags and removes the draw flag from what lies behind b, so a is
    // skipped although it is dirty.
    manager.PushModal(&b, FlagsMod(0, WIDGETFLAGS_DRAW));
    manager.DrawScreen();
    EXPECT_EQ(log, (EventLog { "b:Draw", "cursor" }));
    manager.PopModal(&b);
}

TEST_F(DrawFixture, WithoutHardware3DTheCopyStretchesFastWithoutFiltering)
{
    // Both start at the opposite of the expected value, so the test fails if the callback does not
    // run.
    bool fast = false;
    bool linear = true;
    a.mOnDraw = [&](Graphics* g) {
        fast = g->mFastStretch;
        linear = g->mLinearFilter;
    };
    manager.DrawScreen();
    EXPECT_TRUE(fast);
    EXPECT_FALSE(linear);
}

TEST_F(DrawFixture, DrawingOutsideDrawScreenFindsNoGraphics)
{
    manager.DrawScreen();
    EXPECT_EQ(manager.mCurrentGraphics, nullptr);
    // Queueing does not mark the widget dirty, so the next pass finds nothing to draw.
    a.QueueOverlay(1); // outside a draw: dropped by the next DrawScreen
    log.clear();
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_TRUE(log.empty());
}
