/*
 * Checks the gun through the calls a player's input makes: a move aims or highlights, a press
 * fires, swaps, grabs the grip or starts a slide, and updates finish what the press began. Tests
 * start a game with Playing(), move the pointer, press, and read back the gun, its pieces and the
 * game's shots. Piece 0 is the loaded one and the rest form the rack, so many expectations are
 * about what passes between a slot and the barrel. Order matters: what a press does depends on the
 * state left by the last move, which is why many presses here pass 0, 0.
 */
#include "PlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

// UpdateGun raises the game's update count and calls the gun's Update alone, so no whole-game
// update runs between a press and the checks.
class GunTest : public KolviTest::PlayTest {
protected:
    void Move(int x, int y) { mGame->MouseMove(x, y); }
    void UpdateGun(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            ++mGame->mUpdateCount;
            mGame->mGun.Update();
        }
    }
    // Fires with the left button; the new slot piece draws angle then colour.
    void Click(int angleDraw = 7, int colourDraw = 2)
    {
        // The script has to live until MouseDown returns, since the refill draws from it during
        // the press.
        ScriptedRandom script { angleDraw, colourDraw };
        mGame->MouseDown(0, 0, 1);
    }
};

} // namespace

TEST_F(GunTest, SetUpOfBoundsRackAndCarriage)
{
    Gun& gun = Playing(5).mGun;
    // Whole-number division: 0 + 25 + 50 = 75 on the left and 699 - 25 = 674 on the right.
    EXPECT_EQ(gPlayLeft, 0 + 101 / 4 + 101 / 2);
    EXPECT_EQ(gPlayRight, 699 - 101 / 4);
    EXPECT_EQ(gPlayBounds[2], 0);
    EXPECT_EQ(gPlayBounds[3], 0);
    EXPECT_EQ(gun.mPieceCount, 5u);
    EXPECT_EQ(gun.mSelectedSlot, 2u);
    ASSERT_EQ(gun.mPieces.size(), 5u);
    const float xs[] = { 300, 358, 416, 474 };
    // Slots start at index 1 and lie 58 apart; index 0 is the piece in the barrel, which the aim
    // places.
    for (int j = 1; j < 5; ++j) {
        EXPECT_EQ(gun.mPieces[j].mX, xs[j - 1]);
        EXPECT_EQ(gun.mPieces[j].mY, 565.0f);
    }
    // The carriage rests 5 left of its slot, here 358 - 5 = 353. The same offset gives 411 for
    // slot 3 and 469 for slot 4 in the tests below.
    EXPECT_EQ(gun.mX, 353);
    EXPECT_EQ(gun.mGripX, 354);
    EXPECT_EQ(gun.mGripY, 550);
    EXPECT_EQ(gun.mFramePeriod, 1u); // no "gun0": period 1
    for (const Piece& piece : gun.mPieces) {
        EXPECT_EQ(piece.mWidth, 0.0f);
        EXPECT_EQ(piece.mResizeDir, 1);
        EXPECT_EQ(piece.mState, PIECE_IN_GUN);
        EXPECT_EQ(piece.mColor, 1u);
    }
    EXPECT_TRUE(gun.mPieces[0].mArmed);
    EXPECT_FALSE(gun.mPieces[1].mArmed);
    UpdateGun();
    EXPECT_EQ(gun.mPieces[0].mWidth, 1.0f);
}

TEST_F(GunTest, PieceCountIsCutAndNeverBelowOne)
{
    EXPECT_EQ(Playing(20).mGun.mPieceCount, 9u); // 599 / 58 - 1
    EXPECT_EQ(Playing(0).mGun.mPieceCount, 1u);
    EXPECT_EQ(Playing(-3).mGun.mPieceCount, 1u);
    mGame->mPoleRight = LayoutRect { 120, 101, 0, 600 }; // no room for a slot: 0 - 1 pieces
    ScriptedRandom script { 1, 0 };
    mGame->mGun.Init(5);
    EXPECT_EQ(mGame->mGun.mPieceCount, 1u);
}

TEST_F(GunTest, FramePeriodFromTheSharedLayout)
{
    // Added before Playing(), because the gun takes its period while it is set up.
    mShared.Add("gun0", 6, 3);
    EXPECT_EQ(Playing().mGun.mFramePeriod, 3u);
}

// The pivot is at 374, 560. A pointer at 274, 460 is 100 left of it and 100 above, which gives 45
// degrees (0.7854, positive to the left), a barrel offset of 45 x 0.7071 = 31.82 on both axes and
// a velocity of 8 x 0.7071 = 5.657 on both.
TEST_F(GunTest, AimingAboveThePivotOnly)
{
    Gun& gun = Playing().mGun;
    Move(274, 560);
    EXPECT_EQ(gun.mPieces[0].mVelX, 0.0f);
    Move(274, 460);
    EXPECT_NEAR(gun.mAngle, 0.7854f, 1e-4);
    EXPECT_NEAR(gun.mPieces[0].mX, 351.0f - 45.0f * 0.70710678f, 1e-3);
    EXPECT_NEAR(gun.mPieces[0].mY, 537.0f - 45.0f * 0.70710678f, 1e-3);
    EXPECT_NEAR(gun.mPieces[0].mVelX, -5.657f, 1e-3);
    EXPECT_NEAR(gun.mPieces[0].mVelY, -5.657f, 1e-3);
    EXPECT_EQ(gun.mPieces[0].mAngle, gun.mAngle);
    // Too far to the side: the previous aim stays.
    Move(-200, 559);
    EXPECT_NEAR(gun.mAngle, 0.7854f, 1e-4);
    EXPECT_NEAR(gun.mPieces[0].mVelX, -5.657f, 1e-3);
    // One pixel above the pivot is enough when the pointer is straight over it: the full speed of
    // 8 goes upward.
    Move(374, 559);
    EXPECT_EQ(gun.mAngle, 0.0f);
    EXPECT_EQ(gun.mPieces[0].mVelX, 0.0f);
    EXPECT_EQ(gun.mPieces[0].mVelY, -8.0f);
}

// Slot 3 is at 416, so 420 hits it. A target of 0 means no highlight, as index 0 is the loaded
// piece and no destination. Leaving the rack sideways clears the highlight, and so does rising to
// 560, the height of the pivot.
TEST_F(GunTest, HoverBelowThePivotLine)
{
    Gun& gun = Playing().mGun;
    Move(420, 570);
    EXPECT_EQ(gun.mTargetSlot, 3u);
    Move(360, 570); // the selected slot keeps the previous highlight
    EXPECT_EQ(gun.mTargetSlot, 3u);
    Move(200, 570);
    EXPECT_EQ(gun.mTargetSlot, 0u);
    Move(420, 570);
    Move(420, 560);
    EXPECT_EQ(gun.mTargetSlot, 0u);
}

TEST_F(GunTest, NothingAimsBeforeThePlayBegins)
{
    CGame& game = Playing();
    game.mIntroTimer.mRemaining = 251; // 249 ticks run
    Move(274, 460);
    EXPECT_EQ(game.mGun.mAngle, 0.0f);
}

// Aiming depends on the input flag of the game that owns the gun. Whether gCurrentGame names
// another game, or none, must make no difference.
TEST_F(GunTest, MovesAndDragsAimWhileTheGunsOwnGameIsPlaying)
{
    // Another game screen, which may be the one the play globals name.
    CGame other(&mApp, 0, "game_st");
    other.mIntroTimer.mDuration = 500;
    other.mIntroTimer.mRemaining = 0;
    struct Case {
        const char* mName;
        bool mOwnInput;
        bool mOtherNamed; // else no game is named
        bool mOtherInput;
    };
    const Case cases[] = {
        { "playing, no game named", true, false, false },
        { "playing, another game named that is not", true, true, false },
        { "not playing, another game named that is", false, true, true },
        { "playing, another game named that is too", true, true, true },
    };
    for (const Case& c : cases) {
        for (const bool drag : { false, true }) {
            SCOPED_TRACE(std::string(c.mName) + (drag ? ", a drag" : ", a move"));
            // A new play in each round puts the angle back to 0, so an aim left by an earlier
            // round cannot satisfy a later one.
            CGame& game = Playing();
            game.mInputOn = c.mOwnInput;
            other.mInputOn = c.mOtherInput;
            gCurrentGame = c.mOtherNamed ? &other : nullptr;
            if (drag)
                game.MouseDrag(274, 460);
            else
                game.MouseMove(274, 460);
            EXPECT_NEAR(game.mGun.mAngle, c.mOwnInput ? 0.7854f : 0.0f, 1e-4);
        }
    }
}

TEST_F(GunTest, APlainShotFliesAndTheGunIsRefilled)
{
    CGame& game = Playing();
    Gun& gun = game.mGun;
    Move(374, 300);
    gun.mPieces[2].mColor = 3;
    // Full size is set by hand because a new piece starts at width 0. The shot's targets follow
    // from it: 36 x 0.5 = 18 wide and 36 x 1.6 = 57.6 high.
    gun.mPieces[0].mWidth = gun.mPieces[0].mHeight = 36;
    const Piece before = gun.mPieces[0];
    Click(7, 2);
    ASSERT_EQ(game.mShots.size(), 1u);
    const Piece& shot = game.mShots[0];
    EXPECT_EQ(shot.mState, PIECE_FLYING);
    EXPECT_EQ(shot.mTargetWidth, 18.0f);
    EXPECT_FLOAT_EQ(shot.mTargetHeight, 57.6f);
    EXPECT_EQ(shot.mVelY, -8.0f);
    // The slot's piece moves into the barrel: it brings its colour, takes over the old piece's
    // position and armed flag, and grows again from 0. The drawn piece then fills the slot.
    const Piece& loaded = gun.mPieces[0];
    EXPECT_EQ(loaded.mColor, 3u);
    EXPECT_EQ(loaded.mX, before.mX);
    EXPECT_EQ(loaded.mY, before.mY);
    EXPECT_EQ(loaded.mWidth, 0.0f);
    EXPECT_TRUE(loaded.mArmed);
    EXPECT_EQ(loaded.mState, PIECE_IN_GUN);
    const Piece& slot = gun.mPieces[2];
    EXPECT_EQ(slot.mAngle, 7.0f);
    EXPECT_EQ(slot.mColor, 2u);
    EXPECT_EQ(slot.mKind, KIND_PLAIN);
    EXPECT_EQ(slot.mWidth, 0.0f);
    EXPECT_EQ(slot.mX, 358.0f);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_SHOT }));
    EXPECT_EQ(gun.mCooldown.mRemaining, 130);
    EXPECT_EQ(gStatShots, 1);
}

TEST_F(GunTest, TripleRocketLeavesAsThreeRockets)
{
    CGame& game = Playing();
    Move(374, 300);
    game.mGun.mPieces[0].mKind = KIND_TRIPLE_ROCKET;
    game.mGun.mPieces[0].mColor = 5;
    Click();
    ASSERT_EQ(game.mShots.size(), 3u);
    // The middle rocket comes first, then the left and the right one. The loaded colour 5 is
    // dropped for 0.
    const float vx[] = { 0.0f, -4.0f, 4.0f };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game.mShots[i].mVelX, vx[i]) << i;
        EXPECT_EQ(game.mShots[i].mKind, KIND_ROCKET);
        EXPECT_EQ(game.mShots[i].mDirection, 3);
        EXPECT_EQ(game.mShots[i].mColor, 0u);
    }
}

TEST_F(GunTest, DrunkBombAndNinja)
{
    CGame& game = Playing();
    Move(374, 300);
    game.mGun.mPieces[0].mKind = KIND_DRUNK_BOMB;
    Click();
    ASSERT_EQ(game.mShots.size(), 1u);
    // Half the usual speed of 8.
    EXPECT_EQ(game.mShots[0].mVelY, -4.0f);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_SHOT, SOUND_DBOMB }));

    // Cleared by hand, or the second press would fire nothing.
    game.mGun.mCooldown.mRemaining = 0;
    game.mGun.mPieces[0].mKind = KIND_NINJA;
    Move(374, 250);
    Click();
    // The split height is the pointer's y at the last aim, not the y of the press, which is 0.
    EXPECT_EQ(gNinjaSplitY, 250);
    EXPECT_EQ(game.mShots[1].mVelY, -8.0f);
}

// Six frames at one tick each take 6 updates. After 5 the gun still refuses; the sixth brings the
// frame back to 0 and releases it, long before the 130 ticks a shot puts on the cooldown have
// passed.
TEST_F(GunTest, CooldownEndsWithTheFireAnimation)
{
    mShared.Add("gun0", 6, 1);
    CGame& game = Playing();
    Move(374, 300);
    Click();
    UpdateGun(5);
    Click();
    EXPECT_EQ(game.mShots.size(), 1u);
    UpdateGun();
    EXPECT_EQ(game.mGun.mFireFrame, 0);
    Click();
    EXPECT_EQ(game.mShots.size(), 2u);
}

TEST_F(GunTest, NoShotWhileFrozenVeiledOrSliding)
{
    CGame& game = Playing();
    Move(374, 300);
    // Each round sets one obstacle and resets the other two, so each must block the shot by
    // itself.
    for (int which = 0; which < 3; ++which) {
        game.mFrozen = which == 0;
        game.mOverlayAlpha = which == 1 ? 120 : 0;
        game.mSlideX = which == 2 ? 20 : 0;
        mGame->MouseDown(0, 0, 1);
    }
    EXPECT_TRUE(game.mShots.empty());
    // The statistic counts presses, including those that were refused.
    EXPECT_EQ(gStatShots, 3);
}

TEST_F(GunTest, GripDragSnapsAndReleaseSelectsOnTheNextUpdate)
{
    Gun& gun = Playing().mGun;
    Move(360, 560);
    mGame->MouseDown(360, 560, 1);
    EXPECT_EQ(gun.mDragMode, 2);
    // The distance from the carriage to the pointer, 360 - 353 = 7, is kept during the drag, so a
    // pointer at 400 puts the carriage at 393.
    EXPECT_EQ(gun.mDragOffset, 7);
    mGame->MouseDrag(400, 560);
    UpdateGun();
    EXPECT_EQ(gun.mX, 393);
    EXPECT_EQ(gun.mGripX, 394);
    mGame->MouseDrag(700, 560);
    UpdateGun();
    // Held at the last slot, 474 - 5, however far the pointer goes.
    EXPECT_EQ(gun.mX, 469);
    mGame->MouseUp(700, 560, 1);
    EXPECT_EQ(gun.mDragMode, 2);
    UpdateGun();
    EXPECT_EQ(gun.mDragMode, 0);
    EXPECT_EQ(gun.mSelectedSlot, 4u);
    EXPECT_EQ(gun.mX, 469);
}

TEST_F(GunTest, AClickOnAHighlightedTileSlidesThere)
{
    Gun& gun = Playing().mGun;
    Move(420, 570);
    mGame->MouseDown(420, 570, 1);
    EXPECT_EQ(gun.mDragMode, 3);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_GUN_MOVE }));
    // The carriage slides 8 per update: 353 + 64 = 417 is already past the goal of 411. The ninth
    // update notices this, sets the exact position and ends the slide.
    UpdateGun(8);
    EXPECT_EQ(gun.mX, 417);
    EXPECT_EQ(gun.mDragMode, 3);
    UpdateGun();
    EXPECT_EQ(gun.mDragMode, 0);
    EXPECT_EQ(gun.mSelectedSlot, 3u);
    EXPECT_EQ(gun.mTargetSlot, 0u);
    EXPECT_EQ(gun.mX, 411);
}

// Kind and colour travel with the piece, while position, angle, velocity and the armed flag belong
// to the place. A second swap therefore restores the first state.
TEST_F(GunTest, SwapsCarryKinds)
{
    Gun& gun = Playing().mGun;
    Move(374, 300);
    gun.mPieces[0].mKind = KIND_BOMB;
    gun.mPieces[2].mColor = 6;
    const float slotAngle = gun.mPieces[2].mAngle = 2.5f;
    mGame->MouseDown(0, 0, -1);
    EXPECT_EQ(gun.mPieces[0].mColor, 6u);
    EXPECT_TRUE(gun.mPieces[0].mArmed);
    EXPECT_EQ(gun.mPieces[0].mVelY, -8.0f);
    EXPECT_EQ(gun.mPieces[2].mKind, KIND_BOMB);
    EXPECT_FALSE(gun.mPieces[2].mArmed);
    EXPECT_EQ(gun.mPieces[2].mAngle, slotAngle);
    EXPECT_EQ(gun.mPieces[2].mX, 358.0f);
    mGame->MouseDown(0, 0, -1);
    EXPECT_EQ(gun.mPieces[0].mKind, KIND_BOMB);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_SWAP, SOUND_SWAP }));
}

TEST_F(GunTest, CursorFollowsTheLoadedPiece)
{
    Gun& gun = Playing().mGun;
    const std::pair<int, int> kinds[] = { { KIND_BOMB, 8 }, { KIND_NINJA, 9 }, { KIND_RAINBOW, 10 }, { KIND_ROCKET, 11 },
        { KIND_ROCKET_BOMB, 12 }, { KIND_TRIPLE_ROCKET, 13 }, { KIND_DRUNK_BOMB, 13 }, { KIND_COLOR_BOMB, 13 } };
    // The colour stays 4 throughout, so the loop also shows that a special kind takes precedence
    // over the colour.
    gun.mPieces[0].mColor = 4;
    UpdateGun();
    EXPECT_EQ(gCursorKind, 4);
    for (const auto& [kind, cursor] : kinds) {
        gun.mPieces[0].mKind = kind;
        UpdateGun();
        EXPECT_EQ(gCursorKind, cursor) << kind;
    }
}

TEST_F(GunTest, AOnePieceGun)
{
    Gun& gun = Playing(1).mGun;
    EXPECT_EQ(gun.mPieceCount, 1u);
    EXPECT_EQ(gun.mSelectedSlot, 0u);
    EXPECT_EQ(gun.mX, 353);
    Move(374, 300);
    const Piece before = gun.mPieces[0];
    mGame->MouseDown(0, 0, -1); // a swap changes nothing
    EXPECT_EQ(gun.mPieces[0].mColor, before.mColor);
    EXPECT_TRUE(gun.mPieces[0].mArmed);
    gun.mPieces[0].mKind = KIND_BOMB;
    // With no slot to take from, the drawn piece goes straight into the barrel.
    Click(7, 3);
    ASSERT_EQ(mGame->mShots.size(), 1u);
    EXPECT_EQ(mGame->mShots[0].mKind, KIND_BOMB);
    EXPECT_EQ(gun.mPieces[0].mKind, KIND_PLAIN);
    EXPECT_EQ(gun.mPieces[0].mColor, 3u);
    EXPECT_EQ(gun.mPieces[0].mState, PIECE_IN_GUN);
    EXPECT_TRUE(gun.mPieces[0].mArmed);
    // The grip starts no drag: there is no slot to move to.
    gun.mCooldown.mRemaining = 0;
    Move(360, 560);
    Click(1, 1);
    EXPECT_EQ(gun.mDragMode, 0);
    EXPECT_EQ(mGame->mShots.size(), 2u);
}
