/*
 * Exercises Piece one update or one wall test at a time. PieceUpdate puts a piece into a known
 * state, ticks it and checks size, position, mood, tint and frame numbers; Bounce sets the left
 * and right limits of the field and calls the wall and off-screen tests directly. Both fixtures
 * point gCurrentGame at the test's own game, and the checks also rest on globals such as the track
 * angles, the particle effect and the statistics. Where random numbers matter, a ScriptedRandom
 * supplies fixed values and counts the draws. Two plain tests at the end cover the reset of the
 * globals and a piece stepped along a track.
 */
#include "PlayTestSupport.h"

#include "framework/app/KolviAppBase.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/Particles.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

// Runs Piece::Update against an update counter the test controls. Several animations step only on
// certain counter values, so a test picks the tick of a step by writing mUpdateCount before it
// calls Tick.
class PieceUpdate : public KolviTest::PlayTest {
protected:
    // A resting chain piece on track 0 whose points all have the angle.
    Piece Resting(float angle, int points = 100)
    {
        // The angle table is replaced by one with a single track, so only track index 0 is valid.
        // The number of points decides how far along the track an angle can be read.
        gTrackPointAngles.assign(1, std::vector<TrackPointAngle>(static_cast<size_t>(points), { angle, false }));
        Piece piece;
        piece.mState = PIECE_PLACED;
        piece.mTrackPos = 10;
        return piece;
    }
    void Tick(Piece& piece)
    {
        // The counter goes up before the update runs: after a test stores 4, the next update sees
        // 5.
        ++mGame->mUpdateCount;
        piece.Update();
    }
    void SetUp() override
    {
        PlayTest::SetUp();
        gCurrentGame = mGame.get();
        mGame->mUpdateCount = 0;
    }
};

} // namespace

TEST_F(PieceUpdate, DefaultsOfANewPiece)
{
    const Piece piece;
    // A 36 px piece at -100 ends at -64, and -100 is beyond the -86 limit of IsOffScreen, so a
    // piece that has not been placed is out of view.
    EXPECT_EQ(piece.mX, -100.0f);
    EXPECT_EQ(piece.mY, -100.0f);
    EXPECT_EQ(piece.mWidth, 36.0f);
    EXPECT_EQ(piece.mHeight, 36.0f);
    EXPECT_EQ(piece.mTargetWidth, 36.0f);
    EXPECT_EQ(piece.mTargetHeight, 36.0f);
    EXPECT_EQ(piece.mKindFrameDelay, 10u);
    EXPECT_EQ(piece.mStretch, -1);
    EXPECT_EQ(piece.mDirection, 1);
    EXPECT_EQ(piece.mPulse, 100);
    EXPECT_EQ(piece.mTint.mRed, 0);
    EXPECT_EQ(piece.mTint.mGreen, 0);
    EXPECT_EQ(piece.mTint.mBlue, 0);
    EXPECT_EQ(piece.mTint.mAlpha, 255);
    EXPECT_EQ(piece.mKind, KIND_PLAIN);
    EXPECT_EQ(piece.mState, PIECE_NONE);
    EXPECT_EQ(KIND_COLOR_BOMB, 27);
    EXPECT_EQ(PIECE_GONE, 6);
    EXPECT_STREQ(kPieceKindImageKeys[16], "monetka");
    // The table has null entries for some kinds, so code that looks up a key must allow for a null
    // pointer.
    EXPECT_EQ(kPieceKindImageKeys[11], nullptr);
}

TEST_F(PieceUpdate, GrowingWidthWithShrinkingHeightDoesNotShift)
{
    Piece piece;
    // The last argument asks for a shift along the track; with 0 no shift length is stored.
    piece.StartResize(1.2f, 0.8f, 1.0f, 0);
    // Direction 2 is a piece that gets wider and lower. In the other tests 1 is growth both ways
    // and 4 is shrinking both ways.
    EXPECT_EQ(piece.mResizeDir, 2);
    EXPECT_EQ(piece.mShiftLeft, 0.0f);
    // The width goes from 36 to 43.2 px while the height shrinks, and the stored length is
    // negative: the shift follows the width, not the height.
    piece.StartResize(1.2f, 0.8f, 1.0f, 1);
    EXPECT_LT(piece.mShiftLeft, 0.0f); // dropped by the next update without moving
    piece.mState = PIECE_PLACED;
    piece.mTrackPos = 20;
    Tick(piece);
    EXPECT_EQ(piece.mTrackPos, 20.0f);
    EXPECT_EQ(piece.mShiftLeft, 0.0f);
    EXPECT_EQ(piece.mShiftDir, 0);
}

TEST_F(PieceUpdate, ShrinkingShiftsTowardsTheStartOnePointPerTick)
{
    Piece piece = Resting(0);
    piece.StartResize(0.8f, 0.8f, 1.0f, 1);
    EXPECT_EQ(piece.mResizeDir, 4);
    EXPECT_EQ(piece.mShiftTotal, 2.0f); // 36 px = 9 points, 28.8 px = 7 points
    EXPECT_EQ(piece.mResizeStep, 1.0f);
    // The two points are spent one per tick, 10 to 9 to 8. The third tick finds nothing left and
    // the piece stays at 8.
    Tick(piece);
    EXPECT_EQ(piece.mTrackPos, 9.0f);
    Tick(piece);
    EXPECT_EQ(piece.mTrackPos, 8.0f);
    Tick(piece);
    EXPECT_EQ(piece.mTrackPos, 8.0f);
    EXPECT_EQ(piece.mShiftDir, 1); // the length ran out exactly, nothing to clear

    gGameMode = MODE_ARCADE;
    Piece grid;
    // The step is stored as handed in, 3.5 here and 1.0 above.
    grid.StartResize(0.8f, 0.8f, 3.5f, 0);
    EXPECT_EQ(grid.mResizeStep, 3.5f);
}

TEST_F(PieceUpdate, SizeAnimationEndsOnlyWhenResetting)
{
    Piece piece;
    piece.mState = PIECE_IN_GUN;
    // 34 px is 2 px short of the normal size, so a step of 1 arrives in two ticks.
    piece.mWidth = piece.mHeight = 34;
    // ResetSize aims at the normal 36 px and marks the animation as resetting, the case in which
    // arrival sets mResizeDir back to 0.
    piece.ResetSize(1.0f);
    EXPECT_EQ(piece.mResizeDir, 1);
    Tick(piece);
    EXPECT_FLOAT_EQ(piece.mAngle, 0.1f); // an unarmed gun piece turns while it grows
    Tick(piece);
    EXPECT_EQ(piece.mWidth, 36.0f);
    EXPECT_EQ(piece.mResizeDir, 0);
    EXPECT_FALSE(piece.mResetting);
    EXPECT_TRUE(piece.ResizeDone());

    piece.StartResize(0.5f, 0.5f, 1.0f, 0);
    // From 36 to 18 px takes 18 ticks at a step of 1. The two spare ticks show that the width
    // stops at its target.
    for (int i = 0; i < 20; ++i)
        Tick(piece);
    EXPECT_EQ(piece.mWidth, 18.0f);
    EXPECT_EQ(piece.mResizeDir, 4); // reached, but the direction stays
}

TEST_F(PieceUpdate, AFallingPieceIsGoneInTheUpdateThatStillMovesIt)
{
    Piece piece;
    piece.mState = PIECE_FALLING;
    // 601 is already below the 600 limit. The update first adds 0.2 to the falling speed, 2 + 0.2
    // = 2.2, and then moves the piece, 601 + 2.2 = 603.2, in the same call that marks it gone.
    piece.mY = 601;
    piece.mX = 50;
    piece.mVelX = 1;
    piece.mVelY = 2;
    Tick(piece);
    EXPECT_EQ(piece.mState, PIECE_GONE);
    EXPECT_FLOAT_EQ(piece.mVelY, 2.2f);
    EXPECT_FLOAT_EQ(piece.mY, 603.2f);
    EXPECT_EQ(piece.mX, 51.0f);
    Tick(piece);
    EXPECT_FLOAT_EQ(piece.mY, 603.2f); // gone pieces are not updated
}

TEST_F(PieceUpdate, ABonusExpiresAndTheRestingPieceBecomesPlain)
{
    Piece piece = Resting(0);
    piece.mKind = KIND_BONUS_SLOW;
    // The update that counts the life down to 0 leaves the kind alone; the next one finds 0 and
    // makes the piece plain. A bonus therefore lasts one update longer than its count.
    piece.mBonusLife = 1;
    Tick(piece);
    EXPECT_EQ(piece.mBonusLife, 0u);
    EXPECT_EQ(piece.mKind, KIND_BONUS_SLOW);
    Tick(piece);
    EXPECT_EQ(piece.mKind, KIND_PLAIN);
}

TEST_F(PieceUpdate, TheRingOfColourOnePulsesBetweenItsBounds)
{
    Piece piece;
    piece.mState = PIECE_FLYING;
    piece.mColor = 1;
    piece.mKind = KIND_BONUS_PAUSE;
    int high = 0;
    for (int i = 0; i < 70; ++i) {
        // The tint is computed from the pulse as it was before the update moved it, so the old
        // value must be saved ahead of Tick.
        const uint8_t before = piece.mPulse;
        Tick(piece);
        const uint32_t rgb = KolviAppBase::HSLToRGB(0, 240, before);
        ASSERT_EQ(piece.mTint.mRed, static_cast<int>((rgb >> 16) & 0xFF));
        ASSERT_EQ(piece.mTint.mGreen, static_cast<int>((rgb >> 8) & 0xFF));
        ASSERT_EQ(piece.mTint.mBlue, static_cast<int>(rgb & 0xFF));
        high = piece.mPulse;
    }
    // The pulse starts at 100 and gains 1 per update, so 70 updates bring it to the upper bound.
    EXPECT_EQ(high, 170);
    int low = 255;
    int top = 0;
    // A swing from 170 down to 80 and back takes about 180 updates, so 400 pass both bounds more
    // than once.
    for (int i = 0; i < 400; ++i) {
        Tick(piece);
        low = std::min<int>(low, piece.mPulse);
        top = std::max<int>(top, piece.mPulse);
    }
    EXPECT_EQ(low, 80);
    EXPECT_EQ(top, 170);
    EXPECT_EQ(piece.mTint.mAlpha, 255);
}

TEST_F(PieceUpdate, ColoursWithoutAPulseRowKeepTintAndPulse)
{
    // These values have no row of pulse data, and 200 is far past the end. The update has to leave
    // the defaults alone instead of indexing with them.
    for (uint32_t colour : { 8u, 9u, 200u }) {
        Piece piece;
        piece.mState = PIECE_FLYING;
        piece.mKind = colour == 8 ? KIND_BONUS_SLOW : KIND_ROCKET;
        piece.mColor = colour;
        Tick(piece);
        EXPECT_EQ(piece.mPulse, 100) << colour;
        EXPECT_EQ(piece.mTint.mRed, 0) << colour;
        EXPECT_EQ(piece.mTint.mAlpha, 255) << colour;
    }
}

// Colour, speed and mood select the rolling formula; mFrame is what it gives at position 12.3.
struct RollingCase {
    uint32_t mColour;
    float mSpeed;
    int mMood;
    int mFrame;
};

TEST_F(PieceUpdate, RollingFrames)
{
    const RollingCase cases[] = {
        { 0, 0.0f, 0, 18 }, // trunc(98.4) % 40
        { 8, 0.3f, 0, 9 }, // trunc(49.2) % 20
        { 8, 0.2f, 0, 18 }, // not fast enough for the crazy roll
        { 0, 0.0f, 2, 9 }, // trunc(49.2) % 40
    };
    for (const RollingCase& c : cases) {
        Piece piece = Resting(1.0f);
        // 12.3 * 8 = 98.4 and 12.3 * 4 = 49.2 are the products in the table. The fraction is cut
        // before the modulo: 98 % 40 = 18, 49 % 20 = 9 and 49 % 40 = 9.
        piece.mTrackPos = 12.3f;
        piece.mColor = c.mColour;
        piece.mSpeed = c.mSpeed;
        piece.mMood = c.mMood;
        Tick(piece);
        EXPECT_EQ(piece.mFrame, c.mFrame) << c.mColour << " " << c.mSpeed << " " << c.mMood;
    }
}

TEST_F(PieceUpdate, StandingStillOnAFlatPointFallsAsleepAtThe21stUpdate)
{
    Piece piece = Resting(0.2f);
    // Twenty idle updates only count. The next one switches to mood 4 and clears mIdleTicks, so a
    // later rest counts from the beginning.
    for (int i = 0; i < 20; ++i)
        Tick(piece);
    EXPECT_EQ(piece.mMood, 0);
    Tick(piece);
    EXPECT_EQ(piece.mMood, 4);
    EXPECT_EQ(piece.mIdleTicks, 0);
}

TEST_F(PieceUpdate, SteepPointsTurnThePieceAndTheBoundsAreNotSteep)
{
    for (float angle : { 1.0f, -1.0f, 2.7f }) {
        Piece piece = Resting(angle);
        piece.mSpeed = 0.5f;
        Tick(piece);
        EXPECT_EQ(piece.mMood, 1) << angle;
    }
    // The limits 0.485 and 2.755 themselves are not steep; 1.0 and 2.7 lie between them and turn
    // the piece, while 3.0 is past the upper one.
    for (float angle : { 0.485f, 2.755f, -2.755f, 3.0f }) {
        Piece piece = Resting(angle);
        piece.mSpeed = 0.5f;
        Tick(piece);
        EXPECT_EQ(piece.mMood, 0) << angle;
    }
    // Off the point list nothing of the face runs.
    Piece beyond = Resting(1.0f, 5);
    // Position 10 is past the five points, so there is no angle to read and the mood stays 0,
    // although an angle of 1.0 would turn the piece.
    Tick(beyond);
    EXPECT_EQ(beyond.mMood, 0);
}

TEST_F(PieceUpdate, FallingAsleepDrawsTheSleepingFrame)
{
    KolviTest::PlayLayout& layout = mShared;
    layout.Add("vorn0_in_s", 3);
    layout.Add("vorn0_s", 5);
    Piece piece = Resting(0);
    piece.mMood = 4;
    // Mood frames step when the counter is a multiple of 5. Starting from 4 makes the next update
    // number 5, and the four after it end at 9 without another step.
    mGame->mUpdateCount = 4;
    Tick(piece); // tick 5: frame 1
    EXPECT_EQ(piece.mMoodFrame, 1);
    for (int i = 0; i < 4; ++i)
        Tick(piece);
    // The script starts just before tick 10 so that its one value goes to the choice of the
    // sleeping frame.
    ScriptedRandom script { 13 };
    Tick(piece); // tick 10: frame 2 = rows - 1
    EXPECT_EQ(piece.mMood, 5);
    EXPECT_EQ(piece.mMoodFrame, 3); // 13 % 5
    EXPECT_EQ(script.Drawn(), 1);
}

TEST_F(PieceUpdate, TurningRunsToTheLastRowOfTheTurningImage)
{
    mShared.Add("vorn2_in_a", 4);
    Piece piece = Resting(1.0f);
    // The digit in the image key is the colour, so the colour has to match the image added above.
    piece.mColor = 2;
    piece.mSpeed = 0.1f;
    Tick(piece);
    ASSERT_EQ(piece.mMood, 1);
    // Setting the counter back to 4 makes the 15 ticks run from 5 to 19. They hold the steps at 5,
    // 10 and 15, which bring the frame to 3, the last of four rows, where mood 1 becomes 2.
    mGame->mUpdateCount = 4;
    for (int i = 0; i < 15; ++i)
        Tick(piece);
    EXPECT_EQ(piece.mFlyFrame, 3);
    EXPECT_EQ(piece.mMood, 2);
}

TEST_F(PieceUpdate, MarkedStretchFollowsThePosition)
{
    // Position 10 lies in the second stretch, 8 to 20, which gives index 1; 21 lies in neither and
    // gives -1.
    gMarkedStretches = { { { 0, 5 }, { 8, 20 } } };
    Piece piece = Resting(0);
    piece.mSpeed = 0.5f;
    Tick(piece);
    EXPECT_EQ(piece.mStretch, 1);
    piece.mTrackPos = 21;
    Tick(piece);
    EXPECT_EQ(piece.mStretch, -1);
}

TEST_F(PieceUpdate, KindFrameWrapsAtTheImageRows)
{
    mShared.Add("vorn_slow_tr", 2);
    Piece piece;
    piece.mState = PIECE_FLYING;
    piece.mKind = KIND_BONUS_SLOW;
    // With the default delay of 10 the frame steps at counter values 10 and 20, hence the stored 9
    // and 19. Two rows take it from 0 to 1 and back to 0.
    mGame->mUpdateCount = 9;
    Tick(piece);
    EXPECT_EQ(piece.mKindFrame, 1);
    mGame->mUpdateCount = 19;
    Tick(piece);
    EXPECT_EQ(piece.mKindFrame, 0);
    piece.mKindFrameDelay = 0; // steps every tick instead of dividing by zero
    Tick(piece);
    EXPECT_EQ(piece.mKindFrame, 1);
}

namespace {

// Calls the wall tests without an update in between, so a test can work out each contact from the
// limits 75 and 674.
class Bounce : public KolviTest::PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        gCurrentGame = mGame.get();
        gPlayLeft = 75;
        gPlayRight = 674;
    }
};

} // namespace

TEST_F(Bounce, LeftWallTakesTwoTicks)
{
    Piece shot;
    shot.mState = PIECE_FLYING;
    shot.mX = 70;
    shot.mVelX = -4;
    shot.mAngle = 0.3f;
    shot.mColor = 2;
    int burstDraws = 0;
    {
        // A trial burst on a script of zeros measures how many numbers a burst draws, so the test
        // does not depend on the particle preset. The block ends this script before the real one
        // starts, and the emitter is removed so that the later count sees only the bounce's own.
        ScriptedRandom zeros;
        zeros.Add(0, 200);
        BurstAtPiece(0, 0, 2);
        burstDraws = zeros.Drawn();
        gParticleEffect.mEmitters.clear();
    }
    ScriptedRandom script;
    script.Add(0, burstDraws); // the burst draws first, then the sound
    // The number after the burst's draws picks the sound, and 4 gives SOUND_STOLB_1. Left() at 0
    // then proves that the bounce used up the whole script.
    script.Add(4);
    EXPECT_TRUE(shot.BounceLeft());
    EXPECT_EQ(script.Left(), 0);
    EXPECT_EQ(shot.mVelX, -1.0f);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_STOLB_1 }));
    EXPECT_EQ(gParticleEffect.mEmitters.size(), 1u);
    // No update runs here, so the test applies the slowed speed itself: 70 - 1 = 69. The second
    // call still finds the shot at the wall, turns -1 into 4 and mirrors the angle.
    shot.mX += shot.mVelX;
    EXPECT_FALSE(shot.BounceLeft());
    EXPECT_EQ(shot.mVelX, 4.0f);
    EXPECT_FLOAT_EQ(shot.mAngle, -0.3f);
    EXPECT_FALSE(shot.mBounced);
}

TEST_F(Bounce, RightWallTest)
{
    Piece shot;
    shot.mState = PIECE_FALLING;
    shot.mX = 685;
    shot.mVelX = 4;
    EXPECT_FALSE(shot.BounceRight()); // 685 + 4 + 20 = 709 = 674 + 35
    // One pixel more gives 710, past 709. Only a sum above the limit is a contact; equality is
    // not.
    shot.mX = 686;
    EXPECT_TRUE(shot.BounceRight());
    EXPECT_EQ(shot.mVelX, -1.0f);
    EXPECT_TRUE(mApp.mSounds.empty()); // only a flying piece sounds, and it draws no Rand
}

TEST_F(Bounce, TheAimGhostNeitherBurstsNorSounds)
{
    Piece ghost;
    ghost.mKind = KIND_AIM_GHOST;
    // An ordinary flying piece would burst and sound here, so the silence comes from the kind
    // alone.
    ghost.mState = PIECE_FLYING;
    ghost.mX = 70;
    ghost.mVelX = -4;
    ScriptedRandom script;
    EXPECT_TRUE(ghost.BounceLeft());
    EXPECT_TRUE(gParticleEffect.mEmitters.empty());
    EXPECT_TRUE(mApp.mSounds.empty());
    EXPECT_EQ(script.Drawn(), 0);
}

TEST_F(Bounce, ARocketCountBurstsWhite)
{
    Piece rocket;
    rocket.mKind = KIND_ROCKET;
    // 12 yields no colour of its own for the burst, which falls back to full white.
    rocket.mColor = 12;
    rocket.mX = 70;
    rocket.mVelX = -4;
    EXPECT_TRUE(rocket.BounceLeft());
    // ASSERT, because the next line reads element 0, which an empty list does not have.
    ASSERT_FALSE(gParticleEffect.mEmitters.empty());
    const Color& colour = gParticleEffect.mEmitters[0].mColor;
    EXPECT_EQ(colour.mRed, 255);
    EXPECT_EQ(colour.mGreen, 255);
    EXPECT_EQ(colour.mBlue, 255);
}

struct OffScreenCase {
    float mX;
    float mY;
    bool mOff;
};

TEST_F(Bounce, OffScreenBounds)
{
    // Each limit is tried on both sides: 800 across, 600 down and -86 in both directions still
    // count as on screen, one pixel further does not.
    const OffScreenCase cases[] = {
        { 801, 0, true },
        { -87, 0, true },
        { 0, 601, true },
        { 0, -87, true },
        { 800, 0, false },
        { -86, 0, false },
        { 0, 600, false },
        { 0, -86, false },
    };
    for (const OffScreenCase& c : cases) {
        Piece piece;
        piece.mX = c.mX;
        piece.mY = c.mY;
        // A falling piece leaves without a sound and without counting as a lost shot, so the
        // bounds can be tried freely. The flying shot below does both.
        piece.mState = PIECE_FALLING;
        EXPECT_EQ(piece.IsOffScreen(), c.mOff) << c.mX << " " << c.mY;
    }
    EXPECT_EQ(gStatLostShots, 0);
    EXPECT_TRUE(mApp.mSounds.empty());
    Piece shot;
    shot.mState = PIECE_FLYING;
    shot.mY = 601;
    EXPECT_TRUE(shot.IsOffScreen());
    EXPECT_EQ(gStatLostShots, 1);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_OUT_SCREEN }));
}

TEST_F(Bounce, TheSoundVariantIsDrawnWithoutASoundBackEnd)
{
    mGame->mApp = nullptr;
    Piece shot;
    shot.mState = PIECE_FLYING;
    shot.mKind = KIND_AIM_GHOST; // no burst: the only draw is the variant
    shot.mX = 70;
    shot.mVelX = -4;
    ScriptedRandom script;
    EXPECT_TRUE(shot.BounceLeft());
    EXPECT_EQ(script.Drawn(), 0);
    shot = Piece();
    shot.mState = PIECE_FLYING;
    shot.mX = 700;
    shot.mVelX = 4;
    gParticleEffect.mEmitters.clear();
    ScriptedRandom more;
    more.Add(0, 400);
    EXPECT_TRUE(shot.BounceRight());
    const int withSound = more.Drawn();
    shot = Piece();
    shot.mState = PIECE_FALLING;
    shot.mX = 700;
    shot.mVelX = 4;
    // The falling piece makes the same burst in the same place but asks for no sound. The one
    // extra draw of the flying piece is therefore the sound variant, taken even though no
    // application is there to play it.
    ScriptedRandom less;
    less.Add(0, 400);
    EXPECT_TRUE(shot.BounceRight());
    EXPECT_EQ(withSound, less.Drawn() + 1);
    // The checks above are EXPECTs, which do not leave the test, so the application is put back
    // even after a failure.
    mGame->mApp = &mApp;
}

TEST(PlayGlobals, ResetPutsTheColourHistoryBack)
{
    gColorHistory[1] = 2;
    gColorHistoryPos = 1;
    gPlayBounds[2] = 7;
    gStatShots = 4;
    ResetGameGlobals();
    EXPECT_EQ(gColorHistory[1], 0);
    EXPECT_EQ(gColorHistoryPos, -1);
    EXPECT_EQ(gPlayBounds[2], 0);
    EXPECT_EQ(gStatShots, 0);
    // gPlayLeft and gPlayRight are names for the first two elements of gPlayBounds, so clearing
    // the array clears them as well.
    EXPECT_EQ(&gPlayLeft, &gPlayBounds[0]);
    EXPECT_EQ(&gPlayRight, &gPlayBounds[1]);
}

TEST(PieceOnTrack, APieceMovesWithTheTrackOperations)
{
    // Fails at compile time if Piece stops meeting the TrackMover concept.
    static_assert(TrackMover<Piece>);
    TrackData track;
    track.mPoints.resize(10);
    for (size_t i = 0; i < track.mPoints.size(); ++i) {
        track.mPoints[i].mX = static_cast<float>(4 * i);
        track.mPoints[i].mY = 50;
    }
    Piece piece;
    piece.mTrackPos = 2;
    piece.mSpeed = 0.5f;
    EXPECT_TRUE(track.StepPiece(piece));
    // Speed is measured in track points per step: 2 + 0.5.
    EXPECT_EQ(piece.mTrackPos, 2.5f);
    // The points are 4 px apart, so position 2.5 is at x = 10. Half of the 36 px size comes off
    // each coordinate, because mX and mY are the piece's corner and not its centre.
    EXPECT_EQ(piece.mX, 10.0f - 18.0f);
    EXPECT_EQ(piece.mY, 50.0f - 18.0f);
}
