/*
 * Checks how a won level changes one game mode's progress in a profile and which kind of stage
 * screen follows. Each table row holds the six progress values before and after; they are written
 * into a profile with Put, advanced by AdvanceProgress and read back with Get. StageScreenKind
 * then turns the returned flags into a number from 0 to 3.
 */
#include "game/foundation/Profiles.h"
#include "game/screens/ProgressUpdate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

// The progress a won level makes in the player's profile.

namespace {

using namespace Kolvi;

// One mode's values gathered from the profile's parallel arrays. The member order is the order of
// the numbers in the case table, so reordering members would silently change the cases.
struct Progress {
    int32_t mPass, mMaxPass, mStage, mLevel, mMaxStage, mMaxLevel;
    // Compares all six members, so one expectation covers the whole state.
    bool operator==(const Progress&) const = default;
};

void Put(PlayerProfile& p, int m, const Progress& v)
{
    p.mPass[m] = v.mPass;
    p.mMaxPass[m] = v.mMaxPass;
    p.mStage[m] = v.mStage;
    p.mLevel[m] = v.mLevel;
    p.mMaxStage[m] = v.mMaxStage;
    p.mMaxLevel[m] = v.mMaxLevel;
}

Progress Get(const PlayerProfile& p, int m)
{
    return { p.mPass[m], p.mMaxPass[m], p.mStage[m], p.mLevel[m], p.mMaxStage[m], p.mMaxLevel[m] };
}

// Lets the test framework print readable values when a comparison fails. It has to stay in the
// namespace of Progress to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Progress& v)
{
    return out << "pass " << v.mPass << "/" << v.mMaxPass << " stage " << v.mStage << " level " << v.mLevel
               << " max " << v.mMaxStage << "-" << v.mMaxLevel;
}

// A level step goes 3-10 to 4-1, and 5-10 to 1-1 of the next pass; pass 4 at 5-10 wins the game
// and stays put. The highest stage and level rise just when the pass is not an earlier one and the
// new position lies beyond them. Kind 0 means no stage screen news, as when stage 1 is replayed
// with stage 4 already reached.
struct Case {
    const char* mName;
    Progress mBefore;
    Progress mAfter;
    int mKind;
};

// pass, maxPass, stage, level, maxStage, maxLevel
const Case kCases[] = {
    { "new stage on the highest pass", { 0, 0, 3, 10, 3, 10 }, { 0, 0, 4, 1, 4, 1 }, 1 },
    { "pass completed", { 1, 1, 5, 10, 5, 10 }, { 2, 2, 1, 1, 1, 1 }, 2 },
    { "game won", { 4, 4, 5, 10, 5, 10 }, { 4, 4, 5, 10, 5, 10 }, 3 },
    { "earlier pass", { 0, 2, 2, 4, 3, 7 }, { 0, 2, 2, 5, 3, 7 }, 0 },
    { "next level on the highest stage", { 2, 2, 2, 3, 2, 3 }, { 2, 2, 2, 4, 2, 4 }, 0 },
    { "replayed level below the highest", { 2, 2, 2, 1, 2, 6 }, { 2, 2, 2, 2, 2, 6 }, 0 },
    { "earlier stage's last level", { 2, 2, 1, 10, 4, 3 }, { 2, 2, 2, 1, 4, 3 }, 0 },
    { "last level of an earlier pass", { 1, 3, 5, 10, 2, 6 }, { 2, 3, 1, 1, 2, 6 }, 0 },
    // Order is unsigned: a negative highest stage from a damaged file is
    // the largest, so nothing is raised.
    { "negative highest stage", { 0, 0, 2, 4, -1, 0 }, { 0, 0, 2, 5, -1, 0 }, 0 },
    { "negative highest level", { 0, 0, 2, 4, 2, -3 }, { 0, 0, 2, 5, 2, -3 }, 0 },
    { "negative pass", { -1, 0, 2, 4, 1, 1 }, { -1, 0, 2, 5, 2, 5 }, 1 },
    // The step wraps instead of overflowing.
    { "largest level", { 0, 0, 1, INT_MAX, 1, 5 }, { 0, 0, 1, INT_MIN, 1, INT_MIN }, 0 },
};

TEST(Progress, WonLevelAdvancesTheModeInEveryMode)
{
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (const Case& c : kCases) {
            PlayerProfile profile;
            // Fills the modes with a marker value first, so that a write to the wrong mode shows
            // up below.
            for (int m = 0; m < kModeCount; ++m)
                Put(profile, m, { 9, 9, 9, 9, 9, 9 });
            Put(profile, mode, c.mBefore);
            const ProgressResult result = AdvanceProgress(profile, mode);
            EXPECT_EQ(Get(profile, mode), c.mAfter) << c.mName << ", mode " << mode;
            EXPECT_EQ(StageScreenKind(result), c.mKind) << c.mName;
            // A won level sets at most one flag: finishing a pass does not also report a finished
            // stage.
            const int flags = int(result.mStageDone) + int(result.mPassDone) + int(result.mGameDone);
            EXPECT_EQ(flags, c.mKind == 0 ? 0 : 1) << c.mName;
            for (int m = 0; m < kModeCount; ++m) {
                if (m != mode) {
                    EXPECT_EQ(Get(profile, m), (Progress { 9, 9, 9, 9, 9, 9 })) << c.mName;
                }
            }
        }
    }
}

TEST(Progress, ModeOutsideTheProfileChangesNothing)
{
    for (int mode : { -1, 3, 1000 }) {
        PlayerProfile profile;
        // At 5-10 a valid mode would complete the pass and change several values, so an unchanged
        // profile means the mode was refused.
        for (int m = 0; m < kModeCount; ++m)
            Put(profile, m, { 0, 0, 5, 10, 5, 10 });
        PlayerProfile before = profile;
        const ProgressResult result = AdvanceProgress(profile, mode);
        EXPECT_EQ(StageScreenKind(result), 0);
        // Compares the raw bytes of the whole profile, which also catches an out-of-range index
        // writing into a neighbouring field.
        EXPECT_EQ(std::memcmp(&before, &profile, sizeof profile), 0) << mode;
    }
}

TEST(Progress, KindFollowsTheHighestFlag)
{
    // Covers flag combinations that the table above does not produce. The later a flag stands in
    // the result, the more it counts: the first two together give 2, and all three give 3.
    struct KindCase {
        ProgressResult mResult;
        int mKind;
    };
    const KindCase cases[] = {
        { { false, false, false }, 0 },
        { { true, false, false }, 1 },
        { { false, true, false }, 2 },
        { { false, false, true }, 3 },
        { { true, true, false }, 2 },
        { { true, true, true }, 3 },
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(StageScreenKind(c.mResult), c.mKind);
}

} // namespace
