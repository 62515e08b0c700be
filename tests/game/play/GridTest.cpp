/*
 * Checks the arcade grid: how rows are filled, where a shot attaches, and what it then bursts,
 * recolours, releases and scores. Many tests draw a small grid as text with Grid, fire at a hit
 * cell, and compare Picture with the expected text. The text starts with the top row, while
 * mGrid[0] is the bottom row and higher indices lie further up. A flood count gathers a group in
 * mGridHits and gGridHitCount. Pieces that lose their hold on the top go to gGameFlyers, here a
 * log, except coins, which stay in their cells and fall.
 */
#include "ArcadeTestSupport.h"

#include "framework/util/Random.h"
#include "game/foundation/ParticlePresets.h"
#include "game/play/GameFlyerSet.h"

#include <algorithm>
#include <set>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

// Keeps what the grid hands to the game's flyers.
class ReleasedLog : public GameFlyerSet {
public:
    // Copies in the order of release, which the tests compare.
    std::vector<Piece> mReleased;
    void Launch(int8_t, int32_t, int32_t, int32_t) override { }
    void SpawnAt(const float[2], int32_t, uint8_t) override { }
    void Update(int32_t) override { }
    void Drift() override { }
    void Draw(Graphics*, float) override { }
    bool Hit(const float[2], bool) override { return false; }
    // Counts the logged pieces, which stay until Clear is called.
    int32_t ElementCount() const override { return static_cast<int32_t>(mReleased.size()); }
    int32_t SlotCount() const override { return 0; }
    void SetSlotCount(int32_t) override { }
    void Clear() override { mReleased.clear(); }
    int32_t SavedSize() override { return 0; }
    void Write(uint8_t*) override { }
    void Read(const uint8_t*, uint32_t) override { }
    // Copies each piece through its pointer, so later changes to the piece pointed to do not alter
    // the log.
    void AddReleased(Piece* const* pieces, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            mReleased.push_back(*pieces[i]);
    }
};

class ArcadeGrid : public KolviTest::ArcadeTest {
protected:
    // The base fixture comes first. The fixed seed makes draws that no ScriptedRandom supplies the
    // same in every run.
    void SetUp() override
    {
        ArcadeTest::SetUp();
        SeedRandom(11);
        gGameFlyers = &mFlyers;
    }
    void TearDown() override
    {
        // The log is a member of this fixture, so the global must let go of it before the fixture
        // ends.
        gGameFlyers = nullptr;
        ArcadeTest::TearDown();
    }

    // The active pop-up showing points, or null.
    const ScorePopup* Popup(CGame& game, int32_t points)
    {
        // Compares the text of the first line, so of two active pop-ups with equal points the
        // earlier entry is returned.
        for (const ScorePopup& p : game.mPopups.mEntries) {
            if (p.mActive && p.mFirstLine == std::to_string(points))
                return &p;
        }
        return nullptr;
    }
    // For events that may choose among several sounds: one of them has to have been played exactly
    // once.
    bool PlayedOneOf(std::initializer_list<int32_t> sounds)
    {
        for (int32_t s : sounds) {
            if (Count(s) == 1)
                return true;
        }
        return false;
    }
    // Sticks the shot and attaches it at the hit cell, as the tick does.
    bool Fire(CGame& game, int32_t row, int32_t column, Piece shot)
    {
        // The shot is a copy, so the caller's piece stays as it was.
        Stick(shot);
        return game.AttachShotToGrid(row, column, shot);
    }

    // The shot (a rocket: it keeps flying) just under the cell's right.
    static bool HitFromBelow(CGame& game, int32_t row, int32_t column, Piece& shot)
    {
        // The shot comes by reference, because its colour, its kind and its progress carry over to
        // the next hit. It is not stuck first, as Fire does. A true result means the shot is used
        // up, false that it flies on.
        const Piece& h = game.mGrid[static_cast<size_t>(row)][static_cast<size_t>(column)];
        shot.mX = h.mX + 4;
        shot.mY = h.mY + 20;
        return game.AttachShotToGrid(row, column, shot);
    }

    ReleasedLog mFlyers;
};

} // namespace

TEST_F(ArcadeGrid, TheFillMakesEightRowsOfNineteenWithBonusesNeverInTheLastColumn)
{
    // The argument is the index of the last column, so 18 gives nineteen columns.
    CGame& game = Arcade(18);
    game.mBonusKinds = { KIND_BONUS_SLOW };
    game.mColorsPresent.clear();
    // A row gets a bonus when its draw is divisible by the interval. Every number is divisible by
    // 1, so each row must have exactly one.
    for (LevelVariant& v : gLevelData.mVariants)
        v.mBonusInterval = 1;
    game.AddGridRows(true);
    ASSERT_EQ(game.mGrid.size(), 8u);
    EXPECT_EQ(game.mGridRowsMade, 8u);
    std::set<int32_t> used;
    for (size_t r = 0; r < 8; ++r) {
        ASSERT_EQ(game.mGrid[r].size(), 19u);
        int bonuses = 0;
        for (size_t c = 0; c < 19; ++c) {
            const Piece& p = game.mGrid[r][c];
            // Row 0 lies at y 223 and each further row 32 higher, so row 7 is at 223 - 7 x 32 =
            // -1. Odd rows are shifted right by half a cell, 16, and have track 1; even rows have
            // track 2.
            EXPECT_EQ(p.mY, 223.0f - 32.0f * static_cast<float>(r));
            EXPECT_EQ(p.mX, 67.0f + 32.0f * static_cast<float>(c) + (r % 2 == 1 ? 16.0f : 0.0f));
            EXPECT_EQ(p.mTrack, r % 2 == 1 ? 1 : 2);
            EXPECT_EQ(p.mState, PIECE_PLACED);
            EXPECT_EQ(p.mWidth, 32.0f);
            EXPECT_EQ(p.mHeight, 32.0f);
            EXPECT_LT(p.mColor, 4u);
            used.insert(static_cast<int32_t>(p.mColor));
            if (p.mKind != KIND_PLAIN) {
                ++bonuses;
                EXPECT_EQ(p.mKind, KIND_BONUS_SLOW);
                // The bonus column is a draw modulo the last column's index, so it runs from 0 to
                // 17.
                EXPECT_LT(c, 18u);
                EXPECT_EQ(p.mTint, gPieceColors[p.mColor]);
            }
        }
        EXPECT_EQ(bonuses, 1) << r;
    }
    EXPECT_EQ(game.mGrid[7][0].mY, -1.0f);
    EXPECT_EQ(std::set<int32_t>(game.mColorsPresent.begin(), game.mColorsPresent.end()), used);
    // Together with the comparison of the sets, equal sizes show that no colour is listed twice.
    EXPECT_EQ(game.mColorsPresent.size(), used.size());
}

TEST_F(ArcadeGrid, RowsDrawTheirColoursThenTheBonusTestAndNewTopRowsFollowTheParity)
{
    CGame& game = Arcade(1);
    game.mBonusKinds = { KIND_PLAIN, KIND_BONUS_BACK };
    game.mColorsPresent.clear();
    for (LevelVariant& v : gLevelData.mVariants)
        v.mBonusInterval = 4;
    {
        // Row 0: colours 1 and 2, a bonus (8 % 4), column 5 % 1, kind 1.
        ScriptedRandom draws { 1, 2, 8, 5, 1 };
        // Rows 1 to 7 draw three values each: colours 3 and 0, then 1 for the bonus test. As 1 % 4
        // is not 0, no column or kind is drawn for them.
        for (int r = 1; r < 8; ++r)
            draws.Add({ 3, 0, 1 });
        game.AddGridRows(true);
        // The number and order of the draws are part of the rule, since one draw more or less
        // would shift all that follow.
        EXPECT_EQ(draws.Left(), 0);
    }
    EXPECT_EQ(game.mGrid[0][0].mColor, 1u);
    EXPECT_EQ(game.mGrid[0][1].mColor, 2u);
    EXPECT_EQ(game.mGrid[0][0].mKind, KIND_BONUS_BACK);
    EXPECT_EQ(game.mGrid[0][0].mTint, gPieceColors[1]);
    EXPECT_EQ(game.mGrid[0][1].mKind, KIND_PLAIN);
    for (size_t r = 1; r < 8; ++r) {
        EXPECT_EQ(game.mGrid[r][0].mColor, 3u);
        EXPECT_EQ(game.mGrid[r][1].mKind, KIND_PLAIN);
    }
    // Colours are listed in the order in which they first appear: 1 and 2 from row 0, then 3 and
    // 0.
    EXPECT_EQ(game.mColorsPresent, (std::vector<int32_t> { 1, 2, 3, 0 }));

    // Kept because a bonus added to an existing row changes the kind of the piece but not its
    // tint, while the fill above sets both.
    const Color before = game.mGrid[6][0].mTint;
    {
        // Eight rows made: unshifted; the bonus test is for row 6.
        ScriptedRandom draws { 2, 2, 0, 3, 1 };
        // The draws are colours 2 and 2, then 0 % 4 = 0 for a bonus, column 3 % 1 = 0, and kind 1.
        // The new row has index 8, and the bonus goes two rows below it.
        game.AddGridRows(false);
        EXPECT_EQ(draws.Left(), 0);
    }
    ASSERT_EQ(game.mGrid.size(), 9u);
    EXPECT_EQ(game.mGridRowsMade, 9u);
    // A new top row starts at y -32; a full step above row 7 would be -1 - 32 = -33.
    EXPECT_EQ(game.mGrid[8][0].mY, -32.0f);
    EXPECT_EQ(game.mGrid[8][0].mX, 67.0f);
    EXPECT_EQ(game.mGrid[8][0].mTrack, 2);
    EXPECT_EQ(game.mGrid[6][0].mKind, KIND_BONUS_BACK);
    EXPECT_EQ(game.mGrid[6][0].mTint, before);
    EXPECT_EQ(game.mGrid[7][0].mKind, KIND_PLAIN);
    {
        // Nine rows have been made by now, an odd number, so this row is shifted. The last draw
        // fails the bonus test, as 1 % 4 is not 0.
        ScriptedRandom draws { 1, 1, 1 };
        game.AddGridRows(false);
    }
    EXPECT_EQ(game.mGrid[9][1].mX, 67.0f + 32.0f + 16.0f);
    EXPECT_EQ(game.mGrid[9][1].mTrack, 1);
}

TEST_F(ArcadeGrid, CellStatesAreOutsideOccupiedOrFree)
{
    CGame& game = Arcade(2);
    Grid(game, { "1.1", "..2" });
    // State 0 is outside the grid, 1 is occupied and 2 is free.
    struct Case {
        int32_t row;
        int32_t column;
        int state;
    };
    const Case cases[] = {
        { -1, 0, 0 }, { 0, -1, 0 }, { 0, 3, 0 }, { 2, 0, 0 }, { 1, 0, 1 }, { 1, 1, 2 }, { 0, 2, 1 }, { 0, 0, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(game.GridCellState(c.row, c.column), c.state) << c.row << "," << c.column;
    // A piece that falls or is gone is still stored in the grid, but its cell already counts as
    // free.
    game.mGrid[0][0].mState = PIECE_FALLING;
    EXPECT_EQ(game.GridCellState(0, 0), 2);
    game.mGrid[0][0].mState = PIECE_GONE;
    EXPECT_EQ(game.GridCellState(0, 0), 2);
}

TEST_F(ArcadeGrid, TheCountVisitsTheSixNeighboursOfEachRowTypeInOrder)
{
    struct Case {
        // The track of the bottom row. Rows alternate, so the centre row 2 has the same type: 1 is
        // shifted, 2 is not.
        int32_t rowZeroType;
        std::vector<std::string> rows;
        std::vector<std::pair<int32_t, int32_t>> order;
    };
    // The centre (2, 4) and its six neighbours have colour 3; the rest 5.
    const Case cases[] = {
        { 1,
            { "555555555", "555533555", "555333555", "555533555", "555555555" },
            { { 2, 4 }, { 3, 4 }, { 2, 3 }, { 1, 4 }, { 1, 5 }, { 2, 5 }, { 3, 5 } } },
        { 2,
            { "555555555", "555335555", "555333555", "555335555", "555555555" },
            { { 2, 4 }, { 3, 3 }, { 2, 3 }, { 1, 3 }, { 1, 4 }, { 2, 5 }, { 3, 4 } } },
    };
    for (const Case& c : cases) {
        CGame& game = Arcade();
        Grid(game, c.rows, c.rowZeroType);
        // A fresh count starts from zero.
        gGridHitCount = 0;
        EXPECT_EQ(game.FloodCountSameColor(2, 4, game.mGrid[2][4].mTrack), 7);
        EXPECT_EQ(gGridHitCount, 7);
        for (size_t i = 0; i < c.order.size(); ++i) {
            const auto [r, col] = c.order[i];
            EXPECT_EQ(game.mGridHits[i], &game.mGrid[static_cast<size_t>(r)][static_cast<size_t>(col)])
                << "type " << c.rowZeroType << " entry " << i;
            // This flag marks a piece as counted, so that the flood does not take it twice.
            // Attaching a shot has to clear it again, as later tests check.
            EXPECT_TRUE(game.mGridHits[i]->mHasFront);
        }
    }
}

TEST_F(ArcadeGrid, TheTopRowAndCoinsAreNeverCounted)
{
    CGame& game = Arcade();
    Grid(game, { "33.......", "3c3......", "3........" });
    // With the matching colour, the coin can be left out only because of its kind. The 3 at (1, 2)
    // is reachable only through the coin or the top row, so the count from (0, 0) ends with (1, 0)
    // at 2.
    game.mGrid[1][1].mColor = 3; // a coin of the group's colour
    gGridHitCount = 0;
    EXPECT_EQ(game.FloodCountSameColor(0, 0, 2), 2);
    EXPECT_EQ(game.mGridHits[0], &game.mGrid[0][0]);
    EXPECT_EQ(game.mGridHits[1], &game.mGrid[1][0]);
    EXPECT_EQ(game.mGridHits[2], nullptr);
    // Starting on a top row piece or on a coin counts nothing either.
    EXPECT_EQ(game.FloodCountSameColor(2, 0, 2), 0);
    EXPECT_EQ(game.FloodCountSameColor(1, 1, 1), 0);
}

TEST_F(ArcadeGrid, AGroupLargerThanSixtyIsCountedWhole)
{
    CGame& game = Arcade(18);
    // Four rows of nineteen make 76. The top row has another colour, as it would not be counted
    // anyway.
    Grid(game, { "1111111111111111111", "3333333333333333333", "3333333333333333333", "3333333333333333333",
                   "3333333333333333333" });
    gGridHitCount = 0;
    EXPECT_EQ(game.FloodCountSameColor(0, 0, 2), 76);
    EXPECT_EQ(gGridHitCount, 76);
    EXPECT_EQ(game.mGridHits.size(), 76u);
    // A set drops duplicates, so 76 distinct pointers show that no piece was entered twice.
    EXPECT_EQ(std::set<Piece*>(game.mGridHits.begin(), game.mGridHits.end()).size(), 76u);
}

TEST_F(ArcadeGrid, TheSideFollowsWhereTheShotTouches)
{
    CGame& game = Arcade();
    // Row 1 (shifted) at y 191: (1, 4) at x 211 with its right neighbour.
    Grid(game, { "000000000", "1...11..1", "...2....." });
    // The offsets are taken from the centre of the hit piece. Side 1 is left, 2 below left, 3
    // below right and 4 right. A shot in the upper part goes beside the piece if that cell is
    // free, otherwise below it; a shot in the lower part goes below at once.
    struct Case {
        int32_t column;
        float dx;
        float dy;
        int32_t side;
    };
    const Case cases[] = {
        { 4, 4, 11, 3 }, // right, upper part: (1, 5) taken, (0, 5) free
        { 4, 4, 12, 3 }, // right, lower part
        { 5, 4, 0, 4 }, // right, (1, 6) free
        { 4, -4, 0, 1 }, // left, (1, 3) free
        { 5, -4, 0, 2 }, // left, (1, 4) taken, (0, 5) free below left
        { 5, -4, 12, 2 }, // left, lower part
        { 8, 4, 0, 2 }, // last column, shifted row
        { 0, -4, 0, 2 }, // first column, shifted row
    };
    for (const Case& c : cases) {
        const Piece& h = game.mGrid[1][static_cast<size_t>(c.column)];
        EXPECT_EQ(game.AttachSide(1, c.column, Shot(0, h.mX + c.dx, h.mY + c.dy)), c.side)
            << c.column << " " << c.dx << " " << c.dy;
    }
    // Unshifted row 0 at its ends, and (0, 3) with (0, 4) free.
    EXPECT_EQ(game.AttachSide(0, 3, Shot(0, 67 + 96 + 4, 223)), 4);
    game.mGrid[0][8].mState = PIECE_PLACED;
    game.mGrid[0][0].mState = PIECE_PLACED;
    // An unshifted row has nothing to the right of its last column, and nothing to the left or
    // below left of its first, so both ends give below right.
    EXPECT_EQ(game.AttachSide(0, 8, Shot(0, 67 + 256 + 4, 223)), 3);
    EXPECT_EQ(game.AttachSide(0, 0, Shot(0, 60, 223)), 3);
    // The upper part ends 11.313 below the hit piece.
    EXPECT_EQ(game.AttachSide(1, 4, Shot(0, 207, 191 + 11.3f)), 1);
    // At 11.3 the shot is still in the upper part and takes the free cell on the left, side 1; at
    // 11.32 it goes below left, side 2. On the right of (1, 5) the same step turns side 4 into 3.
    EXPECT_EQ(game.AttachSide(1, 4, Shot(0, 207, 191 + 11.32f)), 2);
    EXPECT_EQ(game.AttachSide(1, 5, Shot(0, 247, 191 + 11.3f)), 4);
    EXPECT_EQ(game.AttachSide(1, 5, Shot(0, 247, 191 + 11.32f)), 3);
}

TEST_F(ArcadeGrid, AShotThatMakesTwoSticksAndShakesTheNeighbourhood)
{
    CGame& game = Arcade();
    Grid(game, { "000000000", "111131111", "........." });
    // A running combo, to show that a shot without a burst ends it.
    game.mCombo = 4;
    // Under (1, 4) on its right: it goes to (0, 5).
    EXPECT_TRUE(Fire(game, 1, 4, Shot(3, 215, 215)));
    EXPECT_TRUE(PlayedOneOf({ SOUND_INTER_0, SOUND_INTER_1, SOUND_INTER_2 }));
    EXPECT_EQ(game.mCombo, 0);
    EXPECT_EQ(game.mLevelScore, 0.0f);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", "111131111", ".....3..." }));
    const Piece& stuck = game.mGrid[0][5];
    // The shot is moved from where it touched to the centre of its cell: x 67 + 5 x 32 = 227, y
    // 223.
    EXPECT_EQ(stuck.mX, 227.0f);
    EXPECT_EQ(stuck.mY, 223.0f);
    EXPECT_EQ(stuck.mTrack, 2);
    EXPECT_FALSE(stuck.mHasFront);
    EXPECT_FALSE(game.mGrid[1][4].mHasFront);
    // The numbers beside the cases are squared distances from the shot at (227, 223). For (1, 4)
    // at (211, 191) that is 16 x 16 + 32 x 32 = 1280. Pieces further away shake fewer times and
    // start later, in steps of 4 ticks; from 20480 on they stay still.
    struct Case {
        size_t row;
        size_t column;
        int32_t blinks; // 0: untouched
        int32_t delay;
    };
    const Case cases[] = {
        { 0, 5, 7, 0 }, // the shot itself
        { 1, 4, 7, 0 }, // 1280
        { 1, 5, 7, 0 },
        { 1, 3, 5, 4 }, // 3328
        { 1, 6, 5, 4 },
        { 2, 5, 5, 4 }, // 4096
        { 1, 2, 3, 8 }, // 7424
        { 2, 4, 3, 8 }, // 5120
        { 2, 3, 3, 8 }, // 8192
        { 1, 1, 2, 12 }, // 13568
        { 2, 2, 2, 12 }, // 13312
        { 1, 0, 0, 0 }, // 21760
        { 2, 1, 0, 0 }, // 20480
    };
    for (const Case& c : cases) {
        const Piece& p = game.mGrid[c.row][c.column];
        EXPECT_EQ(p.mMood, c.blinks != 0 ? 1 : 0) << c.row << "," << c.column;
        // The frame holds the number of blinks and the idle ticks hold the delay before them.
        EXPECT_EQ(p.mFrame, c.blinks) << c.row << "," << c.column;
        EXPECT_EQ(p.mIdleTicks, c.delay) << c.row << "," << c.column;
    }
}

TEST_F(ArcadeGrid, AThirdPieceBurstsForThreeHundredAndTheNextBurstIsACombo)
{
    CGame& game = Arcade();
    Grid(game, { "000000000", "111131111", ".....3..." });
    // To the right of (0, 5), upper part: (0, 6).
    EXPECT_TRUE(Fire(game, 0, 5, Shot(3, 240, 220)));
    EXPECT_TRUE(PlayedOneOf({ SOUND_SL0_0, SOUND_SL0_1, SOUND_SL0_2 }));
    // Three pieces at 100 each. A first burst counts as combo 1, which adds no points and no
    // second line.
    EXPECT_EQ(game.mLevelScore, 300.0f);
    ASSERT_NE(Popup(game, 300), nullptr);
    EXPECT_EQ(Popup(game, 300)->mSecondLine, "");
    EXPECT_EQ(game.mCombo, 1);
    EXPECT_EQ(gStatBestCombo, 1);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", "1111.1111", "........." }));
    // A burst piece stays in its cell with the state gone, which Picture shows as empty.
    EXPECT_EQ(game.mGrid[0][6].mState, PIECE_GONE);

    // The same game goes on with a new grid, so the combo of 1 is still standing.
    Grid(game, { "000000000", "221111111", "........." });
    mApp.mSounds.clear();
    // The hit piece (1, 1) is at (115, 191), so the shot is 24 below it on the right and goes to
    // (0, 2). It completes a group of three.
    EXPECT_TRUE(Fire(game, 1, 1, Shot(2, 119, 215)));
    // This burst brings 400: 300 for the three pieces and 100 more at combo 2.
    EXPECT_EQ(game.mLevelScore, 700.0f);
    ASSERT_NE(Popup(game, 400), nullptr);
    EXPECT_EQ(Popup(game, 400)->mSecondLine, "COMBO_GAME 2");
    EXPECT_EQ(game.mCombo, 2);
    EXPECT_EQ(gStatBestCombo, 2);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", "..1111111", "........." }));
}

TEST_F(ArcadeGrid, AShotUnderRowZeroMakesANewBottomRow)
{
    CGame& game = Arcade();
    Grid(game, { "000000000", "....1...." });
    // (0, 4) is unshifted at x 195: lower right goes to a shifted new row.
    EXPECT_TRUE(Fire(game, 0, 4, Shot(3, 199, 240)));
    // The new row goes in at index 0 and every older row moves up by one index, so row numbers
    // taken before the shot no longer fit.
    ASSERT_EQ(game.mGrid.size(), 3u);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", "....1....", "....3...." }));
    const Piece& stuck = game.mGrid[0][4];
    // One row below y 223 is 255. The new row takes the other track, so its x is 67 + 4 x 32 + 16
    // = 211.
    EXPECT_EQ(stuck.mX, 211.0f);
    EXPECT_EQ(stuck.mY, 255.0f);
    EXPECT_EQ(stuck.mTrack, 1);
    // The rest of the new row is filled with empty cells, so it is as wide as the others.
    EXPECT_EQ(game.mGrid[0][0].mState, PIECE_NONE);
    EXPECT_EQ(game.mGrid[0].size(), 9u);
}

TEST_F(ArcadeGrid, ARainbowTakesTheColourOfThePieceItHits)
{
    CGame& game = Arcade();
    Grid(game, { "000000000", "....4....", "........." });
    // The shot arrives with colour 1, so the 4 it ends with can only come from the piece at (1,
    // 4).
    EXPECT_TRUE(Fire(game, 1, 4, Shot(1, 215, 215, KIND_RAINBOW)));
    // A special shot bursts even a pair: 2 x 100.
    EXPECT_EQ(game.mLevelScore, 200.0f);
    EXPECT_EQ(game.mGrid[0][5].mColor, 4u);
    EXPECT_EQ(game.mGrid[0][5].mState, PIECE_GONE);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", ".........", "........." }));
}

TEST_F(ArcadeGrid, ABurstReleasesTheBranchItHeldAndItsCoinsFall)
{
    CGame& game = Arcade();
    // The two pieces of colour 3 are all that ties the lower rows to the top. When they burst, the
    // 1, the 5, the 2 and the coin have no hold left.
    Grid(game, { "0........", "33.......", "15.......", "c2......." }, 2);
    const int32_t chainsBefore = gStatChainRecord;
    // Right of (2, 1), upper part: (2, 2) joins (2, 1) and (2, 0).
    EXPECT_TRUE(Fire(game, 2, 1, Shot(3, 110, 155)));
    EXPECT_EQ(game.mLevelScore, 300.0f + 600.0f);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "0........", ".........", ".........", "........." }));
    // The coin is not among the released pieces. The log follows the grid from the bottom row up
    // and from left to right: (0, 1), (1, 0), (1, 1).
    ASSERT_EQ(mFlyers.mReleased.size(), 3u);
    EXPECT_EQ(mFlyers.mReleased[0].mColor, 2u);
    EXPECT_EQ(mFlyers.mReleased[1].mColor, 1u);
    EXPECT_EQ(mFlyers.mReleased[2].mColor, 5u);
    // The marks point into the grid itself, in the same order.
    EXPECT_EQ(game.mGridMarks[0], &game.mGrid[0][1]);
    EXPECT_EQ(game.mGridMarks[2], &game.mGrid[1][1]);
    const ScorePopup* chain = Popup(game, 600);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->mSecondLine, "CHAIN_GAME x 2");
    // The record grows by the three released pieces; the coin does not count.
    EXPECT_EQ(gStatChainRecord, chainsBefore + 3);
    const Piece& coin = game.mGrid[0][0];
    EXPECT_EQ(coin.mState, PIECE_FALLING);
    // Left of x 400 it falls to the left.
    EXPECT_LE(coin.mVelX, 0.0f);
    // The speed is drawn at random, so only its direction can be checked here.
    EXPECT_LE(coin.mVelY, 0.0f);
    // No piece may keep this mark after the drop, or it would carry over into the next one.
    for (const GridRow& row : game.mGrid)
        for (const Piece& p : row)
            EXPECT_FALSE(p.mHasBack);
}

TEST_F(ArcadeGrid, AReleasedCoinRightOfTheMiddleFallsRight)
{
    CGame& game = Arcade(18);
    // Nothing is marked as connected: the coin at x 643 is released.
    Grid(game, { "..................c" });
    {
        // The draws become the speed: 7 / 5 = 1.4 to the right and -5 / 3 upwards.
        ScriptedRandom draws { 7, 5 };
        // The result counts pieces handed to the flyers, and a coin is not one of them.
        EXPECT_EQ(game.DropLoosePieces(), 0);
    }
    const Piece& coin = game.mGrid[0][18];
    EXPECT_EQ(coin.mState, PIECE_FALLING);
    EXPECT_FLOAT_EQ(coin.mVelX, 1.4f);
    EXPECT_FLOAT_EQ(coin.mVelY, -5.0f / 3.0f);
    EXPECT_TRUE(mFlyers.mReleased.empty());
}

TEST_F(ArcadeGrid, APlainShotCollectsAGridCoinAndVanishes)
{
    CGame& game = Arcade();
    Grid(game, { "0........", "c........", "12......." });
    mProfile.mGold[MODE_ARCADE] = 3;
    game.mPreferredColors = { 7 };
    // The shot is spent on the coin: no piece of colour 3 appears in the picture. With the coin
    // gone, the two pieces below lose their hold and are released.
    EXPECT_TRUE(Fire(game, 1, 0, Shot(3, 87, 200)));
    EXPECT_EQ(mProfile.mGold[MODE_ARCADE], 4);
    EXPECT_EQ(game.mLevelScore, 400.0f);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "0........", ".........", "........." }));
    // The emptied cell is plain again, so it no longer passes for a coin.
    EXPECT_EQ(game.mGrid[1][0].mKind, KIND_PLAIN);
    // Set to a colour not used in this grid, to show that collecting a coin leaves the list alone.
    EXPECT_EQ(game.mPreferredColors, std::vector<int32_t> { 7 });
    EXPECT_EQ(mFlyers.mReleased.size(), 2u);
}

TEST_F(ArcadeGrid, ARocketTakesOnePiecePerHitAndLeavesAtItsFifth)
{
    CGame& game = Arcade();
    // Neighbours of different colours, so the rocket's colour after each hit tells which piece it
    // took.
    Grid(game, { "000000000", "123451234", "........." });
    Piece rocket = Shot(0, 0, 0, KIND_ROCKET);
    for (int32_t c = 0; c < 5; ++c) {
        // The rocket flies on after four hits and is used up at the fifth. Each hit scores 100,
        // whatever the colour.
        EXPECT_EQ(HitFromBelow(game, 1, c, rocket), c == 4) << c;
        EXPECT_EQ(rocket.mColor, static_cast<uint32_t>(c + 1));
        EXPECT_EQ(game.mLevelScore, 100.0f * static_cast<float>(c + 1));
    }
    // The sound comes once for the whole flight and not once per hit.
    EXPECT_EQ(Count(SOUND_FENIX), 1);
    ASSERT_NE(Popup(game, 100), nullptr);
    EXPECT_EQ(Popup(game, 100)->mSecondLine, "");
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", ".....1234", "........." }));
}

TEST_F(ArcadeGrid, ARocketBombTurnsIntoABombAtItsSeventhHit)
{
    CGame& game = Arcade();
    Grid(game, { "000000000", "123451234", "........." });
    Piece shot = Shot(0, 0, 0, KIND_ROCKET_BOMB);
    for (int32_t c = 0; c < 7; ++c) {
        // Even the seventh hit returns false: the shot changes its kind in flight and goes on as a
        // bomb.
        EXPECT_FALSE(HitFromBelow(game, 1, c, shot));
        EXPECT_EQ(shot.mKind, c == 6 ? KIND_BOMB : KIND_ROCKET_BOMB);
    }
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", ".......34", "........." }));
}

TEST_F(ArcadeGrid, ABombBlastsEveryPlacedPieceWithinItsReach)
{
    CGame& game = Arcade();
    Grid(game, { "000000000", "111111111", "111111111" });
    // Right of (0, 4), upper part, its right taken: below left, in a new row.
    EXPECT_TRUE(Fire(game, 0, 4, Shot(2, 206, 219, KIND_BOMB)));
    EXPECT_EQ(Count(SOUND_BOMB), 1);
    // Seven pieces and the bomb itself, 8 x 100. The bomb lies at (179, 255), and the farthest
    // pieces it takes are at a squared distance of 48 x 48 + 32 x 32 = 64 x 64 + 32 x 32 = 5120 or
    // less. The nearest it leaves are at 80 x 80 + 32 x 32 = 7424.
    EXPECT_EQ(game.mLevelScore, 800.0f);
    EXPECT_EQ(gGridHitCount, 8);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", "11...1111", "11....111", "........." }));
}

TEST_F(ArcadeGrid, AColourBombRecoloursTheGroupsAroundItAndBurstsNothing)
{
    CGame& game = Arcade();
    Grid(game, { "000000000", "..44.55..", "....3...." });
    // Left of (1, 5), upper part, (1, 4) free.
    EXPECT_TRUE(Fire(game, 1, 5, Shot(0, 232, 188, KIND_COLOR_BOMB)));
    EXPECT_EQ(Count(SOUND_RECOLOR_FENIX_TR), 1);
    EXPECT_EQ(game.mLevelScore, 0.0f);
    // The bomb leaves no piece behind. The pieces of colour 5 now outnumber what a burst needs but
    // stay, and the top row keeps its colour although it touches the bomb.
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", "..55.55..", "....5...." }));
    // The floods around the bomb have to clear their marks, or the next count would skip these
    // pieces.
    for (const GridRow& row : game.mGrid)
        for (const Piece& p : row)
            EXPECT_FALSE(p.mHasFront);
}
