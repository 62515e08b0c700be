/*
 * Covers keyboard focus, key routing, tab order and the modal stack of the widget manager.
 * Recording widgets write each event they receive to a shared log, so a test can check both who
 * was told and in which order, next to the manager's own fields. Modal widgets tie the subjects
 * together: pushing one takes focus and pressed buttons from the widgets behind it and remembers
 * the focus, and popping it may give that back. Removing a widget has to clear every such
 * reference, which the last tests examine.
 */
#include "RecordingWidget.h"

#include "platform/Win32Codes.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::EventLog;
using KolviTest::EventsOf;
using KolviTest::RecordingWidget;

namespace {

// The dialogs are not added in SetUp; tests that need them add them, and the order of adding
// decides which is in front. TearDown detaches whatever is still there before the members are
// destroyed.
struct FocusFixture : ::testing::Test {
    EventLog log;
    WidgetManager manager { nullptr };
    RecordingWidget a { &log, "a", 0, 0, 20, 20 };
    RecordingWidget b { &log, "b", 30, 0, 20, 20 };
    RecordingWidget dialogA { &log, "dA", 0, 50, 50, 50 };
    RecordingWidget dialogB { &log, "dB", 60, 50, 50, 50 };

    void SetUp() override
    {
        manager.SetSize(200, 200);
        manager.AddWidget(&a);
        manager.AddWidget(&b);
    }
    void TearDown() override { manager.RemoveAllWidgets(false, true); }
};

} // namespace

// Repeating the current focus widget sends nothing. A widget outside the manager takes no focus
// and gets no event, but b still loses its focus, so none is left.
TEST_F(FocusFixture, SetFocusMovesTheFocusAndIgnoresDetachedWidgets)
{
    manager.SetFocus(&a);
    manager.SetFocus(&a);
    manager.SetFocus(&b);
    RecordingWidget stranger(&log, "s");
    manager.SetFocus(&stranger);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    EXPECT_EQ(log, (EventLog { "a:GotFocus", "a:LostFocus", "b:GotFocus", "b:LostFocus" }));
}

// The releases come in ascending key code, 17 before 65, although 65 was pressed first. They
// precede LostFocus, so the widget sees its keys go up while it still has the focus.
TEST_F(FocusFixture, LosingTheApplicationFocusReleasesHeldKeysInKeyOrder)
{
    manager.SetFocus(&a);
    manager.KeyDown(65);
    manager.KeyDown(17);
    log.clear();

    manager.LostFocus();
    EXPECT_EQ(log, (EventLog { "a:KeyUp 17", "a:KeyUp 65", "a:LostFocus" }));
    EXPECT_FALSE(manager.mKeyDown[17]);
    EXPECT_FALSE(manager.mKeyDown[65]);
    EXPECT_FALSE(manager.mHasFocus);
    EXPECT_EQ(manager.mFocusWidget, &a); // it stays the focus widget

    manager.LostFocus(); // already lost: nothing
    manager.GotFocus();
    EXPECT_EQ(log.back(), "a:GotFocus");
    EXPECT_TRUE(manager.mHasFocus);
}

// The choice is stored at once, but the widget is told only when the application becomes active
// again.
TEST_F(FocusFixture, SetFocusWhileTheApplicationIsInactiveDefersGotFocus)
{
    manager.LostFocus();
    manager.SetFocus(&a);
    EXPECT_EQ(manager.mFocusWidget, &a);
    EXPECT_TRUE(log.empty());
    manager.GotFocus();
    EXPECT_EQ(log, (EventLog { "a:GotFocus" }));
}

// Codes 255, 300 and -1 are passed on without touching the table, which the copy taken beforehand
// proves. 254 is the highest code tested that is recorded, and asking about 300 answers false.
TEST_F(FocusFixture, KeysAbove254ReachTheFocusWidgetWithoutTheTable)
{
    manager.SetFocus(&a);
    log.clear();
    bool before[WidgetManager::KEY_TABLE_SIZE];
    std::copy(std::begin(manager.mKeyDown), std::end(manager.mKeyDown), before);
    manager.KeyDown(255);
    manager.KeyDown(300);
    manager.KeyUp(300);
    manager.KeyDown(-1);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(manager.mKeyDown)));
    EXPECT_EQ(log, (EventLog { "a:KeyDown 255", "a:KeyDown 300", "a:KeyUp 300", "a:KeyDown -1" }));

    manager.KeyDown(254);
    EXPECT_TRUE(manager.mKeyDown[254]);
    EXPECT_TRUE(manager.IsKeyDown(254));
    EXPECT_FALSE(manager.IsKeyDown(300));
}

// While Ctrl is down, Tab is kept from the focus widget, both as a character and as a key release.
// Without a default tab widget it is dropped. Other characters such as x still reach a, and
// releasing Ctrl restores the normal route.
TEST_F(FocusFixture, CtrlTabGoesToTheDefaultTabWidgetOnly)
{
    manager.SetFocus(&a);
    manager.KeyDown(VK_CONTROL);
    log.clear();
    manager.KeyChar('\t');
    manager.KeyUp(VK_TAB);
    EXPECT_TRUE(log.empty());

    manager.mDefaultTab = &b;
    manager.KeyChar('\t');
    manager.KeyChar('x');
    EXPECT_EQ(log, (EventLog { "b:KeyChar 9", "a:KeyChar 120" }));

    manager.KeyUp(VK_CONTROL);
    log.clear();
    manager.KeyChar('\t');
    manager.KeyUp(VK_TAB);
    EXPECT_EQ(log, (EventLog { "a:KeyChar 9", "a:KeyUp 9" }));
}

// The manager reads Shift from its own key state, so it stays in effect until a KeyUp and the last
// two presses both go backwards.
TEST_F(FocusFixture, TabAndShiftTabFollowTheLinks)
{
    a.mTabNext = &b;
    b.mTabPrev = &a;
    manager.SetFocus(&a);
    manager.KeyDown(VK_TAB);
    EXPECT_EQ(manager.mFocusWidget, &b);
    manager.KeyDown(VK_SHIFT);
    manager.KeyDown(VK_TAB);
    EXPECT_EQ(manager.mFocusWidget, &a);
    // Shift+Tab from a: no link, the focus stays.
    manager.KeyDown(VK_TAB);
    EXPECT_EQ(manager.mFocusWidget, &a);
}

TEST_F(FocusFixture, RemovingTheFocusWidgetLeavesNoFocus)
{
    manager.SetFocus(&b);
    log.clear();
    manager.RemoveWidget(&b);
    EXPECT_EQ(log, (EventLog { "b:LostFocus" }));
    EXPECT_EQ(manager.mFocusWidget, nullptr);
}

// Focus may sit deeper than the widget being removed, so the whole subtree has to be checked. The
// child stays attached to b and must be taken out before it goes out of scope.
TEST_F(FocusFixture, RemovingAContainerForgetsFocusInsideIt)
{
    RecordingWidget child(&log, "child", 0, 0, 5, 5);
    b.AddWidget(&child);
    manager.SetFocus(&child);
    manager.RemoveWidget(&b);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    EXPECT_FALSE(child.mHasFocus);
    b.RemoveWidget(&child);
}

// The base modal widget follows the top of the stack. Popping in the wrong order is ignored, and
// popping the last entry also resets the flags taken from the widgets behind.
TEST_F(FocusFixture, PushAThenBThenPopBLeavesAAsTheBaseModalWidget)
{
    manager.AddWidget(&dialogA);
    manager.AddWidget(&dialogB);
    manager.PushModal(&dialogA);
    manager.PushModal(&dialogB);
    EXPECT_EQ(manager.mBaseModalWidget, &dialogB);
    manager.PopModal(&dialogA); // not the last pushed: nothing
    EXPECT_EQ(manager.mBaseModalWidget, &dialogB);
    manager.PopModal(&dialogB);
    EXPECT_EQ(manager.mBaseModalWidget, &dialogA);
    EXPECT_EQ(manager.mModalStack.size(), 1u);
    manager.PopModal(&dialogA);
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
    EXPECT_TRUE(manager.mModalStack.empty());
    EXPECT_EQ(manager.mBelowModalFlagsMod.mRemoveFlags, 0);
}

// The pressed widget first sees the mouse leave, then its button released, and loses the focus
// last. No button is held afterwards, so a later release cannot reach a widget behind the dialog.
TEST_F(FocusFixture, PushingAModalWidgetTakesFocusAndPressFromBehindAndPopGivesFocusBack)
{
    a.mWantsFocus = true;
    manager.SetFocus(&a);
    manager.MouseDown(5, 5, 1);
    manager.AddWidget(&dialogA);
    log.clear();

    manager.PushModal(&dialogA);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    EXPECT_EQ(manager.mOverWidget, nullptr);
    EXPECT_EQ(manager.mDownButtons, 0);
    EXPECT_EQ(log,
        (EventLog { "a:MouseLeave", "a:MouseUp 5,5 1", "a:MouseReleased 5,5", "a:MouseButtonUp 5,5 0 1",
            "a:LostFocus" }));
    log.clear();

    // The stack entry remembered a as the focus widget, and nothing has taken the focus since, so
    // it returns to a.
    manager.PopModal(&dialogA);
    EXPECT_EQ(manager.mFocusWidget, &a);
    EXPECT_EQ(log, (EventLog { "a:GotFocus" }));
}

// The remembered widget is restored only when no focus is set at the time of the pop.
TEST_F(FocusFixture, PopModalKeepsAFocusTakenMeanwhile)
{
    manager.SetFocus(&a);
    manager.AddWidget(&dialogA);
    manager.PushModal(&dialogA);
    manager.SetFocus(&dialogA);
    manager.PopModal(&dialogA);
    EXPECT_EQ(manager.mFocusWidget, &dialogA);
}

// The second dialog is added later and so lies in front of the first; only widgets behind the
// modal one lose their focus.
TEST_F(FocusFixture, AWidgetInFrontOfTheModalWidgetKeepsItsFocus)
{
    manager.AddWidget(&dialogA);
    manager.AddWidget(&dialogB);
    manager.SetFocus(&dialogB);
    manager.PushModal(&dialogA);
    EXPECT_EQ(manager.mFocusWidget, &dialogB);
    manager.PopModal(&dialogA);
}

// One pop empties two entries. The entry of dialogB would hand over to dialogA, but that widget
// has left the manager, so unwinding goes on to the bottom.
TEST_F(FocusFixture, PopUnwindsPastAnEntryWhosePreviousModalWidgetWasRemoved)
{
    manager.AddWidget(&dialogA);
    manager.AddWidget(&dialogB);
    manager.PushModal(&dialogA);
    manager.PushModal(&dialogB);
    manager.RemoveWidget(&dialogA);
    manager.PopModal(&dialogB);
    EXPECT_TRUE(manager.mModalStack.empty());
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
}

// The push stored the child as the focus to restore. Removing its container must clear that
// pointer, or the pop would focus a widget no longer in the manager.
TEST_F(FocusFixture, RemovingAContainerClearsModalReferencesToWidgetsInside)
{
    RecordingWidget child(&log, "child", 0, 0, 5, 5);
    b.AddWidget(&child);
    manager.SetFocus(&child);
    manager.AddWidget(&dialogA);
    manager.PushModal(&dialogA);
    manager.RemoveWidget(&b);
    EXPECT_EQ(manager.mModalStack.back().mPrevFocusWidget, nullptr);
    manager.PopModal(&dialogA);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    b.RemoveWidget(&child);
}
