/*
 * Checks that millisecond counters of 32 bits can be compared across their wrap to zero, using a
 * fake clock started just below it. The fake moves only when told to or when slept on, so its
 * results are exact, while the real clock is held only to order and ranges.
 */
#include "platform/fake/FakeClock.h"
#include "platform/posix/PosixClock.h"

#include <gtest/gtest.h>

using namespace Kolvi;

TEST(FakeClock, CrossesTwoToTheThirtyTwoAndElapsedTimesStayRight)
{
    // 256 ms before the wrap. After 600 ms the counter reads 600 - 256 = 344, or 0x158.
    FakeClock clock(0xFFFFFF00u);
    const uint32_t start = clock.MultimediaTime();
    uint32_t previous = start;
    for (int step = 0; step < 60; ++step) {
        clock.Advance(10);
        const uint32_t now = clock.MultimediaTime();
        // The 26th step goes from 0xFFFFFFFA to 4, where a plain comparison would see time run
        // backwards.
        EXPECT_EQ(TimeDiff(now, previous), 10);
        previous = now;
    }
    // 600 ms later the counter has wrapped past zero.
    EXPECT_EQ(clock.MultimediaTime(), 0x00000158u);
    EXPECT_EQ(TimeDiff(clock.MultimediaTime(), start), 600);
    EXPECT_EQ(TimeDiff(start, clock.MultimediaTime()), -600);
    EXPECT_EQ(clock.TickCount(), clock.MultimediaTime());
    // Counts microseconds from zero, whatever the starting tick: 600 ms is 600000.
    EXPECT_EQ(clock.PerformanceCounter(), 600000u);
}

TEST(FakeClock, SleepRecordsAndMovesTheClock)
{
    FakeClock clock(0xFFFFFFF0u);
    clock.Sleep(10);
    clock.Sleep(16);
    EXPECT_EQ(clock.GetSleeps(), (std::vector<uint32_t> { 10, 16 }));
    // The start is 16 ms before the wrap, so 26 ms of sleep end at 10.
    EXPECT_EQ(clock.Now(), 10u);

    uint32_t asked = 0;
    clock.SetSleepHandler([&](uint32_t ms) { asked += ms; });
    clock.Sleep(5);
    EXPECT_EQ(asked, 5u);
    // With a handler set, Sleep hands over the time and leaves the clock where it was.
    EXPECT_EQ(clock.Now(), 10u);
}

TEST(TimeDiff, SignedDifferencesAcrossTheWrap)
{
    EXPECT_EQ(TimeDiff(5, 0xFFFFFFFBu), 10);
    EXPECT_EQ(TimeDiff(0xFFFFFFFBu, 5), -10);
    EXPECT_EQ(TimeDiff(1000, 1000), 0);
    // The largest gap that a signed 32-bit difference can hold.
    EXPECT_EQ(TimeDiff(0x80000000u, 1), 0x7FFFFFFF);
}

TEST(PosixClock, CountsForwardAndGivesACalendarTime)
{
    PosixClock clock;
    const uint32_t a = clock.MultimediaTime();
    const uint64_t p = clock.PerformanceCounter();
    clock.Sleep(0);
    // Zero is allowed, as less than a millisecond may have passed.
    EXPECT_GE(TimeDiff(clock.MultimediaTime(), a), 0);
    EXPECT_GE(clock.PerformanceCounter(), p);
    EXPECT_EQ(clock.PerformanceFrequency(), 1000000000u);
    const LocalTime t = clock.GetLocalTime();
    EXPECT_GE(t.mYear, 2000);
    EXPECT_TRUE(t.mMonth >= 1 && t.mMonth <= 12);
    EXPECT_TRUE(t.mHour >= 0 && t.mHour < 24);
    EXPECT_TRUE(t.mMilliseconds >= 0 && t.mMilliseconds < 1000);
}
