/*
 * Draws single pieces and a short chain into a recording screen and reads back which image was
 * used, by which kind of blit, where, and with what matrix or colour. Draw is the full path, which
 * turns and scales pieces; DrawSimple is the cheap path, which puts resting pieces at whole
 * pixels. Both read shared globals that the fixture sets: the game mode, the slide and the track
 * point angles. Recorded calls pile up, so a test clears them before each case whose calls it
 * counts.
 */
#include "DrawTestSupport.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/play/Chain.h"

#include <cmath>

using namespace Kolvi;
using namespace KolviTest;

namespace {

class DrawVorns : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        gGameMode = MODE_ADVENTURE;
        // The slide is added to x but not to y, so a piece at (100, 200) is expected from (140,
        // 200) on. A value other than zero exposes a path that forgets it.
        Running().mSlideX = 40;
        // One track of 100 points running right; points 50 on run left.
        gTrackPointAngles.assign(1, std::vector<TrackPointAngle>(100, TrackPointAngle { 0.25f, false }));
        // The tests use 10.5 for an unflipped point and 60.5 for a flipped one; both have the same
        // angle, so a difference in the drawing comes from the flip alone.
        for (size_t i = 50; i < 100; ++i)
            gTrackPointAngles[0][i].mFlip = true;
    }

    // A colour-3 piece in the given state at (100, 200).
    static Piece At(PieceState state)
    {
        Piece p;
        p.mState = state;
        p.mColor = 3;
        p.mX = 100;
        p.mY = 200;
        return p;
    }

    // The track position only chooses the point whose angle and flip apply. Where the piece is
    // drawn still comes from mX and mY, which At leaves at (100, 200).
    Piece Resting(float trackPos, uint32_t colour = 3)
    {
        Piece p = At(PIECE_PLACED);
        p.mTrackPos = trackPos;
        p.mColor = colour;
        return p;
    }
};

// Column 0 of the drawn matrix: where the image's x axis goes.
float MatrixXX(const DrawCall& call)
{
    return call.mMatrix.m[0][0];
}
// The sign of this entry shows which way the image is turned, which the cosine in MatrixXX cannot
// show.
float MatrixYX(const DrawCall& call)
{
    return call.mMatrix.m[1][0];
}

} // namespace

TEST_F(DrawVorns, AShotIsScaledThenRotatedAndArmedKindsShowTheirImage)
{
    Image* body = Add("vorn3");
    Image* look = Add("vorn3_g", 3);
    struct Case {
        int32_t mKind;
        int8_t mDirection;
        const char* mKey; // null: the flight look
    };
    // The direction counts for KIND_ROCKET: 3 shows the triple rocket's image, 4 the ninja's, and
    // 2 falls back to the flight look, as a plain shot does.
    const Case cases[] = {
        { KIND_BOMB, 1, "vorn_bomb" },
        { KIND_RAINBOW, 1, "vorn_rainbow" },
        { KIND_DRUNK_BOMB, 1, "vorn_alco" },
        { KIND_ROCKET_BOMB, 1, "vorn_rockb" },
        { KIND_COLOR_BOMB, 1, "vorn_c_bomb" },
        { KIND_ROCKET, 1, "vorn_rock" },
        { KIND_ROCKET, 3, "vorn_tr_rock" },
        { KIND_ROCKET, 4, "vorn_ninja" },
        { KIND_TRIPLE_ROCKET, 1, "vorn_tr_rock" },
        { KIND_NINJA, 1, "vorn_ninja" },
        { KIND_ROCKET, 2, nullptr },
        { KIND_PLAIN, 1, nullptr },
    };
    for (const char* key : { "vorn_bomb", "vorn_rainbow", "vorn_alco", "vorn_rockb", "vorn_c_bomb", "vorn_rock",
             "vorn_tr_rock", "vorn_ninja" })
        Add(key);
    for (const Case& c : cases) {
        Clear();
        Piece shot = At(PIECE_FLYING);
        shot.mArmed = true;
        shot.mKind = c.mKind;
        shot.mDirection = c.mDirection;
        // The size is a scale against the 36-pixel cel: 18 / 36 = 0.5 across and 57.6 / 36 = 1.6
        // down. Unequal scales are what make the order of scaling and rotating visible.
        shot.mWidth = 18;
        shot.mHeight = 57.6f;
        shot.mAngle = 0.5f;
        shot.mFlyFrame = 2;
        shot.Draw(mG);
        ASSERT_EQ(mScreen.mCalls.size(), 1u) << c.mKind;
        const DrawCall& call = mScreen.mCalls[0];
        EXPECT_EQ(call.mSlot, "BlitMatrix");
        Image* expected = c.mKey != nullptr ? Shared(c.mKey) : look;
        EXPECT_EQ(call.mSource, expected) << c.mKind << " " << int(c.mDirection);
        // A further 23 is added on both axes for an armed shot, while the unarmed body below is
        // centred 18 across: 100 + 18 + 40 = 158.
        EXPECT_FLOAT_EQ(call.mFX, 163.0f); // x + 23 + slide 40
        EXPECT_FLOAT_EQ(call.mFY, 223.0f);
        if (c.mKey == nullptr) {
            // The look has three cels of 36 rows, so frame 2 starts at 2 * 36 = 72.
            EXPECT_EQ(call.mSourceRect.mY, 72); // row mFlyFrame
        }
        // Scaled first, then rotated: the x axis is 0.5 long and turned.
        EXPECT_NEAR(MatrixXX(call), 0.5f * std::cos(0.5f), 1e-5);
        // Only the size of the turn is checked here, 0.5 * sin(0.5), about 0.24; either sign
        // passes.
        EXPECT_NEAR(std::fabs(MatrixYX(call)), 0.5f * std::sin(0.5f), 1e-5);
    }

    // Unarmed: the body, its centre half the height above y + 36.
    Clear();
    Piece shot = At(PIECE_FLYING);
    shot.mWidth = 18;
    shot.mHeight = 57.6f;
    shot.Draw(mG);
    ASSERT_EQ(Of(body).size(), 1u);
    EXPECT_EQ(Of(body)[0].mSlot, "BlitMatrix");
    EXPECT_FLOAT_EQ(Of(body)[0].mFX, 158.0f);
    // 200 + 36 - 28 = 208: half of 57.6 counts as 28, not 28.8, in the position, while the matrix
    // keeps the exact scale of 1.6.
    EXPECT_FLOAT_EQ(Of(body)[0].mFY, 208.0f);
    EXPECT_NEAR(MatrixXX(Of(body)[0]), 0.5f, 1e-6);
    EXPECT_NEAR(Of(body)[0].mMatrix.m[1][1], 1.6f, 1e-6);
}

// A piece in the gun has three ways to be drawn: at its current size by a rotated blit, as a shot
// while it is being resized, and as the flight look once it is armed and plain. The blocks below
// take them in that order.
TEST_F(DrawVorns, GunPiecesGrowFromTheBottomCentreAndArmedPlainOnesShowTheFlightLook)
{
    Image* body = Add("vorn3");
    Image* look = Add("vorn3_g", 3);
    Image* bombGun = Add("vorn_bomb_g");
    Image* bomb = Add("vorn_bomb");
    struct Case {
        int32_t mKind;
        bool mArmed;
        Image* mImage;
    };
    // One image per case: the plain body, the gun image of an unarmed bomb, and the bomb's own
    // image once it is armed. The placing is the same for all three.
    for (const Case& c : { Case { KIND_PLAIN, false, body }, Case { KIND_BOMB, false, bombGun },
             Case { KIND_BOMB, true, bomb } }) {
        Clear();
        Piece p = At(PIECE_IN_GUN);
        p.mKind = c.mKind;
        p.mArmed = c.mArmed;
        // The fraction is dropped before the offsets are worked out: 20.7 counts as 20, which
        // gives the 8 and 16 checked below.
        p.mWidth = 20.7f;
        p.mHeight = 20.7f;
        p.mAngle = 0.5f;
        p.Draw(mG);
        ASSERT_EQ(mScreen.mCalls.size(), 1u);
        const DrawCall& call = mScreen.mCalls[0];
        EXPECT_EQ(call.mSource, c.mImage);
        EXPECT_EQ(call.mSlot, "BlitRotated");
        // (36 - 20) / 2 = 8 right, 36 - 20 = 16 down, plus the slide.
        EXPECT_FLOAT_EQ(call.mFX, 148.0f);
        EXPECT_FLOAT_EQ(call.mFY, 216.0f);
        // The turning centre stays at half of the full 36-pixel cel and does not shrink with the
        // piece.
        EXPECT_FLOAT_EQ(call.mCenterX, 18.0f);
        EXPECT_DOUBLE_EQ(call.mAngle, 0.5f);
    }
    // A growing gun piece is drawn as a shot.
    Clear();
    Piece growing = At(PIECE_IN_GUN);
    // A resize direction other than zero is enough to leave the rotated blit for the matrix one,
    // although the state is still PIECE_IN_GUN.
    growing.mResizeDir = 1;
    growing.mAngle = 0.5f;
    growing.Draw(mG);
    ASSERT_EQ(mScreen.mCalls.size(), 1u);
    EXPECT_EQ(mScreen.mCalls[0].mSlot, "BlitMatrix");
    EXPECT_EQ(mScreen.mCalls[0].mSource, body);
    // The loaded plain piece: the flight look about (23, 23) at (x, y).
    Clear();
    Piece loaded = At(PIECE_IN_GUN);
    loaded.mArmed = true;
    loaded.mFlyFrame = 1;
    loaded.mAngle = -0.25f;
    loaded.Draw(mG);
    ASSERT_EQ(Of(look).size(), 1u);
    EXPECT_EQ(Of(look)[0].mSlot, "BlitRotated");
    EXPECT_FLOAT_EQ(Of(look)[0].mFX, 140.0f);
    EXPECT_FLOAT_EQ(Of(look)[0].mFY, 200.0f);
    EXPECT_FLOAT_EQ(Of(look)[0].mCenterX, 23.0f);
    EXPECT_FLOAT_EQ(Of(look)[0].mCenterY, 23.0f);
    EXPECT_EQ(Of(look)[0].mSourceRect, Rect(0, 36, 36, 36));
    // The cheap path draws no gun piece and no shot.
    Clear();
    // These reuse the loaded and the growing piece from above, so both gun variants are covered;
    // the copy differs from the loaded one only in its state.
    loaded.DrawSimple(mG);
    growing.DrawSimple(mG);
    Piece shot = loaded;
    shot.mState = PIECE_FLYING;
    shot.DrawSimple(mG);
    EXPECT_TRUE(mScreen.mCalls.empty());
}

TEST_F(DrawVorns, MoodsPickTheirStripsAndFlippedPointsMirror)
{
    Image* rolling = Add("vorn3_a", 40);
    Image* turned = Add("vorn3_v", 4);
    Image* turning = Shared("vorn3_in_a", 8);
    Image* asleep = Shared("vorn3_in_s", 6);
    Image* sleeping = Shared("vorn3_s", 4);
    struct Case {
        int32_t mMood;
        Image* mImage;
        int32_t mRow;
    };
    // The three counters get different values below (mFrame 7 or 3, mFlyFrame 2, mMoodFrame 1), so
    // the row drawn tells which counter a mood reads.
    const Case cases[] = {
        { 0, rolling, 7 }, // mFrame
        { 1, turning, 2 }, // mFlyFrame
        { 2, turned, 3 }, // mFrame (of four rows: 7 is past the strip)
        { 3, turning, 2 },
        { 4, asleep, 1 }, // mMoodFrame
        { 5, sleeping, 1 },
        { 6, asleep, 1 },
    };
    for (bool flipped : { false, true }) {
        for (const Case& c : cases) {
            Clear();
            Piece p = Resting(flipped ? 60.5f : 10.5f);
            p.mMood = c.mMood;
            // Mood 2 uses a strip of four rows, so it gets the last valid frame, 3, and is
            // expected at 3 * 36 = 108; the 40-row strip takes frame 7 at 252.
            p.mFrame = c.mMood == 2 ? 3 : 7;
            p.mFlyFrame = 2;
            p.mMoodFrame = 1;
            p.Draw(mG);
            ASSERT_EQ(mScreen.mCalls.size(), 1u) << c.mMood;
            const DrawCall& call = mScreen.mCalls[0];
            EXPECT_EQ(call.mSlot, "BlitMatrix");
            EXPECT_EQ(call.mSource, c.mImage) << c.mMood;
            EXPECT_EQ(call.mSourceRect.mY, c.mRow * 36) << c.mMood;
            EXPECT_FLOAT_EQ(call.mFX, 158.0f);
            EXPECT_FLOAT_EQ(call.mFY, 218.0f);
            // Mirrored vertically on a flipped point except while turned;
            // the angle is negated there only in moods 0 and 5.
            const bool mirrored = flipped && c.mMood != 2;
            const float angle = flipped && (c.mMood == 0 || c.mMood == 5) ? -0.25f : 0.25f;
            // The determinant separates a mirror from a turn: a pure rotation gives 1, and one
            // mirrored axis gives -1 whatever the angle is.
            const float det = call.mMatrix.m[0][0] * call.mMatrix.m[1][1] - call.mMatrix.m[0][1] * call.mMatrix.m[1][0];
            EXPECT_NEAR(det, mirrored ? -1.0f : 1.0f, 1e-5) << c.mMood << " " << flipped;
            // Turned first, then scaled: the rows carry the scale.
            EXPECT_NEAR(MatrixXX(call), std::cos(angle), 1e-5);
            // Unflipped, this is -sin(0.25), about -0.25. On a flipped point, moods 0 and 5 negate
            // the angle as well as mirroring, so the two signs cancel and the value stays the
            // same; moods 1, 3, 4 and 6 only mirror and come out at +0.25.
            EXPECT_NEAR(MatrixYX(call), (mirrored ? 1.0f : -1.0f) * std::sin(angle), 1e-5)
                << c.mMood << " " << flipped;
        }
    }
}

TEST_F(DrawVorns, AFadingPieceIsWhiteAtItsAlphaAndAFastFinalPieceIsCrazy)
{
    Image* crazy = Add("vorn_8_crazy", 20);
    Image* rolling8 = Add("vorn8_a", 40);
    // The limit is exclusive: a final piece at exactly 0.2 still rolls, and only a faster one gets
    // the crazy strip.
    for (float speed : { 0.2f, 0.25f }) {
        Clear();
        Piece p = Resting(10.5f, FINAL_COLOR);
        p.mSpeed = speed;
        p.mAlpha = 66;
        p.Draw(mG);
        ASSERT_EQ(mScreen.mCalls.size(), 1u);
        EXPECT_EQ(mScreen.mCalls[0].mSource, speed > 0.2f ? crazy : rolling8);
        EXPECT_EQ(mScreen.mCalls[0].mColor, Color(255, 255, 255, 66));
    }
    // Drawing with an alpha needs colorizing switched on. It has to be off again afterwards, or
    // later blits through the same Graphics would be tinted too.
    EXPECT_FALSE(mG.GetColorizeImages());
}

TEST_F(DrawVorns, TheBonusOverlayBlinksAtBothBoundsOfEachWindow)
{
    Image* ring = Add("main_bonus", 4);
    Image* pause = Add("vorn_pause_tr", 4);
    // Each pair is the first and last hidden tick of one window, such as 21 and 39. The neighbours
    // 20 and 40 are in the shown list, so both bounds are exclusive.
    const uint32_t hidden[] = { 21, 39, 61, 79, 101, 119, 951, 969, 991, 1009, 1031, 1049 };
    const uint32_t shown[] = { 0, 20, 40, 60, 80, 100, 120, 950, 970, 990, 1010, 1030, 1050, 1070 };
    for (uint32_t life : hidden) {
        Clear();
        Piece p = Resting(10.5f);
        p.mKind = KIND_BONUS_PAUSE;
        p.mBonusLife = life;
        p.DrawSimple(mG);
        // The piece itself is still drawn, so the test looks for the two overlay images and does
        // not expect an empty list. Ring and kind image blink together.
        EXPECT_TRUE(Of(ring).empty()) << life;
        EXPECT_TRUE(Of(pause).empty()) << life;
    }
    for (uint32_t life : shown) {
        Clear();
        Piece p = Resting(10.5f);
        p.mKind = KIND_BONUS_PAUSE;
        p.mBonusLife = life;
        p.DrawSimple(mG);
        EXPECT_EQ(Of(ring).size(), 1u) << life;
        EXPECT_EQ(Of(pause).size(), 1u) << life;
    }
}

TEST_F(DrawVorns, OverlaysByKindWithTheRingTintedAndTheBackBonusTurned)
{
    Image* ring = Add("main_bonus", 4);
    // The eleventh entry is null: kind 11 has no overlay image, and the loop below expects no ring
    // for it either.
    const char* keys[] = { "vorn_pause_tr", "vorn_slow_tr", "vorn_back_tr", "vorn_help_tr", "vorn_up_tr",
        "rainbow_tr", "vorn_bomb_tr", "rock_tr", "vorn_fenix_tr", "vorn_cbomb_tr", nullptr, "vorn_rockb_tr",
        "vorn_ninja_tr", "vorn_tr_rock_tr", "vorn_cfenix_tr" };
    for (const char* key : keys) {
        if (key != nullptr)
            Add(key, 4);
    }
    for (int32_t kind = 1; kind <= 15; ++kind) {
        for (bool simple : { false, true }) {
            Clear();
            Piece p = Resting(10.5f);
            p.mState = PIECE_PLACED;
            p.mKind = kind;
            p.mKindFrame = 2;
            p.mTint = Color(10, 20, 30);
            p.mX = 100.5f;
            if (simple)
                p.DrawSimple(mG);
            else
                p.Draw(mG);
            // The expected image is read from the table that drawing uses, so this test checks how
            // a kind is drawn and not which key it was loaded from.
            Image* image = kind == 11 ? nullptr : gGameImages.mKinds[kind];
            if (image == nullptr) {
                EXPECT_TRUE(Of(ring).empty());
                continue;
            }
            // These kinds show their image without the ring. The other ones lay the ring down
            // first, tinted with mTint, and the kind image over it in plain white.
            const bool alone = kind == 6 || kind == 7 || kind == 8 || kind == 9 || kind == 12 || kind == 14
                || kind == 15;
            ASSERT_EQ(Of(ring).size(), alone ? 0u : 1u) << kind;
            if (!alone) {
                EXPECT_EQ(Of(ring)[0].mColor, Color(10, 20, 30));
                EXPECT_FLOAT_EQ(Of(ring)[0].mFX, 140.5f);
                EXPECT_FLOAT_EQ(Of(ring)[0].mFY, 200.0f);
                EXPECT_LT(IndexOf(ring), IndexOf(image));
            }
            ASSERT_EQ(Of(image).size(), 1u) << kind;
            const DrawCall call = Of(image)[0];
            EXPECT_EQ(call.mSourceRect.mY, 72) << kind;
            EXPECT_EQ(call.mColor, Color::White) << kind;
            if (kind == KIND_BONUS_BACK && !simple) {
                EXPECT_EQ(call.mSlot, "BlitRotated");
                EXPECT_DOUBLE_EQ(call.mAngle, 0.25f);
                // The sum is 159: the position 100.5 + 40, half a cel of 18, and half a pixel more
                // for the rotated blit. The angle is that of track point 10.
                EXPECT_FLOAT_EQ(call.mFX + call.mCenterX - 0.5f, 158.5f);
            } else if (kind == KIND_BONUS_BACK) {
                EXPECT_EQ(call.mSlot, "Blit");
                // The cheap path does not turn the back bonus and uses a plain blit, which drops
                // the half pixel: 140.5 becomes 140.
                EXPECT_EQ(call.mX, 140);
            } else {
                EXPECT_EQ(call.mSlot, "BlitSubpixel");
                EXPECT_FLOAT_EQ(call.mFX, 140.5f);
            }
        }
    }
    // The final piece and a piece not at rest carry no overlay.
    Clear();
    Piece final = Resting(10.5f, FINAL_COLOR);
    final.mKind = KIND_BONUS_PAUSE;
    final.DrawSimple(mG);
    Piece inserting = Resting(10.5f);
    inserting.mKind = KIND_BONUS_PAUSE;
    inserting.mState = PIECE_INSERTING;
    inserting.DrawSimple(mG);
    EXPECT_TRUE(Of(ring).empty());
}

TEST_F(DrawVorns, ArcadeOverlaysMoveBySixAndGridCoinsDrawTheirCel)
{
    gGameMode = MODE_ARCADE;
    // In arcade mode the overlay shifts by this much on both axes: 100 + 40 + 6 = 146 and 200 + 6
    // = 206.
    gBonusOverlayOffset = 6;
    Image* pause = Add("vorn_pause_tr", 4);
    Image* coin = Shared("monetka", 10);
    Piece p = Resting(10.5f);
    p.mKind = KIND_BONUS_PAUSE;
    p.DrawSimple(mG);
    ASSERT_EQ(Of(pause).size(), 1u);
    EXPECT_FLOAT_EQ(Of(pause)[0].mFX, 146.0f);
    EXPECT_FLOAT_EQ(Of(pause)[0].mFY, 206.0f);

    Clear();
    Piece gridCoin = Resting(0);
    gridCoin.mKind = KIND_GRID_COIN;
    // The fractions are cut, not rounded: 100.9 still gives 146, where rounding would give 147.
    gridCoin.mX = 100.9f;
    gridCoin.mY = 200.9f;
    gridCoin.mKindFrame = 3;
    gridCoin.DrawSimple(mG);
    gridCoin.Draw(mG);
    // One call from each path: a grid coin is its own picture, with no body under it and no ring,
    // and Draw and DrawSimple agree on it.
    ASSERT_EQ(mScreen.mCalls.size(), 2u);
    for (const DrawCall& call : mScreen.mCalls) {
        EXPECT_EQ(call.mSource, coin);
        EXPECT_EQ(call.mX, 146);
        EXPECT_EQ(call.mY, 206);
        EXPECT_EQ(call.mSourceRect.mY, 108);
    }
}

TEST_F(DrawVorns, SimpleDrawingOnTracksAndInTheGrid)
{
    Image* final = Add("final_vorn", 3);
    Image* rainbow = Add("vorn_rainbow");
    Image* sleeping = Shared("vorn3_s", 4);
    Image* look = Add("vorn3_g", 3);
    Image* hit = Add("vorn3_hit", 4);
    struct Case {
        int mMode;
        uint32_t mColour;
        int32_t mKind;
        int32_t mMood;
        float mTrackPos;
        Image* mImage; // null: nothing
        int mX;
        int mY;
        int mRow;
    };
    // The final piece is drawn even at -5, off the track, whereas an ordinary piece needs a valid
    // point. With 100 points, 98.5 is accepted and 99.5 is not. Outside the grid the first cel is
    // expected, whatever the counters say.
    const Case cases[] = {
        { MODE_ADVENTURE, FINAL_COLOR, KIND_PLAIN, 0, -5, final, 140, 200, 0 },
        { MODE_ADVENTURE, 3, KIND_RAINBOW, 0, 10.5f, rainbow, 140, 200, 0 },
        { MODE_ADVENTURE, 3, KIND_PLAIN, 5, 10.5f, sleeping, 140, 200, 0 },
        { MODE_ACTION, 3, KIND_PLAIN, 0, 98.5f, sleeping, 140, 200, 0 },
        { MODE_ADVENTURE, 3, KIND_PLAIN, 0, 99.5f, nullptr, 0, 0, 0 }, // the last point is not valid
        { MODE_ADVENTURE, 3, KIND_PLAIN, 0, -1.5f, nullptr, 0, 0, 0 },
        // The grid: centred at (x + 23, y + 23) by mood.
        { MODE_ARCADE, 3, KIND_PLAIN, 0, 0, look, 140, 200, 2 },
        { MODE_ARCADE, 3, KIND_PLAIN, 1, 0, hit, 140, 200, 3 },
        { MODE_ARCADE, 3, KIND_PLAIN, 2, 0, sleeping, 140, 200, 1 },
    };
    for (const Case& c : cases) {
        gGameMode = c.mMode;
        Clear();
        Piece p = Resting(c.mTrackPos, c.mColour);
        p.mKind = c.mKind;
        p.mMood = c.mMood;
        // In the grid, moods 0 and 1 follow mFlyFrame and mood 2 follows mMoodFrame. Frame 3 is
        // past the three rows of the flight look, for which the last row, 2, is expected.
        p.mFlyFrame = 3;
        p.mMoodFrame = 1;
        p.mX = 100.7f;
        p.mY = 200.7f;
        // The arcade cases come last in the table, so this lasting change of the shared images
        // does not reach the track cases. A 46-pixel cel centred at x + 23 starts at x again,
        // hence 140 and 200.
        if (c.mMode == MODE_ARCADE) {
            // 46 x 46 cels, as the game's grid looks.
            for (Image* image : { look, hit, sleeping }) {
                image->mWidth = 46;
                image->mHeight = 46 * image->mRows;
            }
        }
        p.DrawSimple(mG);
        if (c.mImage == nullptr) {
            EXPECT_TRUE(mScreen.mCalls.empty()) << c.mTrackPos;
            continue;
        }
        // A resting rainbow also carries its kind image as an overlay.
        ASSERT_EQ(mScreen.mCalls.size(), c.mKind == KIND_RAINBOW ? 2u : 1u) << c.mMode << " " << c.mMood;
        // The body is the first call, so the overlay of the rainbow lies over it.
        const DrawCall& call = mScreen.mCalls[0];
        EXPECT_EQ(call.mSlot, "Blit");
        EXPECT_EQ(call.mSource, c.mImage);
        EXPECT_EQ(call.mX, c.mX) << c.mMode << " " << c.mMood;
        EXPECT_EQ(call.mY, c.mY);
        EXPECT_EQ(call.mSourceRect.mY, c.mRow * call.mSourceRect.mHeight);
    }
}

TEST_F(DrawVorns, FenixRunnersTurnWithTheTrackOrMirrorInTheCheapPath)
{
    Image* fenix = Add("vorn_fenix");
    for (bool flipped : { false, true }) {
        Clear();
        Piece runner = Resting(flipped ? 60.5f : 10.5f);
        runner.mKind = KIND_FENIX;
        // A direction of -1 mirrors the runner by itself, so each pass of the loop shows how that
        // combines with the flip of the point.
        runner.mDirection = -1;
        runner.mX = 100.6f;
        runner.Draw(mG);
        runner.DrawSimple(mG);
        ASSERT_EQ(mScreen.mCalls.size(), 2u);
        const DrawCall& turned = mScreen.mCalls[0];
        EXPECT_EQ(turned.mSource, fenix);
        EXPECT_EQ(turned.mSlot, "BlitMatrix");
        // 100.6 + 23 + 40: the full path keeps the fraction, while the cheap path below drops it
        // and starts at the corner, 140.
        EXPECT_FLOAT_EQ(turned.mFX, 163.6f);
        EXPECT_FLOAT_EQ(turned.mFY, 223.0f);
        // Direction -1 mirrors left to right; a flipped point also top to
        // bottom and turns the other way.
        EXPECT_NEAR(MatrixXX(turned), -std::cos(0.25f), 1e-5);
        EXPECT_NEAR(turned.mMatrix.m[1][1], flipped ? -std::cos(0.25f) : std::cos(0.25f), 1e-5);
        const DrawCall& plain = mScreen.mCalls[1];
        // In the cheap path the two reversals cancel: direction -1 on an unflipped point is
        // mirrored, and on a flipped point it is a plain blit.
        EXPECT_EQ(plain.mSlot, flipped ? "Blit" : "BlitMirrored");
        EXPECT_EQ(plain.mX, 140);
        EXPECT_EQ(plain.mY, 200);
    }
    // Off the track's points: nothing, not even an overlay.
    Clear();
    Piece runner = Resting(-3.0f);
    runner.mKind = KIND_FENIX;
    runner.Draw(mG);
    runner.DrawSimple(mG);
    EXPECT_TRUE(mScreen.mCalls.empty());
}

TEST_F(DrawVorns, ChainsDrawTheirPiecesInListOrder)
{
    Image* sleeping3 = Shared("vorn3_s", 4);
    Image* sleeping5 = Shared("vorn5_s", 4);
    Image* rolling3 = Add("vorn3_a", 40);
    Image* rolling5 = Add("vorn5_a", 40);
    Chain chain;
    // The higher colour goes in first, so drawing sorted by colour would fail. List order also
    // decides which piece covers its neighbour where they overlap.
    chain.mPieceList.push_back(Resting(10.5f, 5));
    chain.mPieceList.push_back(Resting(20.5f, 3));
    chain.DrawSimple(mG);
    chain.Draw(mG);
    ASSERT_EQ(mScreen.mCalls.size(), 4u);
    // The cheap path shows the sleeping strip for both pieces and the full path the rolling one,
    // so the two halves of the list cannot be confused.
    EXPECT_EQ(mScreen.mCalls[0].mSource, sleeping5);
    EXPECT_EQ(mScreen.mCalls[1].mSource, sleeping3);
    EXPECT_EQ(mScreen.mCalls[2].mSource, rolling5);
    EXPECT_EQ(mScreen.mCalls[3].mSource, rolling3);
}
