/*
 * Follows mouse input from the manager to the widgets: hit testing, enter and leave, presses,
 * drags and releases. Positions go in as manager coordinates and arrive in the log relative to the
 * receiving widget. The central rule is capture: while a button is held, the pressed widget gets
 * the input wherever the mouse goes, and others are considered again only after the last release.
 * Tests that disable, hide, remove or cover a widget check that the manager ends the press and the
 * hover by sending events, not just by clearing its fields.
 */
#include "RecordingWidget.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::EventLog;
using KolviTest::EventsOf;
using KolviTest::RecordingWidget;

namespace {

// The widgets cover columns 10 to 29 and 50 to 69 of the same rows. A point such as 15,15
// therefore arrives at a as 5,5.
struct MouseFixture : ::testing::Test {
    EventLog log;
    WidgetManager manager { nullptr };
    RecordingWidget a { &log, "a", 10, 10, 20, 20 };
    RecordingWidget b { &log, "b", 50, 10, 20, 20 };

    void SetUp() override
    {
        manager.SetSize(200, 200);
        manager.AddWidget(&a);
        manager.AddWidget(&b);
    }
    void TearDown() override { manager.RemoveAllWidgets(false, true); }
};

// Gives a widget a hit area smaller than its rectangle; x is relative to the widget.
class PointWidget : public RecordingWidget {
public:
    using RecordingWidget::RecordingWidget;
    bool HitTest(int x, int) override { return x < 5; }
};

} // namespace

// Once a is pressed, moves reach it as drags, even at 55 - 10 = 45, outside its width of 20. The
// drag is sent before the leave. When the button goes up, the manager looks again at what is under
// the mouse, and b receives 60 - 50 = 10, 16 - 10 = 6.
TEST_F(MouseFixture, PressMoveOffAndReleaseStaysWithThePressedWidget)
{
    manager.MouseMove(15, 15);
    manager.MouseDown(15, 15, 1);
    manager.MouseMove(55, 15);
    manager.MouseMove(60, 16);
    EXPECT_TRUE(EventsOf(log, "b").empty());
    manager.MouseUp(60, 16, 1);

    EXPECT_EQ(EventsOf(log, "a"),
        (EventLog { "a:MouseEnter", "a:MouseMove 5,5", "a:MouseDown 5,5 1", "a:MouseButtonDown 5,5 0 1",
            "a:MouseDrag 45,5", "a:MouseLeave", "a:MouseDrag 50,6", "a:MouseUp 50,6 1",
            "a:MouseReleased 50,6", "a:MouseButtonUp 50,6 0 1" }));
    // Only after the release does the widget under the mouse get it.
    EXPECT_EQ(EventsOf(log, "b"), (EventLog { "b:MouseEnter", "b:MouseMove 10,6" }));
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    EXPECT_EQ(manager.mDownButtons, 0);
    EXPECT_FALSE(a.mIsDown);
}

TEST_F(MouseFixture, DraggingBackOverThePressedWidgetEntersItAgain)
{
    // No move is needed first: a press updates the mouse position itself, including the enter
    // event.
    manager.MouseDown(15, 15, 1);
    manager.MouseMove(55, 15);
    log.clear();
    // Coming back sends the drag first and then an enter, but no plain move, as the button is
    // still held.
    manager.MouseMove(20, 20);
    EXPECT_EQ(log, (EventLog { "a:MouseDrag 10,10", "a:MouseEnter" }));
    EXPECT_EQ(manager.mOverWidget, &a);
    EXPECT_TRUE(a.mIsOver);
}

// The held buttons are a bit set: button 0 adds 1 and button 1 adds 2, which makes 3. The widget
// stays captured until the last bit is cleared, so releasing one button is not enough. The press
// at 16 also sends a move first because the position changed.
TEST_F(MouseFixture, ASecondButtonGoesToTheWidgetAlreadyHoldingOne)
{
    manager.MouseDown(15, 15, 1);
    manager.MouseDown(16, 15, -1);
    EXPECT_EQ(manager.mDownButtons, 3);
    manager.MouseUp(16, 15, 1);
    EXPECT_EQ(manager.mLastDownWidget, &a);
    manager.MouseUp(16, 15, -1);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);

    EXPECT_EQ(EventsOf(log, "a"),
        (EventLog { "a:MouseEnter", "a:MouseMove 5,5", "a:MouseDown 5,5 1", "a:MouseButtonDown 5,5 0 1",
            "a:MouseMove 6,5", "a:MouseDown 6,5 -1", "a:MouseButtonDown 6,5 1 1", "a:MouseUp 6,5 1",
            "a:MouseReleased 6,5", "a:MouseButtonUp 6,5 0 1", "a:MouseUp 6,5 -1", "a:MouseReleased 6,5",
            "a:MouseButtonUp 6,5 1 1" }));
}

// A disabled widget still blocks what lies behind it. The search stops there and finds nothing
// instead of passing the press through to a.
TEST_F(MouseFixture, APressOnADisabledWidgetInFrontReachesNeither)
{
    RecordingWidget front(&log, "front", 12, 12, 5, 5);
    manager.AddWidget(&front);
    front.SetDisabled(true);
    log.clear();
    manager.MouseMove(14, 14);
    manager.MouseDown(14, 14, 1);
    manager.MouseUp(14, 14, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.FindWidgetAt(14, 14, nullptr, nullptr), nullptr);

    // Enabling it under the mouse tracks the mouse onto it.
    front.SetDisabled(false);
    EXPECT_EQ(log, (EventLog { "front:MouseEnter", "front:MouseMove 2,2" }));
    manager.RemoveWidget(&front);
}

// The hover ends before the press, and the release is sent at the last known mouse position.
// Without it the widget would miss the end of a press it saw begin.
TEST_F(MouseFixture, DisablingTheWidgetUnderTheMouseForgetsIt)
{
    manager.MouseMove(15, 15);
    manager.MouseDown(15, 15, 1);
    log.clear();
    a.SetDisabled(true);
    EXPECT_EQ(log,
        (EventLog { "a:MouseLeave", "a:MouseUp 5,5 1", "a:MouseReleased 5,5", "a:MouseButtonUp 5,5 0 1" }));
    EXPECT_EQ(manager.mOverWidget, nullptr);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
}

TEST_F(MouseFixture, AMouseInvisibleWidgetIsNeverHitButItsChildrenAre)
{
    RecordingWidget panel(&log, "panel", 100, 100, 50, 50);
    RecordingWidget child(&log, "child", 10, 10, 10, 10);
    panel.mMouseVisible = false;
    panel.AddWidget(&child);
    manager.AddWidget(&panel);

    int x = 0, y = 0;
    // The returned position is relative to the widget found, here the child at 110,110. At 105,105
    // only the panel is present, and that cannot be hit.
    EXPECT_EQ(manager.FindWidgetAt(115, 115, &x, &y), &child);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(manager.FindWidgetAt(105, 105, &x, &y), nullptr);
    manager.RemoveWidget(&panel);
    // Both are locals, and the child is destroyed first, so it may not stay attached to the panel.
    panel.RemoveWidget(&child);
}

TEST_F(MouseFixture, InsetsAndHitTestNarrowTheHitArea)
{
    PointWidget front(&log, "front", 5, 5, 30, 30); // hit only in its left 5 columns
    front.mMouseInsets = Insets(1, 0, 0, 0);
    manager.AddWidget(&front);
    // Column 5 is the widget's own column 0, which the left inset of 1 excludes.
    EXPECT_EQ(manager.FindWidgetAt(5, 20, nullptr, nullptr), nullptr); // inset column
    EXPECT_EQ(manager.FindWidgetAt(6, 20, nullptr, nullptr), &front);
    // A false HitTest lets the search go on behind.
    EXPECT_EQ(manager.FindWidgetAt(20, 20, nullptr, nullptr), &a);
    manager.RemoveWidget(&front);
}

// The button counts as held although no widget has it. Until it is released, moving over a sends
// no events, so a press begun on empty space cannot turn into a hover or a drag.
TEST_F(MouseFixture, APressOnEmptySpaceHoldsTheButtonWithoutAWidget)
{
    manager.MouseDown(100, 100, 1);
    EXPECT_EQ(manager.mDownButtons, 1);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    manager.MouseMove(15, 15);
    EXPECT_TRUE(log.empty());
    manager.MouseUp(15, 15, 1);
    EXPECT_EQ(log, (EventLog { "a:MouseEnter", "a:MouseMove 5,5" }));
    EXPECT_EQ(manager.mDownButtons, 0);
}

TEST_F(MouseFixture, PressingGivesTheFocusOnlyToWidgetsThatWantIt)
{
    a.mWantsFocus = true;
    manager.MouseDown(15, 15, 1);
    manager.MouseUp(15, 15, 1);
    EXPECT_EQ(manager.mFocusWidget, &a);
    // Pressing b, which does not want the focus, leaves it with a instead of clearing it.
    manager.MouseDown(55, 15, 1);
    manager.MouseUp(55, 15, 1);
    EXPECT_EQ(manager.mFocusWidget, &a);
    EXPECT_TRUE(a.mHasFocus);
}

TEST_F(MouseFixture, RemovingThePressedWidgetReleasesEveryHeldButtonFirst)
{
    manager.MouseDown(15, 15, 1);
    // The click count 3 stands for button 2, as the last release below shows.
    manager.MouseDown(15, 15, 3);
    log.clear();
    // The releases must go out while the widget is still attached. They come one per held button,
    // button 0 before button 2.
    manager.RemoveWidget(&a);
    EXPECT_EQ(log,
        (EventLog { "a:MouseLeave", "a:MouseUp 5,5 1", "a:MouseReleased 5,5", "a:MouseButtonUp 5,5 0 1",
            "a:MouseUp 5,5 3", "a:MouseReleased 5,5", "a:MouseButtonUp 5,5 2 1" }));
    EXPECT_EQ(manager.mDownButtons, 0);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
}

// Unlike removal this sends no leave event, because the widget is still there under the mouse.
TEST_F(MouseFixture, ReleasePressedWidgetEndsTheHeldPress)
{
    manager.MouseDown(15, 15, -1);
    log.clear();
    manager.ReleasePressedWidget();
    EXPECT_EQ(log, (EventLog { "a:MouseUp 5,5 -1", "a:MouseReleased 5,5", "a:MouseButtonUp 5,5 1 1" }));
    EXPECT_EQ(manager.mDownButtons, 0);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
}

TEST_F(MouseFixture, LeavingTheWindowLeavesTheWidget)
{
    a.mDoFinger = true;
    manager.MouseMove(15, 15);
    EXPECT_TRUE(manager.mMouseIn);
    // The hover has to end here, since no further move will arrive to show that the mouse has left
    // the widget.
    manager.MouseLeftWindow();
    EXPECT_FALSE(manager.mMouseIn);
    EXPECT_EQ(manager.mOverWidget, nullptr);
    EXPECT_FALSE(a.mIsOver);
    EXPECT_EQ(log.back(), "a:MouseLeave");
}

// Without a focus widget the wheel is dropped. With one, the mouse position plays no part: b gets
// it although the mouse was never moved there.
TEST_F(MouseFixture, TheWheelGoesToTheFocusWidget)
{
    manager.MouseWheel(2);
    EXPECT_TRUE(log.empty());
    manager.SetFocus(&b);
    manager.MouseWheel(-1);
    EXPECT_EQ(log, (EventLog { "b:GotFocus", "b:MouseWheel -1" }));
}

// The front widget covers a exactly. Hiding it repeats the hit test at the last mouse position, so
// a is entered without the mouse moving.
TEST_F(MouseFixture, HidingTheWidgetUnderTheMouseRechecksIt)
{
    RecordingWidget front(&log, "front", 10, 10, 20, 20);
    manager.AddWidget(&front);
    manager.MouseMove(15, 15);
    EXPECT_EQ(manager.mOverWidget, &front);
    log.clear();
    front.SetVisible(false);
    EXPECT_EQ(log, (EventLog { "front:MouseLeave", "a:MouseEnter", "a:MouseMove 5,5" }));
    manager.RemoveWidget(&front);
}

// The default push already blocks the mouse for widgets behind the dialog, and popping makes them
// reachable again. The pop comes before the removal so that no stack entry refers to the local
// dialog.
TEST_F(MouseFixture, MouseInputBelowAModalWidgetIsCutOff)
{
    RecordingWidget dialog(&log, "dialog", 100, 100, 50, 50);
    manager.AddWidget(&dialog);
    manager.PushModal(&dialog);
    EXPECT_EQ(manager.FindWidgetAt(15, 15, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.FindWidgetAt(110, 110, nullptr, nullptr), &dialog);
    manager.PopModal(&dialog);
    EXPECT_EQ(manager.FindWidgetAt(15, 15, nullptr, nullptr), &a);
    manager.RemoveWidget(&dialog);
}
