/*
 * Checks that a countdown timer runs for exactly its duration, then stays at zero, and that a zero
 * duration means not running even with time left on it.
 */
#include "game/foundation/TickTimer.h"

#include <gtest/gtest.h>

using Kolvi::TickTimer;

TEST(TickTimer, RunsForItsDurationAndAZeroDurationNeverRuns)
{
    TickTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    timer.mDuration = 3;
    timer.Start();
    int ticks = 0;
    while (timer.IsRunning()) {
        timer.CountDown();
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    timer.CountDown();
    EXPECT_EQ(timer.mRemaining, 0) << "a finished timer stays at 0";

    TickTimer never;
    never.mRemaining = 5;
    EXPECT_FALSE(never.IsRunning());
    never.CountDown();
    EXPECT_EQ(never.mRemaining, 5);
}
