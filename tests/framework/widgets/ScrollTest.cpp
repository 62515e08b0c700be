/*
 * Drives a slider and a scrollbar through a real WidgetManager with simulated mouse input and
 * frame updates. Each fixture puts one widget at the manager's origin, so mouse coordinates equal
 * widget coordinates. The widgets report to a shared listener log, and the tests compare its
 * strings, widget id first, with the widgets' own fields. Drawing tests bypass the manager and
 * paint into an image that records the blits. Expected numbers follow from the image sizes in the
 * fixtures, so changing one of those means recomputing the assertions.
 */
#include "ControlTestSupport.h"
#include "support/RecordingImage.h"

#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::ListenerLog;
using KolviTest::SizedImage;

namespace {

using Calls = std::vector<std::string>;

// The slider is 100 wide and its thumb 10, which leaves 90 pixels of travel. A value is the
// thumb's left edge divided by that travel.
struct SliderFixture : ::testing::Test {
    ListenerLog listener;
    WidgetManager manager { nullptr };
    SizedImage track { 30, 6 };
    SizedImage thumb { 10, 16 };
    Slider slider { &track, &thumb, 4, &listener };

    void SetUp() override
    {
        manager.SetSize(300, 100);
        slider.Resize(0, 0, 100, 20);
        manager.AddWidget(&slider);
    }
    // The widget is a fixture member declared after the manager, so it is destroyed first.
    // Detaching it here keeps the manager from holding a pointer to a destroyed widget.
    void TearDown() override { manager.RemoveAllWidgets(false, true); }
};

// The bar is 100 pixels long and loses 16 at each end to an arrow, so the track covers 16 to 84,
// which is 68 pixels.
struct ScrollFixture : ::testing::Test {
    ListenerLog listener;
    WidgetManager manager { nullptr };
    SizedImage arrow { 32, 16 };
    ScrollbarWidget bar { 9, &arrow, &arrow, &listener };

    void SetUp() override
    {
        manager.SetSize(200, 200);
        bar.ResizeScrollbar(0, 0, 16, 100);
        manager.AddWidget(&bar);
    }
    void TearDown() override { manager.RemoveAllWidgets(false, true); }
};

} // namespace

// The press at 5 on a thumb at 0 stores a grab offset of 5. Moving to 200 would put the thumb at
// 195, past the travel of 90, so the value is held at 1. The move to 250 gives the same value and
// adds no report.
TEST_F(SliderFixture, DraggedPastTheRightEndReportsOneOnce)
{
    manager.MouseMove(5, 10);
    manager.MouseDown(5, 10, 1);
    EXPECT_TRUE(slider.mDragging);
    EXPECT_EQ(slider.mRelX, 5);
    manager.MouseMove(200, 10);
    manager.MouseMove(250, 10);
    EXPECT_EQ(listener.mCalls, (Calls { "SliderMoved 4 1" }));
    // Back inside: (50 - 5) / (100 - 10).
    manager.MouseMove(50, 10);
    EXPECT_EQ(listener.mCalls.back(), "SliderMoved 4 0.5");
    // The release reports the current value even though it did not change, which is why 0.5
    // appears twice.
    manager.MouseUp(50, 10, 1);
    EXPECT_EQ(listener.mCalls, (Calls { "SliderMoved 4 1", "SliderMoved 4 0.5", "SliderMoved 4 0.5" }));
}

TEST_F(SliderFixture, AReleaseWithoutMovingReportsTheValue)
{
    // Setting the value from code does not notify the listener; the single report expected below
    // comes from the release.
    slider.SetValue(0.5); // thumb at 45
    EXPECT_TRUE(listener.mCalls.empty());
    manager.MouseMove(50, 10);
    manager.MouseDown(50, 10, 1);
    manager.MouseUp(50, 10, 1);
    EXPECT_EQ(listener.mCalls, (Calls { "SliderMoved 4 0.5" }));
}

// The thumb covers 0 to 9, so a press at 50 misses it. The thumb neither jumps to the mouse nor
// follows it.
TEST_F(SliderFixture, APressBesideTheThumbDoesNotDrag)
{
    manager.MouseMove(50, 10);
    manager.MouseDown(50, 10, 1);
    manager.MouseMove(70, 10);
    EXPECT_FALSE(slider.mDragging);
    EXPECT_EQ(slider.mValue, 0.0);
}

// Travel is 10 - 10 = 0, so no position can be divided into a value. The drag turns the earlier
// 0.5 into 0, and that change is the one report.
TEST_F(SliderFixture, AThumbAsWideAsTheSliderGivesValueZero)
{
    slider.Resize(0, 0, 10, 20);
    slider.SetValue(0.5);
    manager.MouseMove(2, 10);
    manager.MouseDown(2, 10, 1);
    manager.MouseMove(8, 10);
    EXPECT_EQ(slider.mValue, 0.0);
    EXPECT_EQ(listener.mCalls, (Calls { "SliderMoved 4 0" }));
}

// The 30-pixel track image is used in thirds of 10: one for the left end, one repeated in the
// middle, one for the right end.
TEST_F(SliderFixture, TheTrackIsTiledBetweenItsEnds)
{
    RecordingImage screen(300, 100);
    Graphics g(&screen);
    slider.Draw(&g);
    std::vector<int> trackX;
    for (const DrawCall& call : screen.mCalls) {
        // The thumb is recorded in the same list, so the blits are filtered by their source image.
        if (call.mSource == &track)
            trackX.push_back(call.mX);
    }
    // Left end, (100 - 10 - 1) / 10 = 8 middle tiles, right end.
    EXPECT_EQ(trackX, (std::vector<int> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 }));
    // The thumb comes last so that it lies over the track, centred vertically at (20 - 16) / 2 =
    // 2.
    EXPECT_EQ(screen.mCalls.back().mSource, &thumb);
    EXPECT_EQ(screen.mCalls.back().mY, 2);
}

// A third of a 2-pixel image is 0 in integer arithmetic, so a tile count based on it would divide
// by zero. Drawing must still get as far as the thumb.
TEST_F(SliderFixture, ATrackUnderThreePixelsDrawsWithoutDividing)
{
    SizedImage narrow(2, 6);
    slider.mTrackImage = &narrow;
    RecordingImage screen(300, 100);
    Graphics g(&screen);
    slider.Draw(&g);
    EXPECT_EQ(screen.mCalls.back().mSource, &thumb);
}

TEST_F(ScrollFixture, TrackAndThumbOfAHundredPixelBar)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    EXPECT_EQ(bar.GetTrackSize(), 68);
    // 6.8 + 0.5 truncates to 7, raised to 8.
    EXPECT_EQ(bar.GetThumbSize(), 8);
    EXPECT_EQ(bar.GetThumbPosition(), 16);
    // 90 is the largest value, 100 - 10, and puts the thumb at the end of its 68 - 8 = 60 pixels
    // of travel. It then covers 76 to 83, so 84 already counts as beyond it.
    bar.SetValue(90);
    EXPECT_EQ(bar.GetThumbPosition(), 16 + 60);
    EXPECT_EQ(bar.CompareToThumb(0, 75), -1);
    EXPECT_EQ(bar.CompareToThumb(0, 76), 0);
    EXPECT_EQ(bar.CompareToThumb(0, 84), 1);
}

TEST_F(ScrollFixture, ABarScrollsOnlyWhenTheMaximumExceedsThePage)
{
    bar.SetMaxValue(10);
    bar.SetPageSize(10);
    EXPECT_TRUE(bar.mDisabled);
    EXPECT_TRUE(bar.mUpButton->mDisabled);
    EXPECT_TRUE(bar.mDownButton->mDisabled);
    // Nothing to scroll: the thumb rests at the arrow and no division happens.
    EXPECT_EQ(bar.GetThumbPosition(), 16);
    bar.SetThumbPosition(30);
    EXPECT_EQ(bar.mValue, 0.0);

    bar.SetMaxValue(11);
    EXPECT_FALSE(bar.mDisabled);
    EXPECT_FALSE(bar.mDownButton->mDisabled);
    // The value is limited to the maximum less the page, 11 - 10 = 1.
    bar.SetValue(5);
    EXPECT_EQ(bar.mValue, 1.0);
}

TEST_F(ScrollFixture, ZeroMaximumAndFullTrackThumbGiveZero)
{
    // No maximum has been set yet, so the thumb has no size.
    EXPECT_EQ(bar.GetThumbSize(), 0);
    EXPECT_EQ(bar.GetThumbPosition(), 16);
    // A track as small as the minimum thumb: no travel.
    bar.ResizeScrollbar(0, 0, 16, 40);
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    EXPECT_EQ(bar.GetTrackSize(), 8);
    EXPECT_EQ(bar.GetThumbSize(), 8);
    bar.SetValue(50);
    // With a track of 8 and a thumb of 8, any position maps to 0, which replaces the 50 set just
    // before.
    bar.SetThumbPosition(3);
    EXPECT_EQ(bar.mValue, 0.0);
}

// Correcting a negative value to zero costs an extra report. Setting 0 again still reports once,
// so the bar does not compare with the old value first.
TEST_F(ScrollFixture, ANegativeValueIsStoredAsZeroAndReportedTwice)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    listener.mCalls.clear();
    bar.SetValue(-3);
    EXPECT_EQ(bar.mValue, 0.0);
    EXPECT_EQ(listener.mCalls, (Calls { "ScrollMoved 9 0", "ScrollMoved 9 0" }));
    listener.mCalls.clear();
    bar.SetValue(0);
    EXPECT_EQ(listener.mCalls, (Calls { "ScrollMoved 9 0" }));
}

TEST_F(ScrollFixture, HidingWhenThereIsNothingToScroll)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    // Switching the option on hides the bar at once, although 100 exceeds the page of 10. The next
    // SetPageSize works the visibility out again, for the bar and its arrows together.
    bar.SetHideWhenNoScroll(true);
    EXPECT_FALSE(bar.mVisible);
    bar.SetPageSize(20);
    EXPECT_TRUE(bar.mVisible);
    EXPECT_TRUE(bar.mUpButton->mVisible);
    bar.SetPageSize(100);
    EXPECT_FALSE(bar.mVisible);
    EXPECT_FALSE(bar.mDownButton->mVisible);
    bar.SetPageSize(50);
    EXPECT_TRUE(bar.mDownButton->mVisible);
}

// The point (8, 92) lies on the lower arrow, which covers 84 to 99. The press steps once, 24
// updates pass without effect, and each later one steps again: 1 + 6 = 7.
TEST_F(ScrollFixture, AHeldArrowStepsAtThePressAndFromTheTwentyFifthUpdate)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    manager.MouseMove(8, 92);
    manager.MouseDown(8, 92, 1);
    EXPECT_EQ(bar.mValue, 1.0);
    std::vector<int> stepsAt;
    for (int update = 1; update <= 30; ++update) {
        const double before = bar.mValue;
        manager.UpdateFrame();
        if (bar.mValue != before)
            stepsAt.push_back(update);
    }
    EXPECT_EQ(stepsAt, (std::vector<int> { 25, 26, 27, 28, 29, 30 }));
    EXPECT_EQ(bar.mValue, 7.0);
    manager.MouseUp(8, 92, 1);
}

TEST_F(ScrollFixture, PressingTheTrackPagesAndDraggingTheThumbMovesIt)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    // Below the thumb: a page at once, then every 5 updates after 25.
    manager.MouseMove(8, 60);
    manager.MouseDown(8, 60, 1);
    EXPECT_EQ(bar.mValue, 10.0);
    for (int i = 0; i < 24; ++i)
        manager.UpdateFrame();
    EXPECT_EQ(bar.mValue, 10.0);
    manager.UpdateFrame();
    EXPECT_EQ(bar.mValue, 20.0);
    manager.MouseUp(8, 60, 1);
    EXPECT_EQ(bar.mUpdateMode, 0);

    // The thumb (at 16 + 60 x 20 / 90 rounded = 29) dragged 30 pixels down.
    ASSERT_EQ(bar.GetThumbPosition(), 29);
    manager.MouseMove(8, 30);
    manager.MouseDown(8, 30, 1);
    EXPECT_TRUE(bar.mPressedOnThumb);
    manager.MouseMove(8, 60);
    // The thumb moves from 29 to 59, which is 43 pixels below the arrow. Over 60 pixels of travel
    // and a range of 90 that gives 64.5.
    EXPECT_EQ(bar.mValue, 90.0 * 43 / 60);
    manager.MouseUp(8, 60, 1);
    EXPECT_FALSE(bar.mPressedOnThumb);
}

TEST_F(ScrollFixture, ArrowsDrawTheirHighlightedCel)
{
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    RecordingImage screen(200, 200);
    Graphics g(&screen);
    ScrollbuttonWidget* arrowButton = bar.mDownButton;
    arrowButton->mIsOver = true;
    // The button is drawn directly, without the bar's translation, so its cel lands at x 0. The
    // 32-pixel image holds two cels of 16, and the highlighted one starts at 16.
    arrowButton->Draw(&g);
    ASSERT_EQ(screen.mCalls.size(), 2u);
    EXPECT_EQ(screen.mCalls[1].mSourceRect, Rect(16, 0, 16, 16));
    EXPECT_EQ(screen.mCalls[1].mX, 0);
}
