/*
 * Runs whole arcade ticks through CGame::Update() and checks what one tick does to the grid, the
 * shots, the timers, the danger-line marker and the end of a level. A test takes a game from
 * Arcade() or Still(), draws its grid from text, sets timers or adds shots, and only then updates
 * and reads the game's fields. Loops over cases ask for a new game each time, which replaces the
 * one before, so no reference into a game may outlive its pass. mApp, mProfile and the globals are
 * not remade between passes, so tests that count sounds or look for calls must mind what earlier
 * passes left there.
 */
#include "ArcadeTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/util/Random.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/play/FlyingVorns.h"

#include <algorithm>

using namespace Kolvi;

namespace {

class ArcadeTick : public KolviTest::ArcadeTest {
protected:
    void SetUp() override
    {
        ArcadeTest::SetUp();
        // Seeded after the base set-up, so what the ticks draw does not depend on how many numbers
        // the set-up used.
        SeedRandom(5);
        mProfile.mLives[MODE_ARCADE] = 2;
    }

    // A game whose grid stands still (the stop timer runs) unless told.
    CGame& Still()
    {
        // Arcade() puts the stop timer's remaining time back to 0, so it has to be started after
        // that call.
        CGame& game = Arcade();
        game.mStopTimer = { 1200, 1000 };
        return game;
    }
    // Rows of one placed piece (column 1) each, row 0 at y bottomY.
    static void Column(CGame& game, size_t rows, float bottomY)
    {
        // Only column 1 is filled, which is why the tests that use this read mGrid[r][1].
        std::vector<std::string> text(rows, ".1.......");
        Grid(game, text, 2, bottomY);
    }
    bool Logged(const std::string& call) const
    {
        // The whole recorded string must match; part of a call is not found.
        return std::find(mApp.mCalls.begin(), mApp.mCalls.end(), call) != mApp.mCalls.end();
    }
};

} // namespace

TEST_F(ArcadeTick, TheDescentSlowsAsTheGridGrows)
{
    // The fraction is rows / 18, held at 0.93: 9 rows give 0.5, while 18 and 19 rows both give
    // 0.93, so a tall grid still creeps down by about 0.018 a tick. The 5-row case has its own
    // flat speed, which is above the track's 0.25.
    struct Case {
        size_t rows;
        float fraction; // 0: the flat 0.3
    };
    const Case cases[] = { { 5, 0.0f }, { 9, 0.5f }, { 10, 10.0f / 18.0f }, { 18, 0.93f }, { 19, 0.93f } };
    for (const Case& c : cases) {
        CGame& game = Arcade();
        // With row 0 at y 100 even the shortest grid, 5 rows, has its top row at -28, so no new
        // top row joins during the tick.
        Column(game, c.rows, 100.0f);
        game.Update();
        // The sum is done in double and rounded to float once at the end. The checks below are
        // exact, so another order of rounding could fail them.
        const float v = c.fraction == 0.0f ? 0.3f : static_cast<float>(0.25 - (0.25 - 0.001) * c.fraction);
        EXPECT_EQ(game.mGrid[0][1].mY, 100.0f + v) << c.rows;
        EXPECT_EQ(game.mGrid[c.rows - 1][1].mY, 100.0f - 32.0f * static_cast<float>(c.rows - 1) + v) << c.rows;
    }
    // Pins the formula to a value worked by hand: 0.25 - 0.249 x 0.5 = 0.1255.
    EXPECT_NEAR(static_cast<float>(0.25 - (0.25 - 0.001) * 0.5f), 0.1255f, 1e-7f);
}

TEST_F(ArcadeTick, BonusTimersMoveTheGridBackSlowOrNotAtAll)
{
    struct Case {
        TickTimer CGame::*timer;
        float move;
    };
    // The speed of the 9-row grid used below, 9 / 18 being 0.5. The slow timer halves it to about
    // 0.063.
    const float v = static_cast<float>(0.25 - (0.25 - 0.001) * 0.5f);
    // The back timer's move is written as a rounded 99.4 less 100, so that adding 100 again gives
    // exactly the float the game gets from 100 - 0.6.
    const Case cases[] = {
        { &CGame::mBackTimer, static_cast<float>(100.0f - 0.6) - 100.0f },
        { &CGame::mSlowTimer, v / 2.0f },
        { &CGame::mStopTimer, 0.0f },
        { &CGame::mWinTimer, 0.0f },
    };
    for (const Case& c : cases) {
        // Not Still(): a running stop timer would hold the grid in every case and hide what the
        // other timers do.
        CGame& game = Arcade();
        Column(game, 9, 100.0f);
        (game.*c.timer).mRemaining = 50;
        // The win timer stands above all: the back timer runs beside it.
        if (c.timer == &CGame::mWinTimer)
            game.mBackTimer.mRemaining = 50;
        game.Update();
        EXPECT_EQ(game.mGrid[0][1].mY, 100.0f + c.move);
    }
}

TEST_F(ArcadeTick, ANewTopRowComesWhenTheTopRowsFirstPieceReachesZero)
{
    struct Case {
        float topY;
        size_t rows;
    };
    for (const Case& c : { Case { -0.01f, 2 }, Case { 0.0f, 3 } }) {
        CGame& game = Still();
        // Grid() takes the y of row 0, and the top row of two lies 32 higher, at topY. The grid
        // does not move here, so topY is also what the tick tests: -0.01 adds no row and 0 does.
        Grid(game, { "..1......", ".1......." }, 2, c.topY + 32.0f);
        game.mGridRowsMade = 2;
        game.Update();
        ASSERT_EQ(game.mGrid.size(), c.rows) << c.topY;
        if (c.rows == 3) {
            // One row height above the old top row at 0. Row types alternate, so row 2 has type 2
            // again, like row 0.
            EXPECT_EQ(game.mGrid[2][0].mY, -32.0f);
            EXPECT_EQ(game.mGrid[2][0].mTrack, 2);
        }
    }
    // A top row without a placed piece adds nothing.
    CGame& game = Still();
    // The top row lies at y 8, already past zero, so only the lack of a placed piece keeps a new
    // row away.
    Grid(game, { ".........", ".1......." }, 2, 40.0f);
    game.Update();
    EXPECT_EQ(game.mGrid.size(), 2u);
}

TEST_F(ArcadeTick, ANearShotPassesAnInnerCellButSticksAtTheEdges)
{
    // Numbers in the cases are squared distances from the cell: (20, 10) gives 400 + 100 = 500. A
    // near shot at an inner column also has to be close two steps ahead, 12 pixels on at speed 6;
    // in columns 0 and 8 being near is enough. At 776 the shot is not near, and then the edge does
    // not help.
    struct Case {
        int32_t column;
        float dx; // shot after its move, from the cell
        float dy;
        bool sticks;
    };
    const Case cases[] = {
        { 4, 20, 10, false }, // 500 near; ahead (32, 10): 1124
        { 0, 20, 10, true },
        { 8, 20, 10, true },
        { 4, 6, 10, true }, // 136 near; ahead (18, 10): 424
        { 4, 26, 10, false }, // 776: not near
        { 0, 26, 10, false },
    };
    for (const Case& c : cases) {
        CGame& game = Still();
        std::string row0(9, '.');
        row0[static_cast<size_t>(c.column)] = '1';
        Grid(game, { "000000000", ".........", ".........", row0 });
        const Piece& cell = game.mGrid[0][static_cast<size_t>(c.column)];
        // Set one step back, as Update() moves the shot by its velocity of 6 before testing for a
        // hit.
        Piece shot = Shot(2, cell.mX + c.dx - 6.0f, cell.mY + c.dy, KIND_PLAIN);
        shot.mVelX = 6.0f;
        game.mShots.push_back(shot);
        game.Update();
        EXPECT_EQ(game.mShots.empty(), c.sticks) << c.column << " " << c.dx;
    }
}

TEST_F(ArcadeTick, TheHitPointTwoStepsAheadDecides)
{
    // Two steps ahead at (10, 19): 461 sticks; at (11, 19): 482 passes.
    struct Case {
        float aheadX;
        bool sticks;
    };
    // After the move the shot is at (8, 19) or (9, 19), squared 425 or 442, which is near in both
    // cases. Only the point two steps ahead differs, so it alone decides.
    for (const Case& c : { Case { 10, true }, Case { 11, false } }) {
        CGame& game = Still();
        Grid(game, { "000000000", ".........", ".........", "....1...." });
        const Piece& cell = game.mGrid[0][4];
        // After the move the shot is at (aheadX - 2, 19) and its velocity is (1, 0).
        Piece shot = Shot(2, cell.mX + c.aheadX - 3.0f, cell.mY + 19.0f, KIND_PLAIN);
        shot.mVelX = 1.0f;
        game.mShots.push_back(shot);
        game.Update();
        EXPECT_EQ(game.mShots.empty(), c.sticks) << c.aheadX;
    }
}

TEST_F(ArcadeTick, AStuckShotBecomesAGridPieceAndEndsTheTick)
{
    CGame& game = Still();
    Grid(game, { "000000000", ".........", ".........", "....1...." });
    game.mGuideTimer = { 4000, 100 };
    game.mProgressTarget = 0.5f;
    // Used only to place the shot. After the tick mGrid[0] is another row, so the stuck piece has
    // to be looked up afresh.
    const Piece& cell = game.mGrid[0][4];
    // Under the hit piece's upper part: into a new row 0.
    Piece shot = Shot(2, cell.mX + 4.0f, cell.mY + 15.0f, KIND_PLAIN);
    // Differs from the grid's 32, so the checks can tell a size kept from the shot from one set
    // for the grid: the width stays 36, the height becomes 32, and the target height is a fifth of
    // 36, or 7.2.
    shot.mWidth = 36;
    shot.mHeight = 36;
    shot.mArmed = true;
    game.mShots.push_back(shot);
    game.Update();
    ASSERT_TRUE(game.mShots.empty());
    // A new top row (the top row was at y 127) and a new row 0 under the
    // hit piece.
    ASSERT_EQ(game.mGrid.size(), 6u);
    const Piece& stuck = game.mGrid[0][4];
    EXPECT_EQ(stuck.mState, PIECE_PLACED);
    EXPECT_EQ(stuck.mHeight, 32.0f);
    EXPECT_EQ(stuck.mWidth, 36.0f);
    EXPECT_EQ(stuck.mTargetWidth, 36.0f);
    EXPECT_EQ(stuck.mTargetHeight, 0.2f * 36.0f);
    EXPECT_EQ(stuck.mResizeStep, 3.0f);
    EXPECT_FALSE(stuck.mArmed);
    EXPECT_EQ(stuck.mTrackData, nullptr);
    // The tick ended: the guide timer and the bar stood still.
    EXPECT_EQ(game.mGuideTimer.mRemaining, 100);
    // The target of 0.5 was waiting, so a tick that ran to its end would have moved the bar.
    EXPECT_EQ(game.mProgressShown, 0.0f);
    // With no shot left to stick, this tick runs through and the guide timer counts again.
    game.Update();
    EXPECT_EQ(game.mGuideTimer.mRemaining, 99);
}

TEST_F(ArcadeTick, RocketsFlyOnThroughTheCellsTheyTake)
{
    CGame& game = Still();
    Grid(game, { "000000000", "...1.....", "....1...." });
    const Piece& cell = game.mGrid[0][4];
    Piece rocket = Shot(0, cell.mX + 4.0f, cell.mY + 10.0f, KIND_ROCKET);
    game.mShots.push_back(rocket);
    game.Update();
    ASSERT_EQ(game.mShots.size(), 1u);
    EXPECT_EQ(game.mShots[0].mState, PIECE_FLYING);
    // The rocket was made with colour 0 and now has the colour of the cell it took.
    EXPECT_EQ(game.mShots[0].mColor, 1u);
    EXPECT_EQ(game.mGrid[0][4].mState, PIECE_GONE);
    EXPECT_EQ(game.mGrid.size(), 4u); // a new top row, and row 0 kept
}

TEST_F(ArcadeTick, TheLevelIsLostThirteenPixelsBelowTheLine)
{
    // y is that of the lowest placed piece. The line works out at 470 (414 lies 56 above it in the
    // marker test), so 483 is the first whole pixel that loses. The profile's life count picks the
    // banner: 1 still means another try, and only 0 is the end of the game.
    struct Case {
        float y;
        int32_t lives;
        bool lost;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        { 482.0f, 2, false, "", "" },
        { 483.0f, 2, true, "TRY_AGAIN", "LOST_LIVE" },
        { 483.0f, 1, true, "TRY_AGAIN", "LOST_LIVE" },
        { 483.0f, 0, true, "GAME_OVER", "" },
    };
    for (const Case& c : cases) {
        // The recorded calls and sounds outlive each game, so without this the count of
        // SOUND_DEFEAT would grow from case to case.
        mApp.mCalls.clear();
        mApp.mSounds.clear();
        mProfile.mLives[MODE_ARCADE] = c.lives;
        CGame& game = Still();
        game.mBanner = Banner {};
        Grid(game, { "000000000", "1........" }, 2, c.y);
        game.Update();
        EXPECT_EQ(game.mLost, c.lost) << c.y;
        if (!c.lost)
            continue;
        EXPECT_TRUE(Logged("stop music 1"));
        EXPECT_EQ(Count(SOUND_DEFEAT), 1);
        EXPECT_EQ(game.mLoseTimer.mDuration, 400);
        // Still full: the tick that starts the lose timer does not count it down.
        EXPECT_EQ(game.mLoseTimer.mRemaining, 400);
        EXPECT_EQ(game.mBanner.mTitle, c.title);
        EXPECT_EQ(game.mBanner.mText, c.text);
        EXPECT_EQ(game.mBanner.mDuration, 400);
        // Headless there is no copy of the screen.
        EXPECT_EQ(gGreyScreen, nullptr);
    }
}

TEST_F(ArcadeTick, AfterTheLossTheCellsStandAndAreNotHit)
{
    // Without the stop timer the grid would sink in play, so a y that stays the same shows that
    // the loss itself holds it.
    CGame& game = Arcade();
    Grid(game, { "000000000", "....1...." }, 2, 483.0f);
    game.Update();
    ASSERT_TRUE(game.mLost);
    const Piece& cell = game.mGrid[0][4];
    // The squared distance is 16 + 100 = 116, close enough to stick while the game is still
    // running.
    Piece shot = Shot(2, cell.mX + 4.0f, cell.mY + 10.0f, KIND_PLAIN);
    game.mShots.push_back(shot);
    const float y = game.mGrid[0][4].mY;
    // Counted after the losing tick, because that tick can still add a top row of its own.
    const size_t rows = game.mGrid.size();
    game.Update();
    EXPECT_EQ(game.mGrid[0][4].mY, y);
    EXPECT_EQ(game.mGrid[0][4].mState, PIECE_PLACED);
    EXPECT_EQ(game.mShots.size(), 1u);
    EXPECT_EQ(game.mGrid.size(), rows);
}

TEST_F(ArcadeTick, TheGreyCopyWeighsRedGreenAndBlueAndKeepsAlpha)
{
    struct Case {
        uint32_t pixel;
        uint32_t grey;
    };
    // The weights are 0.30, 0.59 and 0.11, and the fraction is cut off: 76.5 becomes 76, or 4C.
    // The parts are added before the cut: 3 + 11.8 + 3.3 = 18.1 gives 18, or 12 in hex, where
    // cutting each part first would give 17.
    const Case cases[] = {
        { 0xFF000000u, 0xFF000000u },
        { 0x80FF0000u, 0x804C4C4Cu }, // 76.5
        { 0x1200FF00u, 0x12969696u }, // 150.45
        { 0x000000FFu, 0x001C1C1Cu }, // 28.05
        { 0xFF0A141Eu, 0xFF121212u }, // 3 + 11.8 + 3.3
        { 0xFFFFFFFFu, 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        uint32_t p = c.pixel;
        GreyPixels(&p, 1);
        EXPECT_EQ(p, c.grey) << std::hex << c.pixel;
    }

    auto* copy = new MemoryImage();
    copy->Create(2, 1);
    copy->GetBits()[0] = 0xFFFF0000u;
    copy->GetBits()[1] = 0x7F00FF00u;
    // The loss takes this very image as gGreyScreen and greys it in place, so the test reads the
    // result through copy.
    mApp.mScreenCopy = copy;
    CGame& game = Still();
    Grid(game, { "000000000", "1........" }, 2, 483.0f);
    game.Update();
    ASSERT_EQ(gGreyScreen, copy);
    EXPECT_EQ(copy->GetBits()[0], 0xFF4C4C4Cu);
    EXPECT_EQ(copy->GetBits()[1], 0x7F969696u);
}

TEST_F(ArcadeTick, TheAlarmOpensWithinOneHundredAndElevenPixels)
{
    // With the line at 470, y 358 is 112 away and leaves the marker closed, while 359 is 111 away
    // and starts to open it. Alpha gains 3 in that first tick.
    for (const auto& [y, state] : { std::pair { 358.0f, EYE_CLOSED }, std::pair { 359.0f, EYE_OPENING } }) {
        CGame& game = Still();
        Grid(game, { "000000000", "1........" }, 2, y);
        game.Update();
        EXPECT_EQ(game.mEyeMarkers[0].mState, state) << y;
        EXPECT_EQ(game.mEyeMarkers[0].mAlpha, state == EYE_OPENING ? 3 : 0);
    }
}

TEST_F(ArcadeTick, TheAlarmedMarkerRunsItsSparkGlowAndBlinks)
{
    CGame& game = Still();
    Grid(game, { "000000000", "1........" }, 2, 414.0f); // d = 56: level 5
    // Stays valid through the test, since Grid() replaces only the grid and not the markers.
    EyeMarker& marker = game.mEyeMarkers[0];
    marker.mState = EYE_ALARMED;
    marker.mAlpha = 255;
    marker.mTrackOrSegments = 2;
    marker.mEyePeriod = 10;
    game.mPoleLeft.mX = 10;
    game.mPoleLeft.mWidth = 20;
    // The spark runs from 23 to 23 + 2 x 40 (the context's danger line).
    MemoryImage deadline;
    deadline.Create(40, 20);
    mApp.mDeadline = &deadline;
    // At its right end, 23 + 80, so the next tick sends the spark back to 23. From there it moves
    // 3 a tick.
    game.mAlarmSparkX = 103;
    game.mAlarmGlowAlpha = 250;
    game.mAlarmGlowFalling = false;
    // Makes the next tick number 200, the one that plays the warning. The count is still 1 after
    // tick 205.
    game.mUpdateCount = 199;
    game.Update(); // tick 200
    EXPECT_EQ(game.mAlarmSparkX, 23);
    EXPECT_EQ(game.mAlarmGlowAlpha, 252);
    EXPECT_EQ(Count(SOUND_WARNING), 1);
    EXPECT_EQ(marker.mDangerLevel, 5);
    EXPECT_EQ(marker.mEyePeriod, 5);
    EXPECT_EQ(marker.mState, EYE_ALARMED);
    game.Update();
    EXPECT_EQ(game.mAlarmSparkX, 26);
    EXPECT_EQ(game.mAlarmGlowAlpha, 254);
    game.Update();
    // The tick that turns the glow round leaves its alpha alone: 250, 252, 254, then 254 again
    // while the direction flips. The lower end at 126 works the same way.
    EXPECT_TRUE(game.mAlarmGlowFalling);
    EXPECT_EQ(game.mAlarmGlowAlpha, 254);
    // The glow falls to 126 and turns back.
    game.mAlarmGlowAlpha = 128;
    game.Update();
    EXPECT_EQ(game.mAlarmGlowAlpha, 126);
    game.Update();
    EXPECT_FALSE(game.mAlarmGlowFalling);
    EXPECT_EQ(game.mAlarmGlowAlpha, 126);
    game.Update();
    EXPECT_EQ(game.mAlarmGlowAlpha, 128);
    // Of ticks 200 to 205 only 203 steps the spark's cel.
    EXPECT_EQ(game.mAlarmSparkFrame, CelRowCount(gGameImages.mSparkSleif) > 1 ? 1 : 0);
    EXPECT_EQ(Count(SOUND_WARNING), 1);

    // A danger level below 2 keeps the blink period.
    Grid(game, { "000000000", "1........" }, 2, 449.0f); // d = 21: level 1
    // The earlier ticks at level 5 had set the period to 5. It is put back to 10 to show that
    // level 1 leaves it alone.
    marker.mEyePeriod = 10;
    game.Update();
    EXPECT_EQ(marker.mDangerLevel, 1);
    EXPECT_EQ(marker.mEyePeriod, 10);
    // 112 or more above the line closes it.
    Grid(game, { "000000000", "1........" }, 2, 358.0f);
    game.Update();
    EXPECT_EQ(marker.mState, EYE_CLOSING);
    EXPECT_EQ(marker.mAlpha, 252);
    // deadline is a local of this test, so mApp must not keep pointing at it.
    mApp.mDeadline = nullptr;
}

TEST_F(ArcadeTick, AnEmptyBottomRowGoesInTheSameTick)
{
    CGame& game = Still();
    // The top row lies at 50 - 64 = -14, so no new row comes and the size shows removals alone.
    // The middle row is empty too, but one tick takes only the bottom one.
    Grid(game, { "000000000", ".........", "...1....." }, 2, 50.0f);
    game.mGrid[0][3].mState = PIECE_GONE;
    game.Update();
    ASSERT_EQ(game.mGrid.size(), 2u);
    EXPECT_EQ(Picture(game), (std::vector<std::string> { "000000000", "........." }));
    // A falling piece holds its row.
    Grid(game, { "000000000", ".........", "...1....." }, 2, 50.0f);
    game.mGrid[0][3].mState = PIECE_FALLING;
    game.Update();
    EXPECT_EQ(game.mGrid.size(), 3u);
}

TEST_F(ArcadeTick, AFullBarWinsAtOnceAndTheWinSoundFollowsFiftyTicksLater)
{
    CGame& game = Arcade();
    Column(game, 9, 300.0f);
    game.mEyeMarkers[0].mState = EYE_ALARMED;
    game.mEyeMarkers[0].mAlpha = 255;
    game.mComplete = true;
    // The first Update() below already counts: 50 runs out on the 50th tick, which is why ticks
    // starts at 1 there.
    game.mFullBarTimer = { 50, 50 };
    game.Update();
    EXPECT_EQ(game.mBanner.mTitle, "LEVEL_UP");
    EXPECT_EQ(game.mBanner.mText, "CONGRA");
    EXPECT_EQ(game.mBanner.mDuration, 480);
    EXPECT_EQ(game.mWinTimer.mRemaining, 500);
    EXPECT_TRUE(Logged("stop music 1"));
    EXPECT_EQ(Count(SOUND_WIN), 0);
    // Taken after the winning tick. No stop timer runs here, so the later check shows that the win
    // holds the grid.
    const float y = game.mGrid[0][1].mY;
    int ticks = 1;
    // The limit of 100 ends the loop if the sound never comes, and the check on ticks then fails.
    while (Count(SOUND_WIN) == 0 && ticks < 100) {
        game.Update();
        ++ticks;
    }
    EXPECT_EQ(ticks, 50);
    EXPECT_TRUE(game.mWinSoundPlayed);
    game.Update();
    EXPECT_EQ(Count(SOUND_WIN), 1);
    EXPECT_EQ(game.mGrid[0][1].mY, y);
    // The alarmed marker closed at the first tick and fades out.
    EXPECT_EQ(game.mEyeMarkers[0].mState, EYE_CLOSING);
}

TEST_F(ArcadeTick, AShotThatHitsAFlyerIsUsedUpButARocketFliesOn)
{
    FlyingVorns flyers;
    flyers.mSounds = &mApp;
    // The game reaches the flyers through this global, which points at a local and so must be
    // cleared before the test returns.
    gGameFlyers = &flyers;
    for (const int32_t kind : { KIND_PLAIN, KIND_ROCKET }) {
        CGame& game = Still();
        Grid(game, { "000000000", "1........" }, 2, 100.0f);
        Flyer flyer;
        flyer.mX = 400;
        flyer.mY = 400;
        flyer.mState = FLYER_FLYING;
        flyer.mSizeClass = 3;
        flyer.mFramePeriod = 4;
        // Built anew for each kind, because the hit in the first pass leaves the flyer free.
        flyers.mFlyers = { flyer };
        // Five pixels from the flyer and some 300 below the grid, so no cell can take the shot
        // first.
        game.mShots.push_back(Shot(2, 400, 405, kind));
        game.mGuideTimer = { 4000, 100 };
        game.Update();
        EXPECT_EQ(flyers.mFlyers[0].mState, FLYER_FREE) << kind;
        EXPECT_EQ(game.mLevelScore, 300.0f) << kind;
        EXPECT_EQ(game.mShots.size(), kind == KIND_ROCKET ? 1u : 0u) << kind;
        // Used up, the shot ended the tick.
        EXPECT_EQ(game.mGuideTimer.mRemaining, kind == KIND_ROCKET ? 99 : 100) << kind;
    }
    gGameFlyers = nullptr;
}

TEST_F(ArcadeTick, AColourBombRecoloursWithoutBecomingAGridPiece)
{
    CGame& game = Still();
    Grid(game, { "000000000", "..44.55..", "....3...." });
    // Row 1 is shifted, so its left 5 is at (243, 191), 11 right of the bomb and 3 below it:
    // squared 130, a hit. The 4s and the 3 nearby then take that colour, 5.
    game.mShots.push_back(Shot(0, 232, 188, KIND_COLOR_BOMB));
    game.Update();
    EXPECT_TRUE(game.mShots.empty());
    const std::vector<std::string> rows = Picture(game);
    // Four rows also means that the bomb made no new row 0 for itself, as a shot that sticks below
    // the grid does.
    ASSERT_EQ(rows.size(), 4u); // a new top row came first
    EXPECT_EQ(rows[2], "..55.55..");
    EXPECT_EQ(rows[3], "....5....");
    EXPECT_EQ(Count(SOUND_RECOLOR_FENIX_TR), 1);
}
