/*
 * Fixes the exact number sequences of the random generator and checks the lock class from several
 * threads. Known seeds must give known results, both from a generator object and through the
 * global Rand, which a scripted source can replace for a while. Some tests read the generator's
 * state and index directly to see when a new block of numbers is made. The lock tests try to enter
 * from a second thread, because the owning thread can enter again and would prove nothing.
 */
#include "framework/util/Random.h"
#include "framework/util/CriticalSection.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Kolvi;

TEST(MersenneTwister, KnownSequences)
{
    MersenneTwister mt;
    mt.Seed(4357);
    EXPECT_EQ(mt.Next(), 1362922229);
    EXPECT_EQ(mt.Next(), 2143450242);
    EXPECT_EQ(mt.Next(), 44471691);

    mt.Seed(1);
    EXPECT_EQ(mt.Next(), 1648691334);
    EXPECT_EQ(mt.Next(), 2035046138);
    EXPECT_EQ(mt.Next(), 32566959);
}

TEST(MersenneTwister, ConstructorAndSeedZeroMeanSeed4357)
{
    MersenneTwister fresh;
    MersenneTwister zero;
    zero.Seed(0);
    MersenneTwister explicitSeed;
    explicitSeed.Seed(4357);
    // 1000 draws go past the 624 words of state, so the comparison also covers a second
    // regeneration.
    for (int i = 0; i < 1000; ++i) {
        const int expected = explicitSeed.Next();
        EXPECT_EQ(zero.Next(), expected);
        EXPECT_EQ(fresh.Next(), expected);
    }
}

TEST(MersenneTwister, SeedingIsMultiplicative)
{
    MersenneTwister mt;
    mt.Seed(1);
    EXPECT_EQ(mt.mState[0], 1u);
    EXPECT_EQ(mt.mState[1], 69069u);
    // Each word is the one before times 69069, modulo 2^32: here 4770526761 wraps to 475559465.
    EXPECT_EQ(mt.mState[2], 69069u * 69069u);
    // An index at the end marks the state as used up, so the first Next regenerates it before
    // giving a result.
    EXPECT_EQ(mt.mIndex, MersenneTwister::STATE_SIZE);
}

TEST(MersenneTwister, SecondRegenerationAtThe625thResult)
{
    MersenneTwister mt;
    mt.Seed(12345);
    for (int i = 0; i < 624; ++i) {
        EXPECT_GE(mt.Next(), 0);
    }
    EXPECT_EQ(mt.mIndex, 624);
    const uint32_t before = mt.mState[0];
    const int result = mt.Next();
    // Draw 625 found the index at 624, rebuilt the state and used word 0, which leaves the index
    // at 1.
    EXPECT_EQ(mt.mIndex, 1);
    EXPECT_NE(mt.mState[0], before);
    EXPECT_GE(result, 0);
}

TEST(MersenneTwister, ResultsAreNeverNegative)
{
    MersenneTwister mt;
    mt.Seed(0xDEADBEEF);
    // 20000 draws span 33 blocks of 624. ASSERT stops at the first negative result instead of
    // reporting each one.
    for (int i = 0; i < 20000; ++i)
        ASSERT_GE(mt.Next(), 0);
}

TEST(Random, GlobalGeneratorFollowsSeedRandom)
{
    SeedRandom(1);
    EXPECT_EQ(Rand(), 1648691334);
    EXPECT_EQ(Rand(), 2035046138);
    SeedRandom(0);
    EXPECT_EQ(Rand(), 1362922229);
}

TEST(CriticalSection, IsReentrantOnOneThread)
{
    CriticalSection section;
    {
        ScopedLock outer(&section);
        ScopedLock inner(section);
        // A third entry on the same thread; it needs its own Leave, or the section would stay held
        // after both locks end.
        EXPECT_TRUE(section.TryEnter());
        section.Leave();
    }
    // Fully released: another thread can take it now.
    std::atomic<bool> taken { false };
    std::thread other([&] {
        taken = section.TryEnter();
        if (taken)
            section.Leave();
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST(CriticalSection, ExcludesOtherThreadsWhileHeld)
{
    CriticalSection section;
    // Starts as true, so a false at the end must have been stored by the other thread.
    std::atomic<bool> taken { true };
    {
        ScopedLock lock(&section);
        std::thread other([&] {
            taken = section.TryEnter();
            if (taken)
                section.Leave();
        });
        // Joining inside the block ensures that the attempt happens while the lock is still held.
        other.join();
    }
    EXPECT_FALSE(taken);
}

TEST(CriticalSection, ReleasedWhenAnExceptionLeavesTheBlock)
{
    CriticalSection section;
    try {
        ScopedLock lock(&section);
        // Unwinding runs the lock's destructor, which has to leave the section before the catch.
        throw 1;
    } catch (int) {
    }
    std::atomic<bool> taken { false };
    std::thread other([&] {
        taken = section.TryEnter();
        if (taken)
            section.Leave();
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST(CriticalSection, CountsParallelIncrementsExactly)
{
    CriticalSection section;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            ScopedLock lock(&section);
            // The counter is a plain int, so without the lock parallel increments could be lost
            // and the total fall below 20000.
            ++counter;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

TEST(Random, AnInstalledSourceStandsInForTheGeneratorUntilRemoved)
{
    SeedRandom(1);
    {
        // The source stands in until the closing brace; afterwards Rand continues with the first
        // number of seed 1.
        KolviTest::ScriptedRandom scripted { 7, 0, 2147483647 };
        EXPECT_EQ(Rand(), 7);
        EXPECT_EQ(Rand(), 0);
        EXPECT_EQ(Rand(), 2147483647);
        EXPECT_EQ(scripted.Drawn(), 3);
    }
    EXPECT_EQ(Rand(), 1648691334) << "the generator was not drawn while the source stood in";
}
