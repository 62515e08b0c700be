/*
 * Checks how colours are chosen for the gun and how the lists behind that choice are filled.
 * RefreshColorLists gathers the colours on the field into mColorsPresent and mPreferredColors,
 * PickGunColor draws an index into one of the lists, and ValidateColors uses such draws to replace
 * gun colours that are gone. ScriptedRandom supplies the random numbers in order, so a test states
 * both the results and how many numbers were used. The last index and the index history are
 * globals shared by the draws.
 */
#include "PlayTestSupport.h"

#include "game/play/ColourSupply.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

class ColourSupply : public KolviTest::PlayTest {
protected:
    // The difficulty is stored for the current gGameMode, so a test for another mode has to set
    // the mode before it calls this.
    CGame& Game(std::vector<int32_t> level, std::vector<int32_t> present, int difficulty)
    {
        CGame& game = Running();
        game.mLevelColors = std::move(level);
        game.mColorsPresent = std::move(present);
        mProfile.mDifficulty[gGameMode] = difficulty;
        return game;
    }
    // A chain of track 0 from its rear: the final piece, then the colours.
    void AddChain(Chain& chain, std::initializer_list<uint32_t> colours)
    {
        chain.mActive = true;
        Piece final;
        final.mColor = FINAL_COLOR;
        final.mState = PIECE_PLACED;
        chain.mPieceList.push_back(final);
        for (uint32_t colour : colours) {
            Piece piece;
            piece.mColor = colour;
            piece.mState = PIECE_PLACED;
            chain.mPieceList.push_back(piece);
        }
        // Both iterators are taken after the last push_back, so that the head is the piece added
        // last.
        chain.mTail = chain.mPieceList.begin();
        chain.mHead = std::prev(chain.mPieceList.end());
    }
};

} // namespace

TEST_F(ColourSupply, LevelDrawsRememberTheirIndex)
{
    CGame& game = Game({ 3, 5, 7 }, {}, 1);
    game.mBonusKinds = { 0, 4 };
    // The numbers are reduced to the list's size: 5 % 3 is index 2, colour 7, and 3 % 2 is index
    // 1, kind 4.
    ScriptedRandom script { 5, 3 };
    EXPECT_EQ(RandomLevelColor(), 7);
    EXPECT_EQ(gLastRandomIndex, 2);
    EXPECT_EQ(RandomBonusKind(), 4);
    EXPECT_EQ(gLastRandomIndex, 1);
    game.mBonusKinds.clear(); // an empty list draws nothing
    EXPECT_EQ(RandomBonusKind(), 0);
}

TEST_F(ColourSupply, ActionModeFollowsTheLevelUntilComplete)
{
    gGameMode = MODE_ACTION;
    CGame& game = Game({ 0, 1 }, { 6 }, 1);
    ScriptedRandom script { 1, 0 };
    EXPECT_EQ(PickGunColor(true), 1);
    // Completing the level switches the source from the level's colours to those still present,
    // even in action mode.
    game.mComplete = true;
    EXPECT_EQ(PickGunColor(true), 6);
}

TEST_F(ColourSupply, AnEmptyFieldDrawsFromTheLevel)
{
    Game({ 2, 4 }, {}, 0);
    ScriptedRandom script { 1 };
    EXPECT_EQ(PickGunColor(false), 4);
    // -1 shows that a draw from the level's list leaves the history untouched.
    EXPECT_EQ(gColorHistoryPos, -1);
}

TEST_F(ColourSupply, BeginnerRedrawsTheThirdEqualIndex)
{
    CGame& game = Game({ 0 }, { 4, 5, 6 }, 0);
    game.mPreferredColors = { 1, 2 };
    gColorHistory[0] = 9; // not a fresh run: the first draws do not match
    // Three picks use four numbers, because the third pick discards its 1 and takes the 2.
    ScriptedRandom script { 1, 1, 1, 2 };
    EXPECT_EQ(PickGunColor(true), 2); // index 1 of the preferred colours
    EXPECT_EQ(PickGunColor(false), 5);
    // At position 1 the slots 0 and 1 hold the two earlier 1s, and the next index is written to
    // slot 2.
    gColorHistoryPos = 1;
    EXPECT_EQ(PickGunColor(false), 6); // third 1: redrawn from the present colours
    EXPECT_EQ(gColorHistory[0], 1);
    EXPECT_EQ(gColorHistory[1], 1);
    EXPECT_EQ(gColorHistory[2], 2);
    EXPECT_EQ(script.Left(), 0);
}

TEST_F(ColourSupply, TheHistoryStartsAsThreeZeros)
{
    Game({ 0 }, { 4, 5 }, 0);
    // Index 0 equals the three initial zeros, so even the very first draw counts as a repeat and
    // is drawn again as 1.
    ScriptedRandom script { 0, 1 };
    EXPECT_EQ(PickGunColor(false), 5);
    EXPECT_EQ(gColorHistoryPos, 0);
    EXPECT_EQ(gColorHistory[0], 1);
}

TEST_F(ColourSupply, ChainColoursAndTheEndangeredFront)
{
    CGame& game = Game({ 0 }, {}, 0);
    game.mChains = std::vector<Chain>(2);
    AddChain(game.mChains[0], { 6, 2, 5, 3, 3 });
    AddChain(game.mChains[1], { 7, 6 });
    game.mChains[1].mTrack = 1;
    game.mChains[0].mPieceList.begin()->mColor = 1; // the rear element is never read
    game.mEyeMarkers.resize(2);
    game.mEyeMarkers[1].mTrackOrSegments = 1;
    game.RefreshColorLists();
    // Colours appear once each in the order they are met from the rear, chain after chain. The 1
    // put on the rear element is absent, and the second 6 adds nothing.
    EXPECT_EQ(game.mColorsPresent, std::vector<int32_t>({ 6, 2, 5, 3, 7 }));
    EXPECT_EQ(game.mPreferredColors, game.mColorsPresent);

    gNearestChain = &game.mChains[0];
    game.mEyeMarkers[0].mState = EYE_ALARMED;
    game.RefreshColorLists();
    // For the endangered chain the reading starts at the head: 3, 3, 5, 2. The double 3 counts
    // once, and the 6 farther back is left out.
    EXPECT_EQ(game.mPreferredColors, std::vector<int32_t>({ 3, 5, 2 }));
}

TEST_F(ColourSupply, ArcadeReadsTheBottomRowOnly)
{
    gGameMode = MODE_ARCADE;
    CGame& game = Game({ 0 }, { 1, 2, 3, 4, 5 }, 0);
    game.mGrid.assign(2, GridRow(4));
    // The 5 occurs twice and must be listed once. The 0 belongs to a falling piece and is skipped,
    // as are the 7s of row 1.
    const uint32_t bottom[] = { 5, 2, 5, 0 };
    for (int c = 0; c < 4; ++c) {
        game.mGrid[0][c].mColor = bottom[c];
        game.mGrid[0][c].mState = c == 3 ? PIECE_FALLING : PIECE_PLACED;
        game.mGrid[1][c].mColor = 7;
        game.mGrid[1][c].mState = PIECE_PLACED;
    }
    game.RefreshColorLists();
    EXPECT_EQ(game.mPreferredColors, std::vector<int32_t>({ 5, 2 }));
    EXPECT_EQ(game.mColorsPresent, std::vector<int32_t>({ 1, 2, 3, 4, 5 }));
}

TEST_F(ColourSupply, ValidateRedrawsOnlyPlainLoadedAndSelectedPieces)
{
    CGame& game = Playing(5);
    game.mColorsPresent = { 4 };
    // Difficulty 0 would compare index 0 with the zeros in the history and draw again, which would
    // use up the script's two numbers too early.
    mProfile.mDifficulty[0] = 1;
    Gun& gun = game.mGun;
    for (Piece& piece : gun.mPieces)
        piece.mColor = 3;
    ScriptedRandom script { 0, 0 };
    gun.ValidateColors();
    EXPECT_EQ(gun.mPieces[0].mColor, 4u);
    EXPECT_EQ(gun.mPieces[2].mColor, 4u);
    EXPECT_EQ(gun.mPieces[1].mColor, 3u);
    gun.mPieces[0].mColor = 3;
    // The bomb keeps its 3 although that colour is no longer present, because its kind is not
    // plain.
    gun.mPieces[0].mKind = KIND_BOMB;
    gun.ValidateColors();
    EXPECT_EQ(gun.mPieces[0].mColor, 3u);
}
