#include "framework/app/DisplayPacing.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace Kolvi;

TEST(DisplayPacing, PresentationsKeepToTheSlotsOfTheRefresh)
{
    DisplayPacing pacing;
    EXPECT_EQ(pacing.PresentWait(1000, 60), 0); // nothing presented yet
    pacing.Presented(1000, 60);
    // 60 Hz: slot n starts at n * 1000 / 60 ms, rounded up.
    EXPECT_EQ(pacing.PresentWait(1000, 60), 17);
    EXPECT_EQ(pacing.PresentWait(1010, 60), 7);
    EXPECT_EQ(pacing.PresentWait(1017, 60), 0);
    pacing.Presented(1017, 60); // in slot 1: the next is slot 2, at 34
    EXPECT_EQ(pacing.PresentWait(1017, 60), 17);
    pacing.Presented(1050, 60); // late, in slot 3: the next is slot 4, at 67
    EXPECT_EQ(pacing.PresentWait(1050, 60), 17);
    EXPECT_EQ(pacing.PresentWait(1070, 60), -3);
}

TEST(DisplayPacing, AnotherRateOrNoneIsNeverHeldBack)
{
    DisplayPacing pacing;
    pacing.Presented(1000, 60);
    EXPECT_EQ(pacing.PresentWait(1001, 100), 0);
    EXPECT_EQ(pacing.PresentWait(1001, 0), 0);

    // The new rate starts a new count at its first presentation.
    pacing.Presented(1001, 100);
    EXPECT_EQ(pacing.PresentWait(1001, 100), 10);

    // A display without a rate is not paced at all.
    pacing.Presented(1002, 0);
    EXPECT_EQ(pacing.PresentWait(1002, 0), 0);
    EXPECT_EQ(pacing.PresentWait(1002, 100), 0);
}

TEST(DisplayPacing, AClockGoneBackOrAMinuteSinceTheStartBeginsANewCount)
{
    DisplayPacing pacing;
    pacing.Presented(5000, 100);
    EXPECT_EQ(pacing.PresentWait(4990, 100), 0); // before the count began
    pacing.Presented(4990, 100);
    EXPECT_EQ(pacing.PresentWait(4990, 100), 10);

    pacing.Presented(4990 + 60000, 100); // exactly a minute: still the old count
    EXPECT_EQ(pacing.PresentWait(4990 + 60000, 100), 10);
    pacing.Presented(4990 + 60005, 100); // past it: from here on
    EXPECT_EQ(pacing.PresentWait(4990 + 60005, 100), 10);
    EXPECT_EQ(pacing.PresentWait(4990 + 60010, 100), 5);
}

TEST(DisplayPacing, SlotsAreCountedAcrossTheClocksWrap)
{
    DisplayPacing pacing;
    pacing.Presented(0xFFFFFFF0u, 100);
    EXPECT_EQ(pacing.PresentWait(0xFFFFFFF5u, 100), 5);
    pacing.Presented(4, 100); // 20 ms on, in slot 2: the next at 30
    EXPECT_EQ(pacing.PresentWait(4, 100), 10);
}

TEST(DisplayPacing, RecoveryAttempts)
{
    // minimised, active, windowed, ms since the last attempt, due
    const std::vector<std::tuple<bool, bool, bool, uint32_t, bool>> cases {
        { false, true, true, 0, true },
        { false, true, false, 0, true },
        { true, true, true, 5000, false },
        { true, false, true, 5000, false },
        { false, false, true, 1000, false },
        { false, false, true, 1001, true },
        { false, false, false, 5000, false },
    };
    for (const auto& [minimized, active, windowed, since, due] : cases) {
        DisplayPacing pacing;
        ASSERT_TRUE(pacing.RecoveryDue(10000, false, true, true));
        EXPECT_EQ(pacing.RecoveryDue(10000 + since, minimized, active, windowed), due)
            << minimized << active << windowed << " " << since;
        EXPECT_EQ(pacing.LastRecoveryTick(), due ? 10000 + since : 10000u);
    }
}

TEST(DisplayPacing, AWorkingPresentationLetsTheNextLossBeTriedAtOnce)
{
    DisplayPacing pacing;
    ASSERT_TRUE(pacing.RecoveryDue(50000, false, false, true));
    EXPECT_FALSE(pacing.RecoveryDue(50500, false, false, true));
    pacing.Recovered();
    EXPECT_EQ(pacing.LastRecoveryTick(), 0u);
    EXPECT_TRUE(pacing.RecoveryDue(50500, false, false, true));
}

TEST(DisplayPacing, AFastForwardShowsAFrameASecondOrWhenAStepIsAskedFor)
{
    DisplayPacing pacing;
    pacing.FastForwardBegins(5000);
    EXPECT_FALSE(pacing.FastForwardFrameDue(5999, false));
    EXPECT_TRUE(pacing.FastForwardFrameDue(6000, false));
    EXPECT_FALSE(pacing.FastForwardFrameDue(6500, false));
    EXPECT_TRUE(pacing.FastForwardFrameDue(6500, true));
    // Only the run's first fast-forward starts the clock; later ones go on
    // from the last frame.
    pacing.FastForwardBegins(7400);
    EXPECT_TRUE(pacing.FastForwardFrameDue(7500, false));
}
