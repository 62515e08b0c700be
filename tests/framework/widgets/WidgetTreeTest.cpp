/*
 * Checks the contract of the widget tree: how widgets are attached, moved and detached, how an
 * update pass copes with changes made from inside it, how dirty marks spread, and what is left
 * when a widget or the manager goes away. Recording widgets write entries such as "a:Update" into
 * a shared EventLog, and the tests compare that log or read the members directly. A container's
 * list runs from back to front, so a widget added later lies in front and is updated later. The
 * dirty tests build the tree, clear the flags that building it has set, make one change and look
 * at which flags came back.
 */
#include "RecordingWidget.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kolvi;
using KolviTest::EventLog;
using KolviTest::RecordingWidget;

namespace {

// Writes the flags directly, so nothing spreads while the tree is being cleared. Tests need it
// after building a tree, because adding marks widgets dirty, and a widget that is already dirty
// passes no mark on when it is marked again.
void ClearDirty(WidgetContainer* container)
{
    container->mDirty = false;
    for (Widget* child : container->mWidgets)
        ClearDirty(child);
}

class OrderWidget : public RecordingWidget {
public:
    using RecordingWidget::RecordingWidget;
    void OrderChanged() override { Add("OrderChanged"); }
};

struct TreeFixture : ::testing::Test {
    EventLog log;
    WidgetManager manager { nullptr };

    void SetUp() override { manager.SetSize(200, 200); }
    // The widgets are mostly locals of the test body and are gone by now, so the first argument
    // must stay false: nothing here may be deleted.
    void TearDown() override { manager.RemoveAllWidgets(false, true); }
};

} // namespace

TEST_F(TreeFixture, AddingAttachesMarksAndAddingTwiceChangesNothing)
{
    RecordingWidget a(&log, "a", 0, 0, 10, 10);
    manager.AddWidget(&a);
    EXPECT_EQ(a.mWidgetManager, &manager);
    EXPECT_EQ(a.mParent, &manager);
    EXPECT_TRUE(a.mDirty);
    EXPECT_TRUE(manager.mDirty);

    // Without this the flags from the first add would still be set and would hide whether the
    // second one marks anything.
    ClearDirty(&manager);
    manager.AddWidget(&a);
    EXPECT_EQ(manager.mWidgets.size(), 1u);
    EXPECT_FALSE(a.mDirty);
    EXPECT_FALSE(manager.mDirty);
}

TEST_F(TreeFixture, AddingAWidgetOfAnotherContainerMovesIt)
{
    RecordingWidget first(&log, "first"), second(&log, "second"), w(&log, "w");
    manager.AddWidget(&first);
    manager.AddWidget(&second);
    first.AddWidget(&w);
    // There is no RemoveWidget call first: adding alone has to take w out of the list of its old
    // parent.
    second.AddWidget(&w);
    EXPECT_TRUE(first.mWidgets.empty());
    EXPECT_EQ(second.mWidgets, (WidgetContainer::WidgetList { &w }));
    EXPECT_EQ(w.mParent, &second);
    EXPECT_EQ(w.mWidgetManager, &manager);
}

TEST_F(TreeFixture, AttachingASubtreeGivesEveryWidgetTheManager)
{
    RecordingWidget parent(&log, "p", 0, 0, 50, 50);
    RecordingWidget child(&log, "c", 0, 0, 10, 10);
    RecordingWidget grandchild(&log, "g", 0, 0, 5, 5);
    child.AddWidget(&grandchild);
    parent.AddWidget(&child);
    // A subtree can be built before it is attached; until then its widgets have a parent but no
    // manager.
    EXPECT_EQ(child.mWidgetManager, nullptr);

    manager.AddWidget(&parent);
    EXPECT_EQ(child.mWidgetManager, &manager);
    EXPECT_EQ(grandchild.mWidgetManager, &manager);

    manager.RemoveWidget(&parent);
    EXPECT_EQ(parent.mWidgetManager, nullptr);
    EXPECT_EQ(parent.mParent, nullptr);
    EXPECT_EQ(child.mWidgetManager, nullptr);
    EXPECT_EQ(grandchild.mWidgetManager, nullptr);
    EXPECT_EQ(child.mParent, &parent); // the subtree stays together
    parent.RemoveAllWidgets(false, true);
}

// One choice of victim, with the first letters of the log expected after a single pass over a, b,
// c and d.
struct RemovalCase {
    const char* mName;
    int mRemoveIndex; // which child b removes during its own Update
    const char* mExpected;
};

class RemovalDuringUpdate : public ::testing::TestWithParam<RemovalCase> { };

TEST_P(RemovalDuringUpdate, NeitherSkipsNorRepeatsAnotherChild)
{
    EventLog log;
    WidgetManager manager(nullptr);
    std::vector<std::unique_ptr<RecordingWidget>> children;
    for (const char* name : { "a", "b", "c", "d" }) {
        children.push_back(std::make_unique<RecordingWidget>(&log, name));
        manager.AddWidget(children.back().get());
    }
    RecordingWidget* victim = children[static_cast<size_t>(GetParam().mRemoveIndex)].get();
    // The hook captures by reference, so victim and manager must outlive the UpdateFrame call
    // below.
    children[1]->mOnUpdate = [&] { manager.RemoveWidget(victim); };

    manager.UpdateFrame();
    std::string order;
    // Entries look like "a:Update", so the first character is the whole name; this needs names of
    // one letter.
    for (const std::string& e : log)
        order += e.substr(0, 1);
    EXPECT_EQ(order, GetParam().mExpected);

    // children is declared after manager and so is destroyed before it; the list is emptied while
    // both still exist.
    manager.RemoveAllWidgets();
}

// With "previous", b removes a, the list shrinks to b, c, d and c moves into the place b had; a
// walk that merely counted up would miss c. With "next", c goes before its turn, which leaves
// "abd". With "itself", b has already been updated, so it still shows in "abcd".
INSTANTIATE_TEST_SUITE_P(Widgets, RemovalDuringUpdate,
    ::testing::Values(RemovalCase { "itself", 1, "abcd" }, RemovalCase { "next", 2, "abd" },
        RemovalCase { "previous", 0, "abcd" }, RemovalCase { "last", 3, "abc" }),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(TreeFixture, ReorderingTheCurrentChildDuringUpdateKeepsThePassWhole)
{
    OrderWidget a(&log, "a"), b(&log, "b"), c(&log, "c");
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);
    // The list becomes b, a, c during b's turn. Going on from b's new place would update a a
    // second time; the pass must go on with c instead.
    b.mOnUpdate = [&] { manager.MoveToBack(&b); };
    manager.UpdateFrame();
    EXPECT_EQ(log, (EventLog { "a:Update", "b:Update", "b:OrderChanged", "c:Update" }));
}

TEST_F(TreeFixture, ChildrenAddedDuringThePassAreReachedInIt)
{
    RecordingWidget a(&log, "a"), b(&log, "b");
    manager.AddWidget(&a);
    // When a's turn begins it is the last child, so the pass may not settle where the list ends
    // before it starts.
    a.mOnUpdate = [&] { manager.AddWidget(&b); };
    manager.UpdateFrame();
    EXPECT_EQ(log, (EventLog { "a:Update", "b:Update" }));
}

TEST_F(TreeFixture, NestedUpdateFromInsideAnUpdateLeavesTheOuterPassIntact)
{
    // A modal loop run from inside an update walks the same lists again.
    RecordingWidget a(&log, "a"), b(&log, "b"), c(&log, "c");
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);
    // Lets only the first update of b start an inner pass; without it b would call UpdateFrame
    // again without end.
    bool nested = false;
    b.mOnUpdate = [&] {
        if (nested)
            return;
        nested = true;
        manager.UpdateFrame();
    };
    // The inner pass removes the widget the outer pass stands on.
    c.mOnUpdate = [&] { manager.RemoveWidget(&b); };
    manager.UpdateFrame();
    // The outer pass gives a and b, the inner one a, b and c. c appears once: after the inner pass
    // has updated it, the outer pass does not update it again.
    EXPECT_EQ(log, (EventLog { "a:Update", "b:Update", "a:Update", "b:Update", "c:Update" }));
    EXPECT_EQ(manager.mWidgets, (WidgetContainer::WidgetList { &a, &c }));
    c.mOnUpdate = nullptr;
}

TEST_F(TreeFixture, UpdateRunsOncePerManagerUpdateAndReturnsTheDirtyFlag)
{
    RecordingWidget a(&log, "a");
    manager.AddWidget(&a);
    ClearDirty(&manager);
    EXPECT_FALSE(manager.UpdateFrame());
    EXPECT_EQ(a.mUpdateCount, 1);
    EXPECT_EQ(a.mLastWMUpdateCount, manager.mUpdateCount);

    // The first argument of FlagsMod adds flags and the second takes them away, so this asks for a
    // to be marked dirty during the pass.
    a.mWidgetFlagsMod = FlagsMod(WIDGETFLAGS_MARK_DIRTY, 0);
    EXPECT_TRUE(manager.UpdateFrame());
    EXPECT_TRUE(a.mDirty);
    // Nothing clears the manager's flag: the result stays true.
    a.mWidgetFlagsMod = FlagsMod();
    a.mDirty = false;
    EXPECT_TRUE(manager.UpdateFrame());
    EXPECT_EQ(a.mUpdateCount, 3);
}

TEST_F(TreeFixture, WidgetsBehindTheBaseModalWidgetTakeTheBelowFlags)
{
    RecordingWidget a(&log, "a"), b(&log, "b"), c(&log, "c");
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);
    // Takes the update flag from what lies behind b, which is a. b itself and c in front of it
    // keep theirs.
    manager.PushModal(&b, FlagsMod(0, WIDGETFLAGS_UPDATE));
    manager.UpdateFrame();
    EXPECT_EQ(log, (EventLog { "b:Update", "c:Update" }));
    manager.PopModal(&b);
}

TEST_F(TreeFixture, HidingATopLevelWidgetRedrawsWhatLiesBehindIt)
{
    RecordingWidget back(&log, "back", 0, 0, 100, 100);
    RecordingWidget front(&log, "front", 10, 10, 20, 20);
    manager.AddWidget(&back);
    manager.AddWidget(&front);
    ClearDirty(&manager);

    front.SetVisible(false);
    EXPECT_TRUE(back.mDirty);
    EXPECT_TRUE(front.mDirty);
}

TEST_F(TreeFixture, AnOpaqueWidgetCoveringTheChangedAreaStopsTheRedrawBehindIt)
{
    RecordingWidget bottom(&log, "bottom", 0, 0, 100, 100);
    // Covers 0 to 49 both ways and so contains the area of top, 10 to 29. Nothing of bottom shows
    // there, and the walk towards the back can end at cover, which is itself redrawn.
    RecordingWidget cover(&log, "cover", 0, 0, 50, 50);
    RecordingWidget top(&log, "top", 10, 10, 20, 20);
    manager.AddWidget(&bottom);
    manager.AddWidget(&cover);
    manager.AddWidget(&top);
    ClearDirty(&manager);

    top.SetVisible(false);
    EXPECT_TRUE(cover.mDirty);
    EXPECT_FALSE(bottom.mDirty);

    // A partly transparent widget covers nothing.
    top.SetVisible(true);
    // Showing top again marks widgets too, so the flags are cleared once more before the second
    // half.
    ClearDirty(&manager);
    cover.mHasTransparencies = true;
    top.SetVisible(false);
    EXPECT_TRUE(cover.mDirty);
    EXPECT_TRUE(bottom.mDirty);
}

TEST_F(TreeFixture, ACoverThatMissesACornerOfTheAreaDoesNotStopTheWalk)
{
    RecordingWidget bottom(&log, "bottom", 0, 0, 100, 100);
    RecordingWidget cover(&log, "cover", 0, 0, 29, 50); // last column 28, the area's 29
    RecordingWidget top(&log, "top", 10, 10, 20, 20);
    manager.AddWidget(&bottom);
    manager.AddWidget(&cover);
    manager.AddWidget(&top);
    ClearDirty(&manager);

    // In column 29 of the area bottom is visible beside cover, so stopping at cover would leave a
    // stale strip there.
    top.SetVisible(false);
    EXPECT_TRUE(cover.mDirty);
    EXPECT_TRUE(bottom.mDirty);
}

TEST_F(TreeFixture, MarkingDirtySpreadsToOverlappingWidgetsInFrontOnly)
{
    RecordingWidget behind(&log, "behind", 0, 0, 50, 50);
    RecordingWidget a(&log, "a", 20, 20, 20, 20);
    RecordingWidget overlapping(&log, "over", 30, 30, 20, 20);
    RecordingWidget chained(&log, "chain", 45, 45, 20, 20); // overlaps "over" only
    RecordingWidget apart(&log, "apart", 100, 100, 10, 10);
    RecordingWidget touching(&log, "touch", 40, 20, 10, 10); // shares an edge, no pixel
    for (Widget* w :
        std::initializer_list<Widget*> { &behind, &a, &overlapping, &chained, &apart, &touching })
        manager.AddWidget(w);
    ClearDirty(&manager);

    // The mark travels in steps: a spans 20 to 39 and reaches "over" at 30, which spans up to 49
    // and reaches "chain" at 45. behind overlaps a as well but comes earlier in the list, so it
    // stays unmarked.
    a.MarkDirty();
    EXPECT_TRUE(a.mDirty);
    EXPECT_TRUE(manager.mDirty);
    EXPECT_TRUE(overlapping.mDirty);
    EXPECT_TRUE(chained.mDirty);
    EXPECT_FALSE(behind.mDirty);
    EXPECT_FALSE(apart.mDirty);
    EXPECT_FALSE(touching.mDirty);

    // Already dirty: nothing else is marked.
    overlapping.mDirty = false;
    a.MarkDirty();
    EXPECT_FALSE(overlapping.mDirty);

    // A widget with alpha also redraws what lies behind it.
    ClearDirty(&manager);
    a.mHasAlpha = true;
    a.MarkDirty();
    EXPECT_TRUE(behind.mDirty);
    EXPECT_TRUE(overlapping.mDirty);
}

TEST_F(TreeFixture, MarkingANestedChildMarksItsTopLevelAncestor)
{
    RecordingWidget top(&log, "top", 0, 0, 50, 50);
    RecordingWidget child(&log, "child", 5, 5, 10, 10);
    // Starts at 40, inside top (0 to 49) but well clear of child (5 to 14), so it can only be
    // marked through the area of top.
    RecordingWidget sibling(&log, "sibling", 40, 40, 30, 30);
    top.AddWidget(&child);
    manager.AddWidget(&top);
    manager.AddWidget(&sibling);
    ClearDirty(&manager);

    child.MarkDirty();
    EXPECT_TRUE(child.mDirty);
    EXPECT_TRUE(top.mDirty);
    EXPECT_TRUE(manager.mDirty);
    EXPECT_TRUE(sibling.mDirty); // overlaps the top-level ancestor
}

TEST_F(TreeFixture, ResizeRedrawsTheOldAndTheNewArea)
{
    RecordingWidget back(&log, "back", 0, 0, 200, 200);
    RecordingWidget w(&log, "w", 10, 10, 20, 20);
    manager.AddWidget(&back);
    manager.AddWidget(&w);
    ClearDirty(&manager);
    // The same rectangle again is no change and must not cause a redraw.
    w.Resize(10, 10, 20, 20);
    EXPECT_FALSE(w.mDirty);
    w.Move(50, 60);
    EXPECT_EQ(w.GetRect(), Rect(50, 60, 20, 20));
    EXPECT_TRUE(w.mDirty);
    EXPECT_TRUE(back.mDirty);
}

TEST_F(TreeFixture, ReorderingMarksNothingAndTellsTheWidget)
{
    OrderWidget a(&log, "a", 0, 0, 10, 10), b(&log, "b", 0, 0, 10, 10), c(&log, "c", 0, 0, 10, 10);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);
    ClearDirty(&manager);

    manager.MoveToBack(&c);
    EXPECT_EQ(manager.mWidgets, (WidgetContainer::WidgetList { &c, &a, &b }));
    manager.PlaceInFrontOf(&c, &a);
    EXPECT_EQ(manager.mWidgets, (WidgetContainer::WidgetList { &a, &c, &b }));
    RecordingWidget stranger(&log, "x");
    // stranger is not in the list, so there is no place to put a next to; a goes to the very
    // front, the end of the list.
    manager.PlaceInFrontOf(&a, &stranger);
    EXPECT_EQ(manager.mWidgets, (WidgetContainer::WidgetList { &c, &b, &a }));
    EXPECT_EQ(log, (EventLog { "c:OrderChanged", "c:OrderChanged", "a:OrderChanged" }));
    // The three widgets share one rectangle, yet changing their order marks none of them; a caller
    // that needs a redraw has to ask for it.
    EXPECT_FALSE(a.mDirty || b.mDirty || c.mDirty || manager.mDirty);
}

TEST_F(TreeFixture, ComesBeforeWalksDepthFirst)
{
    RecordingWidget a(&log, "a"), a1(&log, "a1"), b(&log, "b"), stranger(&log, "s");
    a.AddWidget(&a1);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    // The order walked is a, a1, b: a parent comes before its children, and they come before its
    // next sibling.
    EXPECT_TRUE(manager.ComesBefore(&a, &a1));
    EXPECT_TRUE(manager.ComesBefore(&a1, &b));
    EXPECT_FALSE(manager.ComesBefore(&b, &a1));
    // A widget outside the tree is never found, so it comes before nothing, while a widget in the
    // tree comes before it.
    EXPECT_FALSE(manager.ComesBefore(&stranger, &b));
    EXPECT_TRUE(manager.ComesBefore(&a1, &stranger));
}

TEST_F(TreeFixture, PositionInManagerSumsTheParents)
{
    RecordingWidget a(&log, "a", 10, 20, 100, 100), b(&log, "b", 3, 4, 10, 10);
    a.AddWidget(&b);
    manager.AddWidget(&a);
    const Point p = b.GetPositionInManager();
    // 10 + 3 across, and 20 + 4 down.
    EXPECT_EQ(p.mX, 13);
    EXPECT_EQ(p.mY, 24);
    EXPECT_EQ(manager.GetPositionInManager().mX, 0);
}

TEST_F(TreeFixture, MarkSubtreeDirtyReachesEveryWidget)
{
    // a and b lie apart, so a mark on b cannot come from overlapping a.
    RecordingWidget a(&log, "a", 0, 0, 10, 10), a1(&log, "a1"), b(&log, "b", 50, 50, 10, 10);
    a.AddWidget(&a1);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    ClearDirty(&manager);
    manager.MarkSubtreeDirty();
    EXPECT_TRUE(manager.mDirty && a.mDirty && a1.mDirty && b.mDirty);
}

TEST_F(TreeFixture, RemoveAllWidgetsCanDeleteWholeSubtrees)
{
    // On the heap because RemoveAllWidgets deletes them here; neither pointer may be used after
    // that call.
    auto* a = new RecordingWidget(&log, "a");
    auto* a1 = new RecordingWidget(&log, "a1");
    a->AddWidget(a1);
    manager.AddWidget(a);
    manager.RemoveAllWidgets(true, true);
    EXPECT_TRUE(manager.mWidgets.empty());
}

TEST_F(TreeFixture, DeletingAWidgetStillInTheTreeLeavesNoPointerToIt)
{
    auto* a = new RecordingWidget(&log, "a", 0, 0, 50, 50);
    auto* child = new RecordingWidget(&log, "child", 0, 0, 10, 10);
    child->mWantsFocus = true;
    a->AddWidget(child);
    manager.AddWidget(a);
    manager.SetFocus(child);
    // The point lies in both a and child; the innermost widget counts as the one under the mouse.
    manager.MouseMove(5, 5);
    EXPECT_EQ(manager.mOverWidget, child);

    // Deletes a only. child is detached but stays alive, and the test still owns it, which is why
    // it can be read below and is deleted at the end.
    delete a;
    EXPECT_TRUE(manager.mWidgets.empty());
    EXPECT_EQ(manager.mOverWidget, nullptr);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    EXPECT_EQ(child->mParent, nullptr);
    EXPECT_EQ(child->mWidgetManager, nullptr);
    // Input after the deletion goes through the mouse and focus pointers, so one left dangling
    // would be used here.
    manager.MouseMove(6, 6);
    manager.KeyDown(65);
    delete child;
}

// Does without the fixture, whose manager would outlive the widgets; the inner scope ends the
// manager first.
TEST(WidgetManagerLifetime, WidgetsOutlivingTheManagerAreDetached)
{
    EventLog log;
    RecordingWidget a(&log, "a", 0, 0, 10, 10);
    {
        WidgetManager manager(nullptr);
        manager.AddWidget(&a);
    }
    EXPECT_EQ(a.mWidgetManager, nullptr);
    EXPECT_EQ(a.mParent, nullptr);
}
