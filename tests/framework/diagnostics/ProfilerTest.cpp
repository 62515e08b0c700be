/*
 * Runs the profiler on clocks moved by hand, so that call counts, times and the report's text come
 * out exact. Events collect in gProfileEvents, StopProfiling folds them into gProfileTable by
 * name, and GetPerfReport turns ticks into milliseconds with gCpuTicksPerSecond. Several tests
 * fold events directly to check the table alone. All of this state is global, so the fixture
 * resets it before and after each test. The stopwatch tests at the end bring their own counter and
 * need no fixture.
 */
#include "framework/diagnostics/Profiler.h"
#include "framework/util/Stopwatch.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

using namespace Kolvi;

namespace {

// Clocks moved by hand.
uint64_t gTicks = 0;
int64_t gCounter = 0;
int64_t gFrequency = 0;
// How far each reading of the counter moves it on.
int64_t gCounterStep = 0;

uint64_t Ticks()
{
    return gTicks;
}
int64_t Counter()
{
    // Returns the value from before the step, so a loop waiting for the counter gets on although
    // nothing else moves it.
    const int64_t reading = gCounter;
    gCounter += gCounterStep;
    return reading;
}
int64_t Frequency()
{
    return gFrequency;
}

class ProfilerTest : public ::testing::Test {
protected:
    ScopedFakePlatform mPlatform;

    ProfilerTest()
    {
        gTicks = 0;
        gCounter = 0;
        gFrequency = 0;
        gCounterStep = 0;
        SetProfilerClocks({ Ticks, Counter, Frequency });
        // 100 ticks make one millisecond, so 123456 ticks are reported as 1234.56. Set beforehand,
        // it also saves the tests from measuring the rate.
        gCpuTicksPerSecond = 100000;
        gProfiling = false;
        StartProfiling(true);
    }
    ~ProfilerTest() override
    {
        // The reset reads the tick clock for a new start time, so it comes before the test clocks
        // are taken away.
        StartProfiling(true);
        gProfiling = false;
        gProfileTotalMs = 0.0;
        gCpuTicksPerSecond = 0;
        SetProfilerClocks({});
    }

    // Goes straight to the table, past the event buffer and whether or not a run is on.
    static void Fold(const char* name, uint64_t ticks, bool enter) { FoldProfileEvent({ name, ticks, enter }); }
};

class FixedCounter : public StopwatchCounter {
public:
    int64_t mNow = 0;
    // A billion counts a second, so readings are nanoseconds.
    int64_t mFrequency = 1000000000;
    int64_t Reading() const override { return mNow; }
    int64_t Frequency() const override { return mFrequency; }
};

} // namespace

TEST_F(ProfilerTest, ARunWithoutEventsReportsOnlyItsTotal)
{
    gTicks = 1000;
    StartProfiling(false);
    EXPECT_TRUE(IsProfiling());
    // 273738 ticks after the start; at 100 ticks a millisecond that is 2737.38. The start at 1000
    // shows that the difference is what counts.
    gTicks = 1000 + 273738;
    StopProfiling();
    EXPECT_FALSE(IsProfiling());
    EXPECT_EQ(GetPerfReport(), "Total Time: 2737.38\n");
}

TEST_F(ProfilerTest, TheReportLineOfASection)
{
    StartProfiling(false);
    // 120 calls, 3012 ticks the longest, 123456 in all.
    uint64_t t = 10;
    uint64_t total = 0;
    for (int i = 0; i < 120; ++i) {
        // One call of 3012 ticks, 118 of 1000, and a last one of 2444 that brings the sum to
        // 123456. The average is 1028.8 ticks, printed as 10.29, and the share of 273738 ticks is
        // 45.10 percent.
        const uint64_t length = i == 0 ? 3012 : (i < 119 ? 1000 : 123456 - 3012 - 118 * 1000);
        AddProfileEvent("Draw", true);
        // The event was stamped with the standing clock; its time is overwritten to give each call
        // its own length. The 5 ticks between calls belong to no section.
        gProfileEvents[gProfileEventCount - 1].mTicks = t;
        AddProfileEvent("Draw", false);
        gProfileEvents[gProfileEventCount - 1].mTicks = t + length;
        t += length + 5;
        total += length;
    }
    ASSERT_EQ(total, 123456u);
    gTicks = 273738; // the fold costs no ticks on a clock that stands still
    StopProfiling();
    EXPECT_EQ(GetPerfReport(),
        "Total Time: 2737.38\n"
        "Draw (120 calls, %45.10 time): 1234.56 (10.29 avg, 30.12 longest)\n");
}

TEST_F(ProfilerTest, TheFoldTimeIsTakenOffTheRun)
{
    StartProfiling(false);
    AddProfileEvent("a", true);
    // A clock that jumps while the fold runs: 500 ticks of fold.
    SetProfilerClocks({ [] {
                           const uint64_t t = gTicks;
                           gTicks += 500;
                           return t;
                       },
        Counter, Frequency });
    gTicks = 100000;
    StopProfiling();
    // Read at 100000; the fold's two readings 100500 and 101000 cost 500.
    EXPECT_EQ(gProfileOverheadTicks, 500u);
    // 100000 ticks less 500 of fold are 99500, or 995.00 ms. The 18 characters cover just this
    // figure, since "a" was never left and its line is not of interest here.
    EXPECT_EQ(GetPerfReport().substr(0, 18), "Total Time: 995.00");
}

TEST_F(ProfilerTest, NamesFoldWithoutCaseAndKeepTheFirstText)
{
    static const char draw[] = "Draw";
    static const char upper[] = "DRAW";
    Fold(draw, 0, true);
    Fold(upper, 5, false);
    Fold(upper, 10, true);
    Fold(draw, 30, false);
    ASSERT_EQ(gProfileTable.size(), 1u);
    EXPECT_EQ(gProfileTable.begin()->first, draw);
    // The two calls last 5 and 20 ticks, 25 in all, although each is entered under one spelling
    // and left under the other.
    EXPECT_EQ(gProfileTable.begin()->second.mCalls, 2);
    EXPECT_EQ(gProfileTable.begin()->second.mTotalTicks, 25u);
    EXPECT_DOUBLE_EQ(gProfileTable.begin()->second.mLongest, 20.0);
}

TEST_F(ProfilerTest, NestedScopesOfOneNameTimeTheOuterOne)
{
    Fold("x", 100, true);
    Fold("x", 150, true);
    Fold("x", 160, false);
    Fold("x", 400, false);
    const ProfileEntry& entry = gProfileTable.begin()->second;
    EXPECT_EQ(entry.mCalls, 2);
    EXPECT_EQ(entry.mDepth, 0);
    // Timed from the outermost entry at 100 to the last leave at 400. Adding the inner 10 ticks as
    // well would count them twice, yet both entries count as calls.
    EXPECT_EQ(entry.mTotalTicks, 300u);
    EXPECT_DOUBLE_EQ(entry.mLongest, 300.0);
}

TEST_F(ProfilerTest, ALeaveWithoutAnEntryChangesNothingAndALateLeaveGoesBelowZero)
{
    Fold("ghost", 10, false);
    EXPECT_TRUE(gProfileTable.empty());

    Fold("y", 0, true);
    Fold("y", 10, false);
    Fold("y", 20, false); // depth -1: not timed
    Fold("y", 30, true); // back to 0: not timed either
    Fold("y", 90, false);
    const ProfileEntry& entry = gProfileTable.begin()->second;
    // The depth goes 1, 0, -1, 0, -1. Timing starts when it rises to 1, so the pair at 30 and 90
    // adds nothing to the first 10 ticks.
    EXPECT_EQ(entry.mDepth, -1);
    EXPECT_EQ(entry.mTotalTicks, 10u);
}

TEST_F(ProfilerTest, TableOrderIgnoresCaseAndPutsUnderscoresFirst)
{
    for (const char* name : { "Zoo", "apple", "_z", "Mango" }) {
        Fold(name, 0, true);
        Fold(name, 1, false);
    }
    std::vector<std::string> order;
    for (const auto& [name, entry] : gProfileTable)
        order.push_back(name);
    // In ASCII the underscore lies between the capitals and the small letters, so it sorts first
    // when names are compared in lower case; in upper case it would come last.
    EXPECT_EQ(order, (std::vector<std::string> { "_z", "apple", "Mango", "Zoo" }));
}

TEST_F(ProfilerTest, AVeryLongNameIsReportedWhole)
{
    static const std::string name(700, 'n');
    StartProfiling(false);
    Fold(name.c_str(), 0, true);
    Fold(name.c_str(), 100, false);
    gTicks = 200;
    // 100 of 200 ticks give the 50.00 percent. The name is longer than a small fixed line buffer
    // would hold, so the line has to be built at whatever length it needs.
    StopProfiling();
    EXPECT_NE(GetPerfReport().find(name + " (1 calls, %50.00 time): 1.00 (1.00 avg, 1.00 longest)\n"),
        std::string::npos);
}

TEST_F(ProfilerTest, TheRateIsMeasuredOnceAndNeverZero)
{
    gCpuTicksPerSecond = 0;
    gFrequency = 0; // no counter
    EXPECT_EQ(MeasureCpuTicksPerSecond(), 0);
    // The measuring function may return 0, but this one stores at least 1. That keeps divisions by
    // the rate valid, and a stored rate is not measured again.
    EXPECT_EQ(GetCpuTicksPerSecond(), 1);
    EXPECT_EQ(gCpuTicksPerSecond, 1);

    // A counter of 1000 a second read in steps of 2 while the processor's
    // counter stands: the wait takes 10 counts.
    gCpuTicksPerSecond = 0;
    gFrequency = 1000;
    gCounterStep = 2;
    gTicks = 7;
    EXPECT_EQ(MeasureCpuTicksPerSecond(), 0); // t1 - t0 = 0
    SetProfilerClocks({ [] { return gTicks += 1234; }, Counter, Frequency });
    // The two tick readings differ by 1234 over 10 counts, which at 1000 a second are 10 ms; times
    // 100 that makes 123400 a second.
    EXPECT_EQ(MeasureCpuTicksPerSecond(), 123400);
    // The priority is given back.
    EXPECT_EQ(mPlatform->GetThreadPriorities().GetThreadPriority(CurrentThreadId()), 0);
}

TEST_F(ProfilerTest, AResetKeepsTheRunningFlag)
{
    gTicks = 50;
    StartProfiling(false);
    Fold("a", 60, true);
    AddProfileEvent("b", true);
    // Any value but 0, so that the reset can be seen to clear it.
    gProfileOverheadTicks = 9;
    gTicks = 80;
    StartProfiling(true);
    EXPECT_TRUE(gProfiling);
    EXPECT_TRUE(gProfileTable.empty());
    EXPECT_EQ(gProfileEventCount, 0u);
    EXPECT_EQ(gProfileOverheadTicks, 0u);
    // The reset also starts the run's time anew, at 80 and not at the 50 of the first start.
    EXPECT_EQ(gProfileStartTicks, 80u);
    gProfiling = false;
    StartProfiling(true);
    EXPECT_FALSE(gProfiling);
}

TEST_F(ProfilerTest, ScopesCountDepthAndNeverGoBelowZero)
{
    gProfileDepth = 0;
    // True takes a level off, and at 0 there is none to take. This counter stops at 0, unlike the
    // depth kept for each name in the table.
    AdjustProfileDepth(true);
    EXPECT_EQ(gProfileDepth, 0);
    {
        ProfileScope outer;
        try {
            ProfileScope inner;
            EXPECT_EQ(gProfileDepth, 2);
            throw 1;
        } catch (int) {
        }
        // The exception left the inner scope through its destructor, so the depth is right again
        // without any work in the handler.
        EXPECT_EQ(gProfileDepth, 1);
    }
    EXPECT_EQ(gProfileDepth, 0);
}

TEST(Stopwatch, MeasuresOnTheGivenCounter)
{
    FixedCounter counter;
    Stopwatch watch(&counter);
    EXPECT_EQ(watch.GetElapsedMs(), 0.0);
    counter.mNow = 5'000'000;
    watch.Start();
    counter.mNow = 7'500'000;
    // 2,500,000 ns since the start. Reading the time doesn't stop the watch, so the later stop
    // still measures from 5,000,000 and gives 4.0.
    EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 2.5); // measured, still running
    EXPECT_TRUE(watch.IsRunning());
    counter.mNow = 9'000'000;
    watch.Stop();
    EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 4.0);
    counter.mNow = 99'000'000;
    watch.Stop(); // not running: keeps its time
    EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 4.0);

    // Another frequency: 1000 counts a second.
    counter.mFrequency = 1000;
    counter.mNow = 0;
    watch.Start();
    counter.mNow = 1500;
    watch.Stop();
    // 1500 counts at 1000 a second are 1.5 seconds. The counter's frequency changed after the
    // watch was built, so a value kept from then would give a wrong time.
    EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 1500.0);
}

TEST(Stopwatch, TheDefaultCounterIsTheMonotonicClockInNanoseconds)
{
    EXPECT_EQ(MonotonicStopwatchCounter().Frequency(), 1000000000);
    const int64_t a = MonotonicStopwatchCounter().Reading();
    const int64_t b = MonotonicStopwatchCounter().Reading();
    // Two readings in a row may be equal, so the check allows that and rules out just a step back.
    EXPECT_LE(a, b);
}
