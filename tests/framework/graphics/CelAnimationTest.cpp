/*
 * Checks what CelAnimation::Compute derives from a kind, a base delay and a number of cels: the
 * frame map, the frame count, the delay of each frame and the total time. The inputs must be in
 * place before Compute runs, as the results are read from fields afterwards.
 */
#include "framework/graphics/CelAnimation.h"

#include <gtest/gtest.h>

#include <climits>

using Kolvi::CelAnimation;

namespace {

CelAnimation Computed(int kind, int delay, int cels, int beginDelay = 0, int endDelay = 0)
{
    CelAnimation anim;
    anim.mKind = kind;
    anim.mDelay = delay;
    anim.Compute(cels, beginDelay, endDelay);
    return anim;
}

} // namespace

TEST(CelAnimation, PingpongFrameMaps)
{
    struct Case {
        int cels;
        std::vector<int> map;
        int frames;
    } cases[] = {
        { 4, { 0, 1, 2, 3, 2, 1 }, 6 },
        { 2, { 0, 1 }, 2 },
        { 1, {}, 1 },
    };
    // The map climbs and comes back without repeating either end, so 4 cels give 2 * 4 - 2 = 6
    // frames.
    for (const Case& c : cases) {
        CelAnimation anim = Computed(Kolvi::ANIM_PINGPONG, 1, c.cels);
        EXPECT_EQ(anim.mFrameMap, c.map) << c.cels;
        EXPECT_EQ(anim.mFrameCount, c.frames) << c.cels;
    }
}

TEST(CelAnimation, PingpongReplacesAGivenMap)
{
    CelAnimation anim;
    anim.mKind = Kolvi::ANIM_PINGPONG;
    anim.mFrameMap = { 7, 7 };
    anim.Compute(3, 0, 0);
    EXPECT_EQ(anim.mFrameMap, (std::vector<int> { 0, 1, 2, 1 }));
}

TEST(CelAnimation, DelaysAndTotals)
{
    CelAnimation loop = Computed(Kolvi::ANIM_LOOP, 5, 3);
    EXPECT_EQ(loop.mFrameCount, 3);
    EXPECT_TRUE(loop.mDelays.empty());
    EXPECT_EQ(loop.mTotalTime, 15);

    CelAnimation begin = Computed(Kolvi::ANIM_ONCE, 5, 3, 20);
    // The begin delay replaces that of the first frame rather than adding to it: 20 + 5 + 5 = 30.
    EXPECT_EQ(begin.mDelays, (std::vector<int> { 20, 5, 5 }));
    EXPECT_EQ(begin.mTotalTime, 30);

    CelAnimation both = Computed(Kolvi::ANIM_ONCE, 5, 3, 20, 40);
    EXPECT_EQ(both.mDelays, (std::vector<int> { 20, 5, 40 }));
    EXPECT_EQ(both.mTotalTime, 65);
}

TEST(CelAnimation, NonPositiveDelaysFallBack)
{
    CelAnimation anim;
    anim.mKind = Kolvi::ANIM_LOOP;
    anim.mDelay = 0;
    // Frame 1 lies beyond the single frame Compute settles on, so its entry is gone from the
    // result.
    anim.SetFrameDelay(1, -3);
    anim.Compute(0, 0, 0); // no cels: one frame
    EXPECT_EQ(anim.mDelay, 1);
    EXPECT_EQ(anim.mFrameCount, 1);
    EXPECT_EQ(anim.mDelays, (std::vector<int> { 1 }));
    EXPECT_EQ(anim.mTotalTime, 1);
}

TEST(CelAnimation, FrameMapSetsTheFrameCount)
{
    CelAnimation anim;
    anim.mKind = Kolvi::ANIM_LOOP;
    anim.mDelay = 2;
    anim.mFrameMap = { 3, 1, 0, 2, 2 };
    // A delay of 0 falls back to mDelay, as do the frames left unset: 2 + 2 + 9 + 2 + 2 = 17.
    anim.SetFrameDelay(0, 0);
    anim.SetFrameDelay(2, 9);
    anim.Compute(4, 0, 0);
    EXPECT_EQ(anim.mFrameCount, 5);
    EXPECT_EQ(anim.mDelays, (std::vector<int> { 2, 2, 9, 2, 2 }));
    EXPECT_EQ(anim.mTotalTime, 17);
}

TEST(CelAnimation, ATotalBeyondAnIntIsHeldAtItsLimit)
{
    EXPECT_EQ(Computed(Kolvi::ANIM_LOOP, 2000000000, 3).mTotalTime, INT_MAX);
    EXPECT_EQ(Computed(Kolvi::ANIM_ONCE, 2000000000, 3, 2000000000).mTotalTime, INT_MAX);
    // Just below the limit of 2147483647, so the sum stays exact.
    EXPECT_EQ(Computed(Kolvi::ANIM_LOOP, 1000000000, 2).mTotalTime, 2000000000);
}
