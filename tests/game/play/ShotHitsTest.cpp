/*
 * Checks what happens when a flying shot meets a chain: insertion, matching and popping, bombs,
 * rockets and the aiming ghost. A test lays out a chain with Segment(), from the tail at index 0
 * to the head at the last index, each piece given as track position and colour. It then places a
 * shot by a piece with Shot(), calls HitChains() and looks at the links, states, score and sounds.
 * Popped pieces stay in the list as PIECE_GONE until the tick's sweep, so indices remain usable
 * after a pop.
 */
#include "ChainTestSupport.h"

#include "game/play/GeometryHelpers.h"

#include <cmath>

using namespace Kolvi;

namespace {

class ShotHits : public KolviTest::ChainTest {
protected:
    // A flying shot of the kind and colour at the piece's position plus (dx, dy).
    Piece& Shot(CGame& game, const Piece& near, float dx, float dy, int32_t kind = KIND_PLAIN, uint32_t colour = 1)
    {
        Piece shot;
        shot.mX = near.mX + dx;
        shot.mY = near.mY + dy;
        shot.mKind = kind;
        shot.mColor = colour;
        shot.mState = PIECE_FLYING;
        // Speed and angle are not zero, so a bounce shows as a change of sign.
        shot.mVelX = 3;
        shot.mVelY = -5;
        shot.mAngle = 0.5f;
        game.mShots.push_back(shot);
        // This refers to the copy stored in mShots, so a test can move the shot through it between
        // two hits.
        return game.mShots.back();
    }
};

} // namespace

TEST_F(ShotHits, CheckMatchCountsTheRunAndPopsFromThree)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 1 }, { 37, 1 }, { 46, 3 } });
    // The result leaves out the piece asked about: a run of two gives 1, and a run of three gives
    // 2 and pops.
    EXPECT_EQ(game.CheckMatch(chain, At(chain, 2)), 1);
    EXPECT_EQ(At(chain, 2)->mState, PIECE_PLACED);
    // Recolouring the head makes three in a row, and the next call starts from the middle one, so
    // it has to look both ways.
    At(chain, 4)->mColor = 1;
    EXPECT_EQ(game.CheckMatch(chain, At(chain, 3)), 2);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ(At(chain, i)->mState, PIECE_GONE) << i;
    // The run reached the head: the piece behind it leads now.
    EXPECT_EQ(chain.mHead, At(chain, 1));
    EXPECT_FALSE(chain.mHead->mHasFront);
    EXPECT_EQ(LinkedColours(chain), (std::vector<uint32_t> { 8, 2 }));
    EXPECT_EQ(game.mRemoveChains, std::vector<Chain*> { &chain });
    // Asking about a piece that is already gone finds nothing and does not pop again.
    EXPECT_EQ(game.CheckMatch(chain, At(chain, 3)), 0);
}

TEST_F(ShotHits, TheTailIsNeverPartOfARun)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 8 }, { 28, 8 }, { 37, 1 } });
    // Three pieces of colour 8 would pop if the tail counted; an answer of 1 means only index 1
    // was matched.
    EXPECT_EQ(game.CheckMatch(chain, At(chain, 2)), 1);
}

TEST_F(ShotHits, APopInTheMiddleClosesTheLinksOverTheGap)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 1 }, { 37, 1 }, { 46, 1 }, { 55, 3 } });
    // Both flags sit on the pieces that survive beside the gap. They describe a neighbour that is
    // about to vanish, so the pop has to clear them.
    At(chain, 1)->mPushed = true;
    At(chain, 5)->mMatchedBack = true;
    game.PopRun(chain, At(chain, 2), At(chain, 4));
    EXPECT_EQ(LinkedColours(chain), (std::vector<uint32_t> { 8, 2, 3 }));
    EXPECT_FALSE(At(chain, 1)->mPushed);
    EXPECT_FALSE(At(chain, 5)->mMatchedBack);
    // The popped run is cut loose at both outer ends, so walking the links cannot stray into it.
    EXPECT_FALSE(At(chain, 2)->mHasBack);
    EXPECT_FALSE(At(chain, 4)->mHasFront);
    // The tick's sweep erases them after the chains moved.
    game.mStopTimer = { 600, 600 };
    game.Update();
    EXPECT_EQ(chain.mPieceList.size(), 3u);
    EXPECT_TRUE(game.mRemoveChains.empty());
}

TEST_F(ShotHits, AShotGoesAheadWhenNearerTheProbeAheadOrTiedElseBehind)
{
    struct Case {
        float dx;
        bool ahead;
    };
    const Case cases[] = { { 8, true }, { 0, true }, { -8, false } };
    for (const Case& c : cases) {
        CGame& game = Game();
        Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 3 }, { 37, 0 } });
        game.mShots.clear();
        Shot(game, *At(chain, 2), c.dx, 0);
        ASSERT_TRUE(game.HitChains(chain, 0));
        EXPECT_TRUE(game.mShots.empty());
        ASSERT_EQ(chain.mPieceList.size(), 5u);
        // Going ahead puts the new piece at index 3. Going behind takes index 2 and moves the
        // piece that was hit up to 3.
        const PiecePos made = At(chain, c.ahead ? 3 : 2);
        EXPECT_EQ(made->mState, PIECE_INSERTING);
        // Ahead means four track points further, 28 + 4 = 32, while behind takes over the hit
        // piece's own position of 28.
        EXPECT_EQ(made->mTrackPos, c.ahead ? 32.0f : 28.0f) << c.dx;
        EXPECT_EQ(LinkedColours(chain),
            c.ahead ? (std::vector<uint32_t> { 8, 2, 3, 1, 0 }) : (std::vector<uint32_t> { 8, 2, 1, 3, 0 }));
        // Any one of the three sounds may be played, so only their sum is fixed.
        EXPECT_EQ(Count(SOUND_INTER_0) + Count(SOUND_INTER_1) + Count(SOUND_INTER_2), 1);
        mApp.mSounds.clear();
    }
}

TEST_F(ShotHits, TouchingTheHeadOnItsFarSideAppendsANewHead)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 3 } });
    Shot(game, *chain.mHead, 10, 0);
    ASSERT_TRUE(game.HitChains(chain, 0));
    EXPECT_EQ(chain.mHead->mColor, 1u);
    EXPECT_EQ(chain.mHead->mTrackPos, 32.0f);
    EXPECT_FALSE(chain.mHead->mHasFront);
    EXPECT_EQ(Count(SOUND_INTER_0) + Count(SOUND_INTER_1) + Count(SOUND_INTER_2), 1);
}

TEST_F(ShotHits, TheSplashStartsAndNeighboursAreSqueezedByTheTrackAngle)
{
    for (const float angle : { 0.5f, 1.0f, -2.0f, 2.5f }) {
        CGame& game = Game();
        // The whole track gets the same angle, so the result does not depend on where the shot
        // lands.
        for (TrackPointAngle& a : gTrackPointAngles[0])
            a.mAngle = angle;
        Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 3 }, { 37, 0 } });
        game.mShots.clear();
        Piece& shot = Shot(game, *At(chain, 2), 8, 0);
        shot.mResizeDir = 1; // the flight's growth, finished
        ASSERT_TRUE(game.HitChains(chain, 0));
        const Piece& made = *At(chain, 3);
        EXPECT_EQ(made.mTargetWidth, 36.0f * 2.1f);
        EXPECT_EQ(made.mTargetHeight, 36.0f * 0.5f);
        // The sign of the angle does not matter: 1.0 and -2.0 count as steep, 0.5 and 2.5 as flat.
        // Neighbours narrow to half of 36 on a flat track and widen to 43.2 on a steep one.
        const bool steep = std::fabs(angle) > 0.785f && std::fabs(angle) < 2.355f;
        const Piece& behind = *At(chain, 2);
        const Piece& ahead = *At(chain, 4);
        EXPECT_EQ(behind.mTargetWidth, steep ? 36.0f * 1.2f : 18.0f) << angle;
        EXPECT_EQ(ahead.mTargetWidth, steep ? 36.0f * 1.2f : 18.0f) << angle;
        // The neighbours are shifted in opposite directions, one on each side of the new piece.
        EXPECT_EQ(behind.mShiftDir, 1);
        EXPECT_EQ(ahead.mShiftDir, -1);
        EXPECT_TRUE(made.mMatchedBack);
        EXPECT_TRUE(made.mPushed);
        if (!steep) {
            EXPECT_EQ(behind.mShiftLeft, 5.0f);
        }
    }
}

TEST_F(ShotHits, AFinalPieceBehindIsNotSqueezedButOneAheadIs)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 8 }, { 28, 0 } });
    Shot(game, *At(chain, 1), 8, 0);
    ASSERT_TRUE(game.HitChains(chain, 0));
    // The shot lands ahead of index 1, which has colour 8 like the tail, and that piece keeps its
    // size. The piece ahead, now at index 3, is squeezed to 18.
    EXPECT_EQ(At(chain, 1)->mResizeDir, 0);
    EXPECT_EQ(At(chain, 3)->mTargetWidth, 18.0f);
}

TEST_F(ShotHits, TubePiecesCannotBeHitAndTheGhostOnlyTests)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 3 } });
    for (Piece& piece : chain.mPieceList)
        piece.mStretch = 0;
    // The shot lies right on the piece, so only the stretch of 0 can explain the miss.
    Shot(game, *At(chain, 1), 0, 0);
    EXPECT_FALSE(game.HitChains(chain, 0));
    for (Piece& piece : chain.mPieceList)
        piece.mStretch = -1;
    gAimPiece = game.mShots[0];
    gAimPiece.mKind = KIND_AIM_GHOST;
    // With kShotGhost the test uses gAimPiece instead of an entry of mShots. It reports the hit
    // but leaves chain, shots and sounds as they were.
    EXPECT_TRUE(game.HitChains(chain, CGame::kShotGhost));
    EXPECT_EQ(chain.mPieceList.size(), 3u);
    EXPECT_EQ(game.mShots.size(), 1u);
    EXPECT_TRUE(mApp.mSounds.empty());
}

TEST_F(ShotHits, ABombBlastsAtEightyFourPixelsButNotEightyFiveNorTheFinalPiece)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 40, 3 }, { 49, 1 } });
    // Having a stretch set does not shield this piece from the blast.
    At(chain, 2)->mStretch = 4;
    Piece bomb = *At(chain, 2);
    bomb.mKind = KIND_BOMB;
    bomb.mColor = 0;
    bomb.mX = At(chain, 3)->mX + 84;
    bomb.mState = PIECE_FLYING;
    game.mShots.push_back(bomb);
    At(chain, 0)->mX = bomb.mX; // the final piece, right at the bomb
    At(chain, 0)->mY = bomb.mY;
    At(chain, 1)->mX = bomb.mX - 85;
    At(chain, 1)->mY = bomb.mY;
    At(chain, 2)->mX = bomb.mX - 40;
    ASSERT_TRUE(game.HitChains(chain, 0));
    EXPECT_EQ(At(chain, 0)->mState, PIECE_PLACED);
    EXPECT_EQ(At(chain, 1)->mState, PIECE_PLACED);
    EXPECT_EQ(At(chain, 2)->mState, PIECE_GONE);
    EXPECT_EQ(At(chain, 3)->mState, PIECE_GONE);
    // Two pieces, at distances 40 and 84, pay 100 each; the one at 85 is out of reach.
    EXPECT_EQ(game.mLevelScore, 200.0f);
    EXPECT_EQ(Count(SOUND_BOMB), 1);
    EXPECT_TRUE(game.mShots.empty());
}

TEST_F(ShotHits, ARocketTakesPiecesOneByOneAndBouncesOnlyOnce)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 3 }, { 37, 1 } });
    Piece& rocket = Shot(game, *At(chain, 3), 0, 0, KIND_ROCKET, 0);
    ASSERT_TRUE(game.HitChains(chain, 0));
    // On a rocket the colour counts the pieces taken so far.
    EXPECT_EQ(game.mShots[0].mColor, 1u);
    EXPECT_EQ(Count(SOUND_FENIX), 1);
    EXPECT_EQ(game.mCarriedPieces.size(), 1u);
    EXPECT_EQ(game.mCarriedPieces.back().mColor, 1u);
    EXPECT_EQ(At(chain, 3)->mState, PIECE_GONE);
    rocket.mX = At(chain, 2)->mX;
    ASSERT_TRUE(game.HitChains(chain, 0));
    EXPECT_EQ(rocket.mColor, 2u);
    EXPECT_EQ(Count(SOUND_FENIX), 1);
    // The piece taken last replaces the one carried before, so the list does not grow.
    EXPECT_EQ(game.mCarriedPieces.size(), 1u);
    EXPECT_EQ(game.mCarriedPieces.back().mColor, 3u);

    // At the tail the rocket turns back instead of taking the piece: sideways speed and angle
    // change sign.
    rocket.mX = At(chain, 0)->mX;
    rocket.mY = At(chain, 0)->mY;
    ASSERT_TRUE(game.HitChains(chain, 0));
    EXPECT_EQ(rocket.mVelX, -3.0f);
    EXPECT_EQ(rocket.mAngle, -0.5f);
    EXPECT_EQ(Count(SOUND_STOLB_0), 1);
    // The rocket has not moved, yet the second call reports no hit, so its speed is not flipped
    // back.
    EXPECT_FALSE(game.HitChains(chain, 0));
    EXPECT_EQ(rocket.mVelX, -3.0f);
}

TEST_F(ShotHits, ARocketBombBecomesABombAtItsThirdPieceAndAddsThree)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 3 }, { 37, 1 }, { 80, 0 }, { 89, 0 } });
    Piece& rocket = Shot(game, *At(chain, 3), 0, 0, KIND_ROCKET_BOMB, 0);
    // Taken from the head towards the tail; the third piece turns the rocket into a bomb and
    // empties the carried list.
    for (size_t i : { 3, 2, 1 }) {
        rocket.mX = At(chain, i)->mX;
        ASSERT_TRUE(game.HitChains(chain, 0));
    }
    EXPECT_EQ(rocket.mKind, KIND_BOMB);
    EXPECT_EQ(rocket.mColor, 3u);
    EXPECT_TRUE(game.mCarriedPieces.empty());
    rocket.mX = At(chain, 4)->mX;
    // Only the difference is checked, so points from the three earlier hits do not matter.
    const float before = game.mLevelScore;
    ASSERT_TRUE(game.HitChains(chain, 0));
    // Two pieces blasted plus the three the rocket took make five, at 100 each.
    EXPECT_EQ(game.mLevelScore - before, 500.0f);
}
