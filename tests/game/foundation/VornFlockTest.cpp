/*
 * Drives a flock of animated vorns that stand in rows, using scripted random numbers and recording
 * objects to observe the results. Single vorns are tested as a state machine in which ticks,
 * timers and random draws choose the next state and frame. The flock tests add the mouse, the
 * neighbours and the ends of the row, which decide whether a vorn walks, takes off or is popped. A
 * vorn that has left is handed to gLeavingVorns, which the fixture points at a recorder. Scripts
 * depend on the exact order of the draws, so a reordered draw in the code breaks them.
 */
#include "ScreenTestSupport.h"
#include "support/FakeGameContext.h"
#include "support/RecordingFlyerSet.h"
#include "support/RecordingImage.h"
#include "support/ScriptedRandom.h"

#include "framework/graphics/Graphics.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/ResourceHandles.h"
#include "game/foundation/VornFlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kolvi;
using KolviTest::LedgerImage;
using KolviTest::RecordingFlyerSet;
using KolviTest::ScriptedRandom;

namespace {

// Cel rows of each state image in these tests.
constexpr int kRowsG = 5;
// Happy and sad differ by one row so that mixing up their strips shows: 45 % 19 is 7, but 45 % 18
// is 9.
constexpr int kRowsHappy = 19;
constexpr int kRowsSad = 18;
constexpr int kRowsYawn = 6;
constexpr int kRowsSleep = 4;
constexpr int kRowsMove = 8;
constexpr int kRowsCheer = 6;
constexpr int kRowsCheerMiddle = 4;

class SoundApp : public KolviTest::FakeGameContext {
public:
    // Keeps the ids in playing order, so a test can tell both which sound was chosen and how many
    // were played.
    void PlaySoundEffect(int id) override { mSounds.push_back(id); }
    std::vector<int> mSounds;
};

class Flock : public KolviTest::ScreenStateTest {
protected:
    void SetUp() override
    {
        ScreenStateTest::SetUp();
        // Strip builds a new image per call, so comparing pointers proves that a draw used the
        // right kind and state.
        for (int kind = 0; kind < kDecorVornKinds; ++kind) {
            VornColourImages& c = gGameImages.mColours[kind];
            c.mFlightLook = Strip(kRowsG);
            c.mHappy = Strip(kRowsHappy);
            c.mSad = Strip(kRowsSad);
            c.mYawn = Strip(kRowsYawn);
            c.mWalk = Strip(kRowsMove);
            c.mCheer = Strip(kRowsCheer);
            c.mCheerMiddle = Strip(kRowsCheerMiddle);
            gGameImages.mIndexes[kind].mSleeping = Strip(kRowsSleep);
        }
        // This has to follow the base SetUp, whose reset sets the pointer to null.
        gLeavingVorns = &mLeaving;
        // The sound ids are globals that the base reset does not touch, so the fixture saves them
        // here and restores them in TearDown. The distinct values 70 to 72 show which sound a
        // random number picked.
        mSaved[0] = SOUND_SL0_0;
        mSaved[1] = SOUND_SL0_1;
        mSaved[2] = SOUND_SL0_2;
        SOUND_SL0_0 = 70;
        SOUND_SL0_1 = 71;
        SOUND_SL0_2 = 72;
        mFlock.mApp = &mApp;
    }
    void TearDown() override
    {
        SOUND_SL0_0 = mSaved[0];
        SOUND_SL0_1 = mSaved[1];
        SOUND_SL0_2 = mSaved[2];
        ScreenStateTest::TearDown();
    }
    Image* Strip(int rows)
    {
        // mImages owns the image. The returned pointer stays valid when the vector grows, because
        // just the unique_ptr moves, not the image it holds.
        auto& image = mImages.emplace_back(std::make_unique<LedgerImage>(36, 36 * rows));
        image->mRows = rows;
        return image.get();
    }
    // A vorn in a given state, made without touching the test's script.
    // The draws of the three bursts of a pop when every number is 0.
    static int BurstDraws()
    {
        // Measures the number of draws instead of fixing it in the tests: the three bursts run on
        // a supply of zeros, and the count tells a click test how many zeros to script before the
        // sound number. The emitters made here are cleared so that they do not add to those the
        // test counts.
        ScriptedRandom zeros;
        zeros.Add(0, 1000);
        BigBurstAtPiece(0, 0, 0);
        BurstAtPiece(0, 0, 0);
        BurstAtPiece(0, 0, 0);
        gParticleEffect.mEmitters.clear();
        return zeros.Drawn();
    }
    static DecorVorn Vorn(int state, float x = 300, int frame = 0, int kind = 0)
    {
        // Construction draws two numbers, one for the timer and one for the state. A local script
        // supplies them, and the assignments below replace what they decided.
        ScriptedRandom construction { 0, 0 };
        DecorVorn vorn;
        vorn.mState = state;
        vorn.mFrame = frame;
        vorn.mX = x;
        vorn.mY = 100;
        vorn.mKind = kind;
        vorn.mTimer = {};
        // The order is x, width, y: this row starts at 233 and is 140 wide, which the tests of the
        // row's ends rely on.
        vorn.mRow = { 233, 140, 140, 0 };
        return vorn;
    }

    std::vector<std::unique_ptr<LedgerImage>> mImages;
    RecordingFlyerSet mLeaving { "leaving" };
    SoundApp mApp;
    VornFlock mFlock;
    int32_t mSaved[3] = {};
};

} // namespace

TEST_F(Flock, ANewVornDrawsItsTimerAndStartsPerchedOrResting)
{
    {
        ScriptedRandom script { 75, 4 }; // 20 + 75 % 70; 4 % 3 = 1
        DecorVorn vorn;
        EXPECT_EQ(script.Drawn(), 2);
        EXPECT_EQ(vorn.mState, DVORN_PERCHED);
        EXPECT_EQ(vorn.mFrame, 0);
        EXPECT_EQ(vorn.mTimer.mDuration, 25);
        EXPECT_EQ(vorn.mTimer.mRemaining, 25);
    }
    // Remainders 0 and 2 both mean resting, so two of three numbers give it. 69 is the largest
    // remainder of 70, which makes 20 + 69 = 89 the longest starting timer.
    for (int r : { 0, 2 }) {
        ScriptedRandom script { 69, r };
        DecorVorn vorn;
        EXPECT_EQ(vorn.mState, DVORN_RESTING);
        EXPECT_EQ(vorn.mFrame, 2);
        EXPECT_EQ(vorn.mTimer.mDuration, 89);
        EXPECT_EQ(vorn.mTimer.mRemaining, 89);
        EXPECT_EQ(vorn.mLeave, 0);
        EXPECT_EQ(vorn.mCount, 0);
    }
}

TEST_F(Flock, RestartTimerByState)
{
    for (int state = 0; state <= 15; ++state) {
        DecorVorn vorn = Vorn(state);
        vorn.mTimer = { 7, 3 };
        ScriptedRandom script { 1234 };
        vorn.RestartTimer();
        // These states leave the timer alone and draw no number. State 0 is not among them and
        // does get a new duration.
        const bool keeps = state == 1 || state == 2 || state == 3 || state == 7 || state == 11 || state > 13;
        if (keeps) {
            EXPECT_EQ(vorn.mTimer.mDuration, 7) << state;
            EXPECT_EQ(vorn.mTimer.mRemaining, 3) << state;
            EXPECT_EQ(script.Drawn(), 0) << state;
            script.Next(); // uses up the scripted number
        } else {
            // With 1234 the resting state gets 200 + 434 = 634 ticks, and the other states that
            // draw get 20 + 44 = 64.
            EXPECT_EQ(vorn.mTimer.mDuration, state == 4 ? 200 + 1234 % 800 : 20 + 1234 % 70) << state;
            // Only the duration is new. With nothing remaining the timer does not run until the
            // caller starts it.
            EXPECT_EQ(vorn.mTimer.mRemaining, 0) << state;
        }
    }
}

namespace {

// One row of the step table: the vorn and its timer before, the tick and random numbers fed in,
// and what must hold after a single call. The rows are filled by position, so a new field has to
// be added at the same place in each of them.
struct StepCase {
    const char* mName;
    int mState;
    int mFrame;
    int mTick; // -1: NextState instead of Update
    std::vector<int> mScript;
    int mDuration; // timer before
    int mRemaining;
    // Counts the random frames shown in the happy and sad states. A happy vorn that has reached 5
    // goes back to perched, even on a tick that would not bring a new frame.
    int mCount;
    // When both flags are set left wins, as the row that asks for both directions shows.
    bool mPendingLeft;
    bool mPendingRight;
    // after
    int mWantState;
    int mWantFrame;
    int mWantDuration;
    int mWantRemaining;
    float mWantDX;
    // 0 while the vorn stays, 1 once it has left to the left, 2 to the right.
    int mWantLeave;
    int mWantCount;
};

// In Update the state step comes first and the countdown after it, so a timer started by the step
// has already lost a tick. The "settled" row starts its duration of 9 and ends with 8; "woken by
// its timer" draws 2, which gives 20 + 2 = 22 and leaves 21. Ticks are picked on or off the
// state's own multiple, such as 8 and 5 for settling, which steps every fourth tick.
const StepCase kSteps[] = {
    // NextState
    { "perched to happy", 3, 2, -1, { 5 }, 9, 4, 3, false, false, 5, 0, 9, 4, 0, 0, 0 },
    { "perched to sad", 3, 2, -1, { 6 }, 9, 4, 3, false, false, 6, 0, 9, 4, 0, 0, 0 },
    { "perched to getting up", 3, 2, -1, { 7, 71 }, 9, 4, 3, false, false, 2, 0, 21, 4, 0, 0, 0 },
    { "resting to yawning", 4, 2, -1, { 2, 801 }, 9, 4, 0, false, false, 7, 0, 201, 0, 0, 0, 0 },
    { "resting to sleeping", 4, 2, -1, { 5, 10 }, 9, 4, 0, false, false, 8, 0, 210, 210, 0, 0, 0 },
    { "resting to settling", 4, 0, -1, { 0, 140 }, 9, 4, 0, false, false, 1, 2, 20, 4, 0, 0, 0 },
    { "happy to perched", 5, 7, -1, { 3 }, 9, 4, 5, false, false, 3, 0, 23, 23, 0, 0, 5 },
    { "sad to perched", 6, 7, -1, { 3 }, 9, 4, 5, false, false, 3, 0, 23, 23, 0, 0, 5 },
    { "yawning to sleeping", 7, 5, -1, {}, 300, 0, 0, false, false, 8, 0, 300, 300, 0, 0, 0 },
    { "sleeping to resting", 8, 3, -1, { 1 }, 9, 0, 0, false, false, 4, 0, 21, 21, 0, 0, 0 },
    { "walking has no next state", 9, 3, -1, {}, 9, 4, 0, false, false, 9, 3, 9, 4, 0, 0, 0 },
    { "cheering has no next state", 12, 3, -1, {}, 9, 4, 0, false, false, 12, 3, 9, 4, 0, 0, 0 },
    // Update
    { "nothing in state 0", 0, 0, 4, {}, 9, 4, 0, false, false, 0, 0, 9, 3, 0, 0, 0 },
    { "settling waits for its tick", 1, 2, 5, {}, 9, 4, 0, false, false, 1, 2, 9, 3, 0, 0, 0 },
    { "settling steps down", 1, 2, 8, {}, 9, 4, 0, false, false, 1, 1, 9, 3, 0, 0, 0 },
    { "settled", 1, 1, 8, {}, 9, 4, 0, false, false, 3, 0, 9, 8, 0, 0, 0 },
    { "getting up steps up", 2, 3, 4, {}, 9, 0, 0, false, false, 2, 4, 9, 0, 0, 0, 0 },
    { "got up", 2, kRowsG - 1, 4, {}, 9, 0, 0, false, false, 4, 2, 9, 8, 0, 0, 0 },
    { "happy frame", 5, 0, 60, { 45 }, 9, 4, 2, false, false, 5, 45 % 19, 9, 3, 0, 0, 3 },
    { "sad frame", 6, 0, 30, { 45 }, 9, 4, 4, false, false, 6, 45 % 18, 9, 3, 0, 0, 5 },
    { "happy waits for its tick", 5, 3, 31, {}, 9, 4, 2, false, false, 5, 3, 9, 3, 0, 0, 2 },
    { "happy done", 5, 3, 31, { 0 }, 9, 4, 5, false, false, 3, 0, 20, 19, 0, 0, 5 },
    { "yawning steps", 7, 2, 10, {}, 300, 0, 0, false, false, 7, 3, 300, 0, 0, 0, 0 },
    { "yawned", 7, kRowsYawn - 1, 10, {}, 300, 0, 0, false, false, 8, 0, 300, 299, 0, 0, 0 },
    { "sleeping wraps", 8, kRowsSleep - 1, 20, {}, 9, 4, 0, false, false, 8, 0, 9, 3, 0, 0, 0 },
    { "sleeping waits for its tick", 8, 1, 21, {}, 9, 4, 0, false, false, 8, 1, 9, 3, 0, 0, 0 },
    { "woken by its timer", 8, 1, 21, { 2 }, 9, 0, 0, false, false, 4, 0, 22, 21, 0, 0, 0 },
    { "walking left between frames", 9, 2, 4, {}, 9, 4, 0, false, false, 9, 2, 9, 3, -0.7f, 0, 0 },
    { "walking left, next frame", 9, 2, 6, {}, 9, 4, 0, false, false, 9, 3, 9, 3, -0.7f, 0, 0 },
    { "walked left", 9, kRowsMove - 1, 6, { 5 }, 9, 4, 0, false, false, 3, 0, 25, 24, 0, 0, 0 },
    { "walking right between frames", 10, 5, 5, {}, 9, 4, 0, false, false, 10, 5, 9, 3, 0.7f, 0, 0 },
    { "walking right, next frame", 10, 5, 3, {}, 9, 4, 0, false, false, 10, 4, 9, 3, 0.7f, 0, 0 },
    { "walked right", 10, 1, 3, { 5 }, 9, 4, 0, false, false, 3, 0, 25, 24, 0, 0, 0 },
    { "cheering up", 11, 2, 5, {}, 9, 4, 0, false, false, 11, 3, 9, 3, 0, 0, 0 },
    { "cheered up", 11, kRowsCheer - 1, 5, {}, 9, 4, 0, false, false, 12, kRowsCheer - 1, 9, 3, 0, 0, 0 },
    { "cheering down", 12, 3, 10, {}, 9, 4, 0, false, false, 12, 2, 9, 3, 0, 0, 0 },
    { "down, timer running", 12, 1, 10, {}, 9, 4, 0, false, false, 11, 0, 9, 3, 0, 0, 0 },
    { "down, timer out", 12, 1, 10, { 3 }, 9, 0, 0, false, false, 13, 0, 23, 22, 0, 0, 0 },
    { "cheering middle", 13, 1, 16, {}, 9, 0, 0, false, false, 13, 2, 9, 0, 0, 0, 0 },
    { "middle round, timer running", 13, kRowsCheerMiddle - 1, 16, {}, 9, 4, 0, false, false, 13, 0, 9, 3, 0, 0,
        0 },
    { "middle round, timer out", 13, kRowsCheerMiddle - 1, 16, { 4 }, 9, 0, 0, false, false, 11, 0, 24, 23, 0, 0,
        0 },
    { "taking off left", 14, 1, 4, {}, 9, 4, 0, false, false, 14, 2, 9, 3, 0, 0, 0 },
    { "took off left", 14, kRowsG - 1, 4, {}, 9, 4, 0, false, false, 14, 2, 9, 3, 0, 1, 0 },
    { "took off right", 15, kRowsG - 1, 8, {}, 9, 4, 0, false, false, 15, 2, 9, 3, 0, 2, 0 },
    { "perched walks left when asked", 3, 0, 1, {}, 9, 4, 0, true, true, 9, 0, 9, 3, 0, 0, 0 },
    { "perched walks right when asked", 3, 0, 1, {}, 9, 4, 0, false, true, 10, kRowsMove - 1, 9, 3, 0, 0, 0 },
    { "perched waits", 3, 0, 1, {}, 9, 4, 0, false, false, 3, 0, 9, 3, 0, 0, 0 },
    { "perched moves on", 3, 0, 1, { 1 }, 9, 0, 0, false, false, 5, 0, 9, 0, 0, 0, 0 },
    { "resting moves on", 4, 2, 1, { 3, 0 }, 9, 0, 0, false, false, 1, 2, 20, 0, 0, 0, 0 },
};

} // namespace

TEST_F(Flock, EveryStateStepsAsScripted)
{
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.mName);
        DecorVorn vorn = Vorn(c.mState, 300, c.mFrame);
        vorn.mTimer = { c.mDuration, c.mRemaining };
        vorn.mCount = c.mCount;
        vorn.mWalkLeftPending = c.mPendingLeft;
        vorn.mWalkRightPending = c.mPendingRight;
        {
            ScriptedRandom script;
            for (int r : c.mScript)
                script.Add(r);
            if (c.mTick < 0)
                vorn.NextState();
            else
                vorn.Update(c.mTick);
            // A number left over would mean that the step drew fewer than the row lists. The check
            // sits inside the block because the script ends with it.
            EXPECT_EQ(script.Left(), 0);
        }
        EXPECT_EQ(vorn.mState, c.mWantState);
        EXPECT_EQ(vorn.mFrame, c.mWantFrame);
        EXPECT_EQ(vorn.mTimer.mDuration, c.mWantDuration);
        EXPECT_EQ(vorn.mTimer.mRemaining, c.mWantRemaining);
        EXPECT_FLOAT_EQ(vorn.mX, 300 + c.mWantDX);
        EXPECT_EQ(vorn.mLeave, c.mWantLeave);
        EXPECT_EQ(vorn.mCount, c.mWantCount);
    }
}

TEST_F(Flock, ALeavingVornDoesNothingAtAll)
{
    DecorVorn vorn = Vorn(DVORN_TAKEOFF_LEFT, 300, 2);
    vorn.mLeave = 1;
    vorn.mTimer = { 9, 4 };
    // Tick 4 would otherwise step the take-off frame and count the timer down to 3, so both
    // unchanged values show that the early exit comes first.
    vorn.Update(4);
    EXPECT_EQ(vorn.mFrame, 2);
    EXPECT_EQ(vorn.mTimer.mRemaining, 4);
}

TEST_F(Flock, WalkStartsByState)
{
    for (int state = 0; state <= 15; ++state) {
        DecorVorn left = Vorn(state, 300, 4);
        left.mTimer = { 9, 4 };
        DecorVorn right = left;
        left.StartWalkLeft();
        right.StartWalkRight();
        if (state == 3 || state == 5 || state == 6) {
            EXPECT_EQ(left.mState, DVORN_WALK_LEFT);
            EXPECT_EQ(left.mFrame, 0);
            EXPECT_EQ(right.mState, DVORN_WALK_RIGHT);
            // Walking right starts at the last cel and counts down, while walking left starts at 0
            // and counts up: one strip serves both directions.
            EXPECT_EQ(right.mFrame, kRowsMove - 1);
        } else if (state == 7 || state == 8) {
            // A yawning or sleeping vorn cannot walk straight away. It goes through settling
            // first, and the pending flag remembers the direction until it is perched. The timer
            // gets a duration of 55 but is not started, so the old remainder of 4 stays.
            for (const DecorVorn* v : { &left, &right }) {
                EXPECT_EQ(v->mState, DVORN_SETTLING) << state;
                EXPECT_EQ(v->mFrame, 2);
                EXPECT_EQ(v->mTimer.mDuration, 55);
                EXPECT_EQ(v->mTimer.mRemaining, 4);
            }
            EXPECT_TRUE(left.mWalkLeftPending);
            EXPECT_FALSE(left.mWalkRightPending);
            EXPECT_TRUE(right.mWalkRightPending);
            // The remaining states ignore the request, including vorns already walking, cheering
            // or taking off.
            EXPECT_FALSE(right.mWalkLeftPending);
        } else {
            EXPECT_EQ(left.mState, state);
            EXPECT_EQ(right.mState, state);
            EXPECT_EQ(left.mFrame, 4);
        }
    }
}

TEST_F(Flock, HitTestHalves)
{
    DecorVorn vorn = Vorn(DVORN_PERCHED, 100);
    vorn.mY = 50;
    // The vorn covers 36 by 36 pixels from 100, 50. The result is 1 for the right half, 2 for the
    // left half and 0 for a miss, with the split at 100 + 18 = 118. The top and left edges are
    // outside while the bottom and right edges are inside.
    const int cases[][3] = {
        { 120, 50, 0 }, // on the top edge
        { 120, 51, 1 },
        { 120, 86, 1 }, // bottom edge included
        { 120, 87, 0 },
        { 118, 60, 1 },
        { 136, 60, 1 },
        { 137, 60, 0 },
        { 117, 60, 2 },
        { 101, 60, 2 },
        { 100, 60, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vorn.HitTest(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

TEST_F(Flock, MissingImagesDrawNothingAndCountAsOneRow)
{
    ClearGameImages();
    DecorVorn vorn = Vorn(DVORN_WALK_RIGHT);
    EXPECT_EQ(vorn.CelRows(), 1);
    vorn.StartWalkRight();
    DecorVorn perched = Vorn(DVORN_PERCHED);
    perched.StartWalkRight();
    // Counting a missing strip as one row keeps the starting frame, rows - 1, at 0 instead of -1.
    EXPECT_EQ(perched.mFrame, 0);
    RecordingImage dest(800, 600);
    Graphics g(&dest);
    vorn.Draw(&g, 0);
    EXPECT_TRUE(dest.mCalls.empty());
}

TEST_F(Flock, VornsDrawTheirStateCelAtTheSlideOffset)
{
    RecordingImage dest(2000, 1000);
    Graphics g(&dest);
    DecorVorn happy = Vorn(DVORN_HAPPY, 300.5f, 3, 2);
    happy.Draw(&g, 10);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSource, gGameImages.mColours[2].mHappy);
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(0, 3 * 36, 36, 36));
    // The slide is added without rounding, so a vorn halfway between two pixels keeps its
    // fraction.
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFX, 310.5f);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFY, 100);

    dest.mCalls.clear();
    Vorn(DVORN_SLEEPING, 0, 1, 3).Draw(&g, 0);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSource, gGameImages.mIndexes[3].mSleeping);

    // A random frame past the strip, and state 0, draw nothing.
    dest.mCalls.clear();
    // The strip has 18 rows, so frame 18 is one past the last cel.
    Vorn(DVORN_SAD, 0, kRowsSad).Draw(&g, 0);
    Vorn(DVORN_NONE).Draw(&g, 0);
    EXPECT_TRUE(dest.mCalls.empty());
}

TEST_F(Flock, ARowPlacesVornsOfRandomKindsAndGaps)
{
    // One shared vorn is built first and supplies the timer and state of those placed. Then a kind
    // and an offset are drawn per place, and a placed vorn draws two more numbers for the gap
    // behind it. The last pair is still consumed although its vorn no longer fits, because the
    // room is checked after the draws.
    ScriptedRandom script {
        0, 1, // the shared vorn: timer, perched
        2, 10, // kind 2 at 233 + 36 + 10
        44, 3, // gap 44 + 3
        1, 4, // kind 1 at 279 + 47 + 36 + 4 = 366
        0, 0,
        3, 0, // 366 + 36 = 402 is past 233 + 180 - 36
    };
    mFlock.FillRow({ 233, 180, 139, 0 }, 2);
    EXPECT_EQ(script.Left(), 0);
    ASSERT_EQ(mFlock.mRows.size(), 3u);
    // Filling row 2 of an empty flock creates the rows before it as empty ones.
    EXPECT_TRUE(mFlock.mRows[0].empty());
    ASSERT_EQ(mFlock.mRows[2].size(), 2u);
    const DecorVorn& first = mFlock.mRows[2][0];
    EXPECT_EQ(first.mKind, 2);
    EXPECT_EQ(first.mX, 279);
    EXPECT_EQ(first.mY, 99);
    EXPECT_EQ(first.mState, DVORN_PERCHED);
    EXPECT_EQ(first.mTimer.mDuration, 20);
    EXPECT_EQ(first.mRow.mWidth, 180);
    EXPECT_EQ(mFlock.mRows[2][1].mKind, 1);
    EXPECT_EQ(mFlock.mRows[2][1].mX, 366);
}

TEST_F(Flock, ARowOf72PixelsOrLessHasNoRoom)
{
    // The first place is at x + 36 and has to lie below x + width - 36. At a width of 72 the two
    // are equal and nothing fits; at 73 there is room for exactly one.
    for (int width : { 72, 40, 0, -50 }) {
        ScriptedRandom script { 0, 0, 3, 0 };
        VornFlock flock;
        flock.FillRow({ 100, width, 200, 0 }, 0);
        ASSERT_EQ(flock.mRows.size(), 1u);
        EXPECT_TRUE(flock.mRows[0].empty()) << width;
        EXPECT_EQ(script.Left(), 0);
    }
    ScriptedRandom script { 0, 0, 3, 0, 0, 0, 3, 0 };
    VornFlock flock;
    flock.FillRow({ 100, 73, 200, 0 }, 0);
    EXPECT_EQ(flock.mRows[0].size(), 1u);
}

TEST_F(Flock, TheMainMenuHasSixRows)
{
    ScriptedRandom script;
    // The 99 ends each row: the second vorn would stand at 36 + 36 + 99 = 171 from the row's x,
    // beyond the room that 140 pixels leave.
    for (int row = 0; row < 6; ++row)
        script.Add({ 0, 0, row % 4, 0, 0, 0, 0, 99 }); // one vorn at the row's x + 36 each
    mFlock.FillMainMenuRows();
    EXPECT_EQ(script.Left(), 0);
    const LayoutRect rects[6] = { { 233, 140, 139, 0 }, { 560, 130, 139, 0 }, { 233, 140, 297, 0 },
        { 560, 130, 297, 0 }, { 233, 140, 454, 0 }, { 560, 130, 454, 0 } };
    ASSERT_EQ(mFlock.mRows.size(), 6u);
    for (int row = 0; row < 6; ++row) {
        ASSERT_EQ(mFlock.mRows[row].size(), 1u) << row;
        const DecorVorn& vorn = mFlock.mRows[row][0];
        EXPECT_EQ(vorn.mX, rects[row].mX + 36);
        // Vorns are placed 40 above the y of their row, so 139 gives 99.
        EXPECT_EQ(vorn.mY, rects[row].mY - 40);
        EXPECT_EQ(vorn.mRow.mWidth, rects[row].mWidth);
        EXPECT_EQ(vorn.mKind, row % 4);
        EXPECT_EQ(vorn.mState, DVORN_RESTING);
    }
}

TEST_F(Flock, TheNextLevelRowCheers)
{
    // Kind 0: "_happ_e" of one row (frame 0, the number still drawn); kind 1:
    // the test strips.
    gGameImages.mColours[0].mCheer = Strip(1);
    // A cheering vorn takes six numbers instead of four, because the state and the frame are drawn
    // between its offset and its gap.
    ScriptedRandom script {
        0, 0, // the shared vorn
        0, 0, 2, 7, 0, 0, // kind 0 at 136, state 11, frame 0
        1, 0, 5, 7, 0, 0, // kind 1 at 172, state 11, frame 7 % 5
        1, 0, 4, 7, 0, 0, // state 13, frame 7 % 3
        0, 99,
    };
    mFlock.mRows.resize(1);
    mFlock.FillNextLevelRows({ 100, 270, 200, 0 });
    EXPECT_EQ(script.Left(), 0);
    ASSERT_EQ(mFlock.mRows.size(), 2u);
    EXPECT_TRUE(mFlock.mRows[1].empty());
    const std::vector<DecorVorn>& row = mFlock.mRows[0];
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].mState, DVORN_CHEER_UP);
    // The frame is the number modulo rows - 1. For a strip of one row that divisor would be 0, so
    // frame 0 is used without dividing.
    EXPECT_EQ(row[0].mFrame, 0);
    EXPECT_EQ(row[1].mState, DVORN_CHEER_UP);
    EXPECT_EQ(row[1].mFrame, 7 % (kRowsCheer - 1));
    EXPECT_EQ(row[2].mState, DVORN_CHEER_MIDDLE);
    EXPECT_EQ(row[2].mFrame, 7 % (kRowsCheerMiddle - 1));
    EXPECT_EQ(row[2].mX, 208);
}

TEST_F(Flock, AShooedSleeperGetsUpThenWalksLeft)
{
    mFlock.mRows = { { Vorn(DVORN_SLEEPING, 300, 1) } };
    mFlock.mRows[0][0].mTimer = { 500, 400 };
    gMouseX = 300 + 20; // its right half
    gMouseY = 100 + 10;
    mFlock.Update(0);
    // The mouse is moved away so that later updates do not shoo the vorn again.
    gMouseX = 0;
    const DecorVorn& vorn = mFlock.mRows[0][0];
    // The hover test runs before the vorns step, so settling begins at frame 2 and is already at 1
    // when this update returns.
    EXPECT_EQ(vorn.mState, DVORN_SETTLING);
    EXPECT_EQ(vorn.mFrame, 1) << "stepped in the same tick (0 is a multiple of 4)";
    EXPECT_TRUE(vorn.mWalkLeftPending);
    EXPECT_EQ(vorn.mTimer.mDuration, 55);
    for (int tick = 1; tick <= 3; ++tick)
        mFlock.Update(tick);
    EXPECT_EQ(vorn.mFrame, 1);
    mFlock.Update(4);
    EXPECT_EQ(vorn.mState, DVORN_PERCHED);
    // Reaching the perch starts the duration of 55 set by the shoo, and the same update counts it
    // down once.
    EXPECT_EQ(vorn.mTimer.mRemaining, 54);
    // The pending flag is read while the vorn is perched, so the walk begins one update after it
    // has settled. That update changes the state but does not move it yet.
    mFlock.Update(5);
    EXPECT_EQ(vorn.mState, DVORN_WALK_LEFT);
    EXPECT_FALSE(vorn.mWalkLeftPending);
    EXPECT_EQ(vorn.mFrame, 0);
    EXPECT_FLOAT_EQ(vorn.mX, 300);
    // The position changes by 0.7 on every walking update, but the frame just on multiples of 3.
    mFlock.Update(7); // not a multiple of 3
    EXPECT_FLOAT_EQ(vorn.mX, 299.3f);
    EXPECT_EQ(vorn.mFrame, 0);
    mFlock.Update(9);
    EXPECT_FLOAT_EQ(vorn.mX, 298.6f);
    EXPECT_EQ(vorn.mFrame, 1);
    EXPECT_EQ(mLeaving.Count("Update"), 8);
}

TEST_F(Flock, ACheeringRowIsNeverShooedButPops)
{
    // One vorn in state 11 or 13 is enough to keep the mouse from shooing its neighbours in the
    // row. The perched vorn is the one under the mouse here, so the cheering one need not be hit
    // itself.
    mFlock.mRows = { { Vorn(DVORN_CHEER_UP, 300), Vorn(DVORN_PERCHED, 400) } };
    mFlock.HoverTest(420, 110); // over the perched one, after the cheering one
    EXPECT_EQ(mFlock.mRows[0][1].mState, DVORN_PERCHED);
    mFlock.mRows[0][0].mState = DVORN_CHEER_MIDDLE;
    mFlock.HoverTest(420, 110);
    EXPECT_EQ(mFlock.mRows[0][1].mState, DVORN_PERCHED);
    mFlock.mRows[0][0].mState = DVORN_PERCHED;
    mFlock.HoverTest(420, 110);
    EXPECT_EQ(mFlock.mRows[0][1].mState, DVORN_WALK_LEFT) << "with nothing cheering, it walks";

    mFlock.mRows[0][0].mState = DVORN_CHEER_UP;
    // The bursts draw their numbers before the sound does, so the zeros go in first and the 1,
    // which picks the second sound, goes last.
    const int bursts = BurstDraws();
    ScriptedRandom script;
    script.Add(0, bursts);
    script.Add(1);
    mFlock.Click(310, 110);
    ASSERT_EQ(mFlock.mRows[0].size(), 1u);
    EXPECT_EQ(mApp.mSounds, std::vector<int> { 71 });
}

TEST_F(Flock, AVornPastItsRowsEndTakesOffAndIsHandedOver)
{
    // The row starts at 233; this vorn, first of its row, sits at 200.
    mFlock.mRows = { { Vorn(DVORN_PERCHED, 200, 0, 3), Vorn(DVORN_PERCHED, 300) }, { Vorn(DVORN_RESTING, 500) } };
    // Long timers keep the other vorns from changing state during the loop, which would draw
    // random numbers that this test does not script.
    for (auto& row : mFlock.mRows)
        for (DecorVorn& v : row)
            v.mTimer = { 1000, 1000 };
    gMouseX = 220; // its right half
    gMouseY = 110;
    mFlock.Update(0);
    gMouseX = 0;
    ASSERT_EQ(mFlock.mRows[0][0].mState, DVORN_TAKEOFF_LEFT);
    EXPECT_EQ(mFlock.mRows[0][0].mFrame, 1) << "frame 0, stepped in the same tick";
    int tick = 1;
    for (; mFlock.mRows[0][0].mLeave == 0 && tick < 100; ++tick)
        mFlock.Update(tick);
    EXPECT_EQ(tick, 17); // frames 2, 3, 4 and 5 (the strip's end) on ticks 4, 8, 12 and 16
    EXPECT_EQ(mFlock.mRows[0][0].mLeave, 1);
    EXPECT_EQ(mFlock.mRows[0][0].mFrame, 2);

    // Handing a vorn over ends the update early. These values are kept to show that neither the
    // other rows nor the leaving set advance in that tick.
    const int remaining = mFlock.mRows[1][0].mTimer.mRemaining;
    const int updates = mLeaving.Count("Update");
    mFlock.Update(tick);
    ASSERT_EQ(mLeaving.Count("SpawnAt"), 1);
    const RecordingFlyerSet::Call& spawn = mLeaving.mCalls.back();
    EXPECT_EQ(spawn.mOp, "SpawnAt");
    EXPECT_FLOAT_EQ(spawn.mX, 200);
    EXPECT_FLOAT_EQ(spawn.mY, 100);
    // The set receives the vorn's kind, 3, and the side it left by, 1 for left, together with its
    // last position.
    EXPECT_EQ(spawn.mA, 3);
    EXPECT_EQ(spawn.mB, 1);
    ASSERT_EQ(mFlock.mRows[0].size(), 1u);
    EXPECT_EQ(mFlock.mRows[0][0].mX, 300);
    EXPECT_EQ(mFlock.mRows[1][0].mTimer.mRemaining, remaining) << "the rest of the flock waits a tick";
    EXPECT_EQ(mLeaving.Count("Update"), updates);
    mFlock.Update(tick + 1);
    EXPECT_EQ(mFlock.mRows[1][0].mTimer.mRemaining, remaining - 1);
    EXPECT_EQ(mLeaving.Count("Update"), updates + 1);
}

TEST_F(Flock, SleepersLeaveAtOnce)
{
    mFlock.mRows = { { Vorn(DVORN_SLEEPING, 200), Vorn(DVORN_YAWNING, 360) } };
    // A vorn asleep or yawning has no take-off to play: mLeave is set directly and its state stays
    // as it was.
    mFlock.ShooLeft(0, 0);
    EXPECT_EQ(mFlock.mRows[0][0].mLeave, 1);
    EXPECT_EQ(mFlock.mRows[0][0].mState, DVORN_SLEEPING);
    // The last one past the row's end (233 + 140 - 30 = 343) leaves to the right.
    mFlock.ShooRight(1, 0);
    EXPECT_EQ(mFlock.mRows[0][1].mLeave, 2);
    mFlock.mRows[0][1] = Vorn(DVORN_PERCHED, 344);
    mFlock.ShooRight(1, 0);
    EXPECT_EQ(mFlock.mRows[0][1].mState, DVORN_TAKEOFF_RIGHT);
    EXPECT_EQ(mFlock.mRows[0][1].mLeave, 0);
    // 343 is exactly the limit and still counts as inside the row, so this vorn walks where the
    // one at 344 took off.
    mFlock.mRows[0][1] = Vorn(DVORN_PERCHED, 343);
    mFlock.ShooRight(1, 0);
    EXPECT_EQ(mFlock.mRows[0][1].mState, DVORN_WALK_RIGHT);
}

TEST_F(Flock, AShooPushesTheNearestVornWithRoom)
{
    // 48 apart is too close, 49 is room.
    mFlock.mRows = { { Vorn(DVORN_PERCHED, 240), Vorn(DVORN_PERCHED, 289), Vorn(DVORN_PERCHED, 337) } };
    // The guards are set beforehand so that the test can see the shoo clear them.
    mFlock.mRows[0][2].mTriedLeft = true;
    mFlock.mRows[0][2].mTriedRight = true;
    // Vorn 2 is 48 from its neighbour and blocked, so the search moves on to vorn 1, which has 49
    // and walks. Vorn 0 is not needed and stays put.
    mFlock.ShooLeft(2, 0);
    EXPECT_EQ(mFlock.mRows[0][2].mState, DVORN_PERCHED);
    EXPECT_EQ(mFlock.mRows[0][1].mState, DVORN_WALK_LEFT);
    EXPECT_EQ(mFlock.mRows[0][0].mState, DVORN_PERCHED);
    EXPECT_FALSE(mFlock.mRows[0][2].mTriedLeft) << "the shooed vorn's guards are cleared";
    EXPECT_FALSE(mFlock.mRows[0][2].mTriedRight);
}

TEST_F(Flock, BlockedOnOneSideTheShooTriesTheOther)
{
    // Packed 40 apart: from vorn 2 to the left two are blocked, so it tries
    // the right, where vorn 3 is last and walks.
    mFlock.mRows = { { Vorn(DVORN_PERCHED, 240), Vorn(DVORN_PERCHED, 280), Vorn(DVORN_PERCHED, 320),
        Vorn(DVORN_PERCHED, 360) } };
    // The wider row ends at 233 + 400 - 30 = 603, so the last vorn at 360 has room to walk instead
    // of taking off.
    mFlock.mRows[0][3].mRow.mWidth = 400;
    mFlock.ShooLeft(2, 0);
    EXPECT_EQ(mFlock.mRows[0][3].mState, DVORN_WALK_RIGHT);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mFlock.mRows[0][i].mState, DVORN_PERCHED) << i;

    // Blocked both ways: it leaves itself, to the side tried second.
    mFlock.mRows[0][3] = Vorn(DVORN_PERCHED, 360);
    // With a neighbour 40 away vorn 3 is blocked as well, so the two vorns looked at on the right
    // fail just like the two on the left.
    mFlock.mRows[0].push_back(Vorn(DVORN_PERCHED, 400));
    mFlock.ShooLeft(2, 0);
    EXPECT_EQ(mFlock.mRows[0][2].mState, DVORN_TAKEOFF_RIGHT);
    // The guards stay set in this case; they mark both directions as tried, which ends the search.
    EXPECT_TRUE(mFlock.mRows[0][2].mTriedLeft);
    EXPECT_TRUE(mFlock.mRows[0][2].mTriedRight);

    mFlock.mRows[0][2] = Vorn(DVORN_SLEEPING, 320);
    // Started to the right, the search tries left second, so the vorn leaves to the left. Being
    // asleep, it does so without a take-off.
    mFlock.ShooRight(2, 0);
    EXPECT_EQ(mFlock.mRows[0][2].mLeave, 1);
}

TEST_F(Flock, VornsTakingOffAreSkippedWithoutCounting)
{
    // Vorn 1 is blocked by vorn 0, which is taking off: the next two steps
    // look at vorn 0 again and skip it, and nothing moves.
    mFlock.mRows = { { Vorn(DVORN_TAKEOFF_RIGHT, 240), Vorn(DVORN_PERCHED, 260) } };
    mFlock.ShooLeft(1, 0);
    EXPECT_EQ(mFlock.mRows[0][1].mState, DVORN_PERCHED);
    EXPECT_FALSE(mFlock.mRows[0][1].mTriedLeft);
    EXPECT_EQ(mFlock.mRows[0][0].mState, DVORN_TAKEOFF_RIGHT);

    mFlock.mRows[0][0] = Vorn(DVORN_TAKEOFF_LEFT, 240);
    // A shoo aimed at a vorn that is already taking off must not restart it or change its side.
    mFlock.ShooLeft(0, 0);
    EXPECT_EQ(mFlock.mRows[0][0].mState, DVORN_TAKEOFF_LEFT);
    EXPECT_EQ(mFlock.mRows[0][0].mFrame, 0);
}

TEST_F(Flock, AClickPopsOnlyTheFirstVornUnderIt)
{
    // The two vorns overlap from 121 to 136, and the click at 125 lies in both, so the order in
    // the row decides which one is popped.
    mFlock.mRows = { { Vorn(DVORN_PERCHED, 100, 0, 1), Vorn(DVORN_PERCHED, 120, 0, 2) } };
    const int bursts = BurstDraws();
    ScriptedRandom script;
    script.Add(0, bursts);
    script.Add(5); // 5 % 3 = 2, drawn after the bursts
    mFlock.Click(125, 110);
    EXPECT_EQ(script.Left(), 0);
    ASSERT_EQ(mFlock.mRows[0].size(), 1u);
    EXPECT_EQ(mFlock.mRows[0][0].mKind, 2);
    EXPECT_EQ(mApp.mSounds, std::vector<int> { 72 });
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 3u);
    for (const ParticleEmitter& e : gParticleEffect.mEmitters) {
        // The bursts start at the corner of the popped vorn and take the colour of its kind, not
        // that of the vorn left behind.
        EXPECT_EQ(e.mSpawnX, 100);
        EXPECT_EQ(e.mSpawnY, 100);
        EXPECT_EQ(e.mColor, gPieceColors[1]);
    }

    // Nothing under the click: no Rand, no sound.
    mFlock.Click(10, 10);
    EXPECT_EQ(mApp.mSounds.size(), 1u);
}

TEST_F(Flock, TheFlockDrawsItsVornsThenTheLeavingOnes)
{
    // Three vorns give two draws, because the one in state 0 has no image. The empty row in
    // between must not stop the loop.
    mFlock.mRows = { { Vorn(DVORN_PERCHED, 100) }, {}, { Vorn(DVORN_RESTING, 200, 2), Vorn(DVORN_NONE, 300) } };
    RecordingImage dest(2000, 1000);
    Graphics g(&dest);
    mFlock.Draw(&g, -40);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFX, 60);
    EXPECT_FLOAT_EQ(dest.mCalls[1].mFX, 160);
    EXPECT_EQ(dest.mCalls[1].mSourceRect.mY, 2 * 36);
    ASSERT_EQ(mLeaving.Count("Draw"), 1);
    // The leaving set gets the same slide offset as the rows, so both move together when the
    // screen slides.
    EXPECT_FLOAT_EQ(mLeaving.mCalls.back().mX, -40);
}
