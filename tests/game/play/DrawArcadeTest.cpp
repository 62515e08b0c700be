/*
 * Draws single arcade frames into a recording screen and checks the danger line, its ends,
 * warnings, eyes and spark, and then the grid. SetUp gives the images and the one eye marker
 * distinct sizes, frames and alphas, so a wrong source shows up in the recorded calls. A test
 * changes the stage or the marker's state, calls Draw and looks up the calls by image. The slide
 * of 40 set in SetUp is part of the expected x positions.
 */
#include "DrawTestSupport.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"

using namespace Kolvi;
using namespace KolviTest;

namespace {

class DrawArcade : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        gGameMode = MODE_ARCADE;
        mApp.mDeadline = &mTile;
        // Stages 0 and 3 are the two layouts under test, so images are set for these alone. The
        // game gets raw pointers to members of the fixture.
        for (int stage : { 0, 3 }) {
            mApp.mWarningImages[stage] = &mWarning;
            mApp.mDeadlineConnectorImages[stage] = &mEnd;
        }
        mTile.mWidth = 40;
        mTile.mHeight = 20;
        mWarning.mWidth = mWarning.mHeight = 20;
        mEnd.mWidth = mEnd.mHeight = 16;
        CGame& game = Running();
        game.mSlideX = 40;
        game.mEyeAlarmImage = Shared("eye_alarm", 6);
        mSpark = Shared("spark_sleif", 6);
        EyeMarker m;
        // In arcade mode this field gives the length of the line: five tiles at stage 0, while
        // stage 3 draws two.
        m.mTrackOrSegments = 5;
        m.mEye1X = 60;
        m.mEye1Y = 520;
        m.mEye2X = 660;
        m.mEye2Y = 522;
        m.mEye1Frame = 1;
        m.mEye2Frame = 3;
        m.mAlpha = 70;
        game.mEyeMarkers = { m };
        game.mAlarmGlowAlpha = 90;
        game.mAlarmSparkX = 300;
        game.mAlarmSparkY = 510;
        game.mAlarmSparkFrame = 2;
    }

    MemoryImage mTile;
    MemoryImage mWarning;
    MemoryImage mEnd;
    Image* mSpark = nullptr;
};

} // namespace

TEST_F(DrawArcade, TheDangerLineItsEndsAndEyesByStageAndState)
{
    CGame& game = *mGame;
    Image* eye = game.mEyeAlarmImage;
    for (int stage : { 0, 3 }) {
        mApp.mStage = stage;
        const bool s3 = stage == 3;
        for (int32_t state : { EYE_CLOSED, EYE_OPENING, EYE_ALARMED, EYE_CLOSING }) {
            // The recorder keeps its calls between frames, so it is emptied before each state is
            // drawn.
            Clear();
            game.mEyeMarkers[0].mState = state;
            game.Draw(&mG);
            const bool alarmed = state == EYE_ALARMED;
            // The line: L.x + L.width / 2 = 50, then 40 px tiles.
            const std::vector<DrawCall> tiles = Of(&mTile);
            ASSERT_EQ(tiles.size(), s3 ? 2u : 5u);
            for (size_t i = 0; i < tiles.size(); ++i) {
                // At stage 0 the tiles start at 50 + 40 + 15 = 105 and go on in steps of 40 up to
                // 265; at stage 3 they stand at 115 and 155.
                EXPECT_EQ(tiles[i].mX, 50 + static_cast<int>(i) * 40 + 40 + (s3 ? 25 : 15));
                EXPECT_EQ(tiles[i].mY, 534);
                EXPECT_EQ(tiles[i].mDrawMode, alarmed ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
                // In the alarm the glow value 90 goes into the colour channels and not into the
                // alpha, because additive drawing takes its strength from the colour.
                EXPECT_EQ(tiles[i].mColor, alarmed ? Color(90, 90, 90) : Color::White);
            }
            const std::vector<DrawCall> warnings = Of(&mWarning);
            ASSERT_EQ(warnings.size(), 2u);
            EXPECT_EQ(warnings[0].mX, 60 + 40 + (s3 ? 24 : 7));
            // The warnings and the ends follow the height of the eye on their side: 520 + 7 and
            // 522 + 7 here, 520 + 5 and 522 + 5 for the ends.
            EXPECT_EQ(warnings[0].mY, 527);
            EXPECT_EQ(warnings[1].mX, 660 + 40 + (s3 ? -11 : 7));
            EXPECT_EQ(warnings[1].mY, 529);
            const std::vector<DrawCall> ends = Of(&mEnd);
            ASSERT_EQ(ends.size(), 2u);
            EXPECT_EQ(ends[0].mSlot, "BlitMirrored");
            EXPECT_EQ(ends[0].mX, 50 + 40 + (s3 ? 22 : 8));
            EXPECT_EQ(ends[0].mY, 525);
            EXPECT_EQ(ends[1].mSlot, "Blit");
            // The right pole's x and a quarter of the left pole's width.
            EXPECT_EQ(ends[1].mX, 699 + 25 + 40 + (s3 ? -18 : -8));
            EXPECT_EQ(ends[1].mY, 527);
            EXPECT_EQ(ends[1].mColor, Color::White);
            EXPECT_EQ(ends[1].mDrawMode, DRAWMODE_NORMAL);

            const std::vector<DrawCall> eyes = Of(eye);
            const std::vector<DrawCall> sparks = Of(mSpark);
            if (state == EYE_CLOSED) {
                EXPECT_TRUE(eyes.empty());
                EXPECT_TRUE(sparks.empty());
                // A closed eye draws neither eyes nor spark, so the indexed checks below have
                // nothing to read.
                continue;
            }
            ASSERT_EQ(eyes.size(), 2u);
            EXPECT_EQ(eyes[0].mX, 60 + 40 + (s3 ? 15 : 0));
            EXPECT_EQ(eyes[0].mY, 520);
            // Frames are 36 high and stacked, so frame 1 starts at 36, frame 3 at 108 and the
            // spark's frame 2 at 72.
            EXPECT_EQ(eyes[0].mSourceRect.mY, 36);
            EXPECT_EQ(eyes[1].mX, 660 + 40 + (s3 ? -17 : 0));
            EXPECT_EQ(eyes[1].mSourceRect.mY, 108);
            // The marker's alpha of 70 counts while the eye opens or closes; an alarmed eye is
            // drawn at full strength.
            const Color expected = alarmed ? Color::White : Color(255, 255, 255, 70);
            EXPECT_EQ(eyes[0].mColor, expected);
            EXPECT_EQ(eyes[1].mColor, expected);
            if (alarmed) {
                ASSERT_EQ(sparks.size(), 1u);
                EXPECT_EQ(sparks[0].mX, 300 + 40 + (s3 ? -20 : 0));
                EXPECT_EQ(sparks[0].mY, 510);
                EXPECT_EQ(sparks[0].mSourceRect.mY, 72);
                // The spark has to lie under the eyes, so its call comes first.
                EXPECT_LT(IndexOf(mSpark), IndexOf(eye));
            } else {
                EXPECT_TRUE(sparks.empty());
            }
        }
    }
}

TEST_F(DrawArcade, TheGridIsDrawnRowByRowAfterTheLine)
{
    CGame& game = *mGame;
    Image* looks[3];
    // The number in the key is the piece's colour, so the image found in a call names the cell
    // that was drawn.
    const char* keys[] = { "vorn0_g", "vorn1_g", "vorn2_g" };
    for (int i = 0; i < 3; ++i)
        looks[i] = Add(keys[i], 3);
    Piece p;
    p.mState = PIECE_PLACED;
    p.mX = 200;
    p.mY = 100;
    game.mGrid.assign(2, GridRow(2));
    game.mGrid[0][0] = p;
    // Row by row the colours come as 2, 0, 1. This differs from the numeric order, so drawing
    // sorted by colour would fail the checks.
    game.mGrid[0][0].mColor = 2;
    game.mGrid[1][0] = p;
    game.mGrid[1][0].mColor = 0;
    game.mGrid[1][1] = p;
    game.mGrid[1][1].mColor = 1;
    game.Draw(&mG);
    EXPECT_LT(IndexOf(&mTile), IndexOf(looks[2]));
    EXPECT_LT(IndexOf(looks[2]), IndexOf(looks[0]));
    EXPECT_LT(IndexOf(looks[0]), IndexOf(looks[1]));
    // The free cell (state 0) draws nothing.
    EXPECT_EQ(Of(looks[0]).size() + Of(looks[1]).size() + Of(looks[2]).size(), 3u);
}
