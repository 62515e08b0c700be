/*
 * Checks how ListWidget keeps its lines, their colours and the selected and hovered indices
 * consistent while lines are added, sorted, removed, scrolled and drawn. Several tests link two
 * lists through mNextList and mPrevList, which makes them columns of one table: a change to the
 * rows of one must reach the other, or the rows no longer match. Most tests call the list
 * directly, and the hover test adds a manager to route the mouse. Expected values follow from the
 * 10-pixel rows and 7-pixel characters of FixedFont.
 */
#include "ControlTestSupport.h"
#include "support/RecordingImage.h"

#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::FixedFont;
using KolviTest::ListenerLog;
using KolviTest::SizedImage;

namespace {

using Lines = std::vector<std::string>;

struct ListFixture : ::testing::Test {
    ListenerLog listener;
    FixedFont font;
    SizedImage hilite { 100, 10 };
    SizedImage select { 100, 10 };
    ListWidget list { 2, &font, &hilite, &select, &listener };
};

} // namespace

TEST_F(ListFixture, SortedAddsIgnoreCaseAndGoAfterEqualLines)
{
    EXPECT_EQ(list.AddLine("bob", true), 0);
    EXPECT_EQ(list.AddLine("Alice", true), 0);
    EXPECT_EQ(list.AddLine("carl", true), 2);
    EXPECT_EQ(list.mLines, (Lines { "Alice", "bob", "carl" }));
    // The returned index is the place the line was given. "Bob" equals "bob" when case is ignored,
    // so it goes behind it, at 2.
    EXPECT_EQ(list.AddLine("Bob", true), 2);
    EXPECT_EQ(list.mLines, (Lines { "Alice", "bob", "Bob", "carl" }));
    // Without sorting the line goes to the end, although "aaa" would sort first.
    EXPECT_EQ(list.AddLine("aaa", false), 4);
    // Every line takes colour 2.
    ASSERT_EQ(list.mLineColors.size(), 5u);
    EXPECT_EQ(list.mLineColors[0], Color(0, 0, 0));
}

TEST_F(ListFixture, AChainedListGetsADashAtTheSameIndex)
{
    ListWidget second(3, &font, &hilite, &select, nullptr);
    // The link is two plain pointers, so both directions must be set by hand.
    list.mNextList = &second;
    second.mPrevList = &list;
    list.AddLine("b", true);
    list.AddLine("a", true);
    EXPECT_EQ(second.mLines, (Lines { "-", "-" }));
    second.SetLine(0, "x");
    second.SetLine(1, "y");
    list.AddLine("ab", true);
    // "ab" is sorted in between "a" and "b", so the second list gets its dash at index 1, and "x"
    // and "y" stay next to the lines they belong to.
    EXPECT_EQ(second.mLines, (Lines { "x", "-", "y" }));
    EXPECT_EQ(second.mLineColors.size(), 3u);

    // A line added to the second list also reaches the first.
    second.AddLine("z", false);
    EXPECT_EQ(list.mLines, (Lines { "a", "ab", "b", "-" }));
}

TEST_F(ListFixture, SortKeysArePaddedToTheKeyWidth)
{
    list.AddLine("10", false);
    list.AddLine("9", false);
    list.mSortKeyWidth = 2;
    // With padding "9" becomes "09" and sorts before "10". With width 0 the plain texts are
    // compared, and "10" comes first because '1' is less than '9'.
    EXPECT_EQ(list.SortKeyOf(1), "09");
    list.Sort(true);
    EXPECT_EQ(list.mLines, (Lines { "9", "10" }));
    list.mSortKeyWidth = 0;
    list.Sort(true);
    EXPECT_EQ(list.mLines, (Lines { "10", "9" }));
    // Passing false reverses the order.
    list.Sort(false);
    EXPECT_EQ(list.mLines, (Lines { "9", "10" }));
}

TEST_F(ListFixture, SortingAChainUsesTheJoinedKeysAndMovesEveryColumn)
{
    ListWidget second(3, &font, &hilite, &select, nullptr);
    list.mNextList = &second;
    second.mPrevList = &list;
    list.AddLine("b", false);
    list.AddLine("a", false);
    list.AddLine("a", false);
    second.SetLine(0, "1");
    second.SetLine(1, "3");
    second.SetLine(2, "2");
    // The rows read "b1", "a3" and "a2" when joined. Sorted, they become "a2", "a3", "b1", so the
    // second column settles the order of the two equal "a" lines and moves with them.
    EXPECT_EQ(list.SortKeyOf(1), "a3");
    list.Sort(true);
    EXPECT_EQ(list.mLines, (Lines { "a", "a", "b" }));
    EXPECT_EQ(second.mLines, (Lines { "2", "3", "1" }));
    list.mSortFromChild = true;
    // With mSortFromChild the second list's text comes first. Row 0 is now "a" with "2", hence
    // "2a".
    EXPECT_EQ(list.SortKeyOf(0), "2a");
}

TEST_F(ListFixture, TheMouseJustAboveTheFirstRowHoversLineZero)
{
    WidgetManager manager(nullptr);
    manager.SetSize(200, 200);
    list.Resize(0, 0, 100, 100);
    manager.AddWidget(&list);
    list.AddLine("one", false);
    list.AddLine("two", false);

    manager.MouseMove(10, 2); // (2 - 4) / 10 truncates to 0
    EXPECT_EQ(list.mHiliteIdx, 0);
    manager.MouseMove(10, 15);
    EXPECT_EQ(list.mHiliteIdx, 1);
    manager.MouseMove(10, 30);
    // (30 - 4) / 10 gives 2, but there are just two lines, so no line is hovered.
    EXPECT_EQ(list.mHiliteIdx, -1);
    manager.MouseMove(10, 15);
    manager.MouseDown(10, 15, 2);
    EXPECT_EQ(list.mSelectIdx, -1); // the listener selects, not the click
    manager.MouseMove(150, 150);
    EXPECT_EQ(listener.mCalls,
        (std::vector<std::string> { "ListHighlightMoved 2 -1 0", "ListHighlightMoved 2 0 1",
            "ListHighlightMoved 2 1 -1", "ListHighlightMoved 2 -1 1", "ListLineClicked 2 1 2",
            "ListHighlightMoved 2 1 -1" }));
    manager.RemoveWidget(&list);
    // Taking the list out of its manager is what reports the closing.
    EXPECT_EQ(listener.mCalls.back(), "ListClosed 2");
}

TEST_F(ListFixture, AfterRemovingALineTheIndicesNameTheLineThatMovedUpOrNothing)
{
    for (const char* line : { "a", "b", "c" })
        list.AddLine(line, false);
    list.SetSelect(1);
    list.SetHilite(2, false);
    list.RemoveLine(1);
    EXPECT_EQ(list.mLines, (Lines { "a", "c" }));
    // The index stays at 1 and now names "c", which moved up. The hovered index 2 lies past the
    // new end and is reset to -1, as the selection is after the next removal.
    EXPECT_EQ(list.mSelectIdx, 1);
    EXPECT_EQ(list.GetStringAt(list.mSelectIdx), "c");
    EXPECT_EQ(list.mHiliteIdx, -1);

    list.RemoveLine(1);
    EXPECT_EQ(list.mSelectIdx, -1);
    // Out of range: nothing.
    list.RemoveLine(7);
    list.RemoveLine(-1);
    EXPECT_EQ(list.mLines, (Lines { "a" }));
    EXPECT_EQ(list.GetStringAt(1), "");
    EXPECT_EQ(list.GetStringAt(-1), "");
}

TEST_F(ListFixture, TheScrollBarFollowsTheLinesAndMovesTheChain)
{
    ListWidget second(3, &font, &hilite, &select, nullptr);
    list.mNextList = &second;
    second.mPrevList = &list;
    SizedImage arrow(32, 16);
    ScrollbarWidget bar(0, &arrow, &arrow, &list);
    bar.ResizeScrollbar(0, 0, 16, 100);
    // This is a plain assignment that tells the bar nothing, so it has to come before Resize,
    // after which the bar is expected to hold the new page size.
    list.mScrollBar = &bar;
    list.Resize(0, 0, 100, 58); // (58 - 8) / 10 = 5 lines
    EXPECT_EQ(list.mPageSize, 5.0);
    EXPECT_EQ(bar.mPageSize, 5.0);
    for (int i = 0; i < 12; ++i)
        list.AddLine(std::to_string(i), false);
    EXPECT_EQ(bar.mMaxValue, 12.0);
    list.MouseWheel(-1);
    // The list without a bar moves as well, which keeps the rows of the two columns level.
    EXPECT_EQ(list.mPosition, 5.0);
    EXPECT_EQ(second.mPosition, 5.0);
    list.MouseWheel(1);
    EXPECT_EQ(list.mPosition, 0.0);
    list.RemoveAll();
    EXPECT_EQ(bar.mMaxValue, 0.0);
    EXPECT_TRUE(second.mLines.empty());
}

TEST_F(ListFixture, AWheelWithoutAScrollBarDoesNothing)
{
    list.AddLine("a", false);
    list.MouseWheel(-1);
    EXPECT_EQ(list.mPosition, 0.0);
}

TEST_F(ListFixture, RowsWithoutHeightDoNotDivide)
{
    // Set before Resize, which otherwise divides the height by it. The page size is expected to
    // fall back to 1, and the mouse to find no row although there is a line.
    list.mItemHeight = 0;
    list.Resize(0, 0, 100, 100);
    EXPECT_EQ(list.mPageSize, 1.0);
    list.AddLine("a", false);
    list.MouseMove(5, 5);
    EXPECT_EQ(list.mHiliteIdx, -1);
}

TEST_F(ListFixture, DrawingPutsImagesUnderTheRowsAndTextInWhite)
{
    std::vector<std::string> text;
    font.mLog = &text;
    // A separate list, built after the font got its log, takes the place of the fixture's list,
    // which was built before that.
    ListWidget drawn(2, &font, &hilite, &select, nullptr);
    drawn.Resize(0, 0, 100, 58);
    for (const char* line : { "a", "bb", "c" })
        drawn.AddLine(line, false);
    drawn.mJustify = 1;
    drawn.SetSelect(1);
    drawn.SetHilite(1, false);
    RecordingImage screen(200, 200);
    Graphics g(&screen);
    drawn.Draw(&g);
    ASSERT_EQ(screen.Count("Blit"), 2);
    EXPECT_EQ(screen.mCalls[0].mSource, &select);
    // Row 1 starts at 4 + 10 = 14. The selection image comes before the hover image, so the latter
    // lies on top when both mark the same row.
    EXPECT_EQ(screen.mCalls[0].mY, 14);
    EXPECT_EQ(screen.mCalls[1].mSource, &hilite);
    EXPECT_EQ(screen.mCalls.back().mSlot, "DrawRect");
    EXPECT_EQ(screen.mCalls.back().mRect, Rect(0, 0, 99, 57));
    // The lines are centred: (100 - 7) / 2 = 46 for one character and (100 - 14) / 2 = 43 for two.
    // The first y is 4 + 8 = 12, and each row adds 10.
    EXPECT_EQ(text,
        (std::vector<std::string> { "text a 46,12 255,255,255,255", "text bb 43,22 255,255,255,255",
            "text c 46,32 255,255,255,255" }));
}
