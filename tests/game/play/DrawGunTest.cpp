/*
 * Draws the gun, its aim guide, score pop-ups, a banner and flyers, then compares the recorded
 * draw calls with expected images, positions, colours and counts. The fixture registers the images
 * under the names the drawing code looks up, and a test recognises a call by its image pointer or
 * by its slot text. Tests set state on a game, on globals such as gAimPiece and gLevelData, or on
 * a local object, draw into mG and read mScreen.mCalls. Clear empties that record, so it has to
 * come before a second draw whose calls are counted or indexed from zero.
 */
#include "DrawTestSupport.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/Particles.h"
#include "game/play/FlyingVorns.h"

#include "framework/util/Random.h"

#include <cstdio>
#include <cstring>

using namespace Kolvi;
using namespace KolviTest;

namespace {

class DrawGun : public DrawTest {
protected:
    // Game mode and level data are globals that outlive a test, so both are set here; a test that
    // needs another mode or level content changes them afterwards.
    void SetUp() override
    {
        DrawTest::SetUp();
        gGameMode = MODE_ADVENTURE;
        char key[16];
        for (int i = 0; i < 9; ++i) {
            // Registers nine bodies, gun0 to gun8, so mGuns[i] is the image whose key ends in i.
            std::snprintf(key, sizeof(key), "gun%d", i);
            mGuns[i] = Add(key, 6);
        }
        mMainGun = Add("main_gun");
        mTile = Add("tile_gun");
        mConnector = Add("connector");
        mBlick = Add("blick");
        mDot = Add("vorn_help");
        gLevelData = LevelData();
    }
    void TearDown() override
    {
        // Drops the spots and events a test put into the level, so they do not reach the tests
        // that follow.
        gLevelData = LevelData();
        DrawTest::TearDown();
    }

    // The guide's ghost at (380, 480) flying up at 8 px a tick.
    CGame& Guided()
    {
        // Replaces the whole gAimPiece with a fresh one, so a test has to change the ghost's
        // fields after this call, not before it.
        CGame& game = Playing();
        gAimPiece = Piece();
        gAimPiece.mState = PIECE_IN_GUN;
        gAimPiece.mKind = KIND_AIM_GHOST;
        gAimPiece.mX = 380;
        gAimPiece.mY = 480;
        gAimPiece.mVelY = -8;
        gAimPiece.mTint = Color(10, 200, 30);
        return game;
    }

    // Kept only to compare with DrawCall::mSource; the fixture never frees these images.
    Image* mGuns[9] = {};
    Image* mMainGun = nullptr;
    Image* mTile = nullptr;
    Image* mConnector = nullptr;
    Image* mBlick = nullptr;
    Image* mDot = nullptr;
};

} // namespace

TEST_F(DrawGun, BodyLoadedPieceConnectorsTilesRackAndCarriageInOrder)
{
    Image* look = Add("vorn1_g", 3);
    Image* body = Add("vorn1");
    CGame& game = Playing();
    game.mSlideX = 40;
    Gun& gun = game.mGun;
    gun.mFireFrame = 2;
    gun.mAngle = 0.3f;
    gun.mTargetSlot = 2;
    // Gives every piece the same full size with no resizing and no rotation, so the expected calls
    // do not depend on the state the pieces were in before.
    for (Piece& p : gun.mPieces) {
        p.mResizeDir = 0;
        p.mWidth = p.mHeight = 36;
        p.mAngle = 0;
    }
    gun.Draw(mG);
    const std::vector<DrawCall>& calls = mScreen.mCalls;
    // One body, one loaded piece, three connectors, then a tile, a piece and a highlight for each
    // of four slots, and the carriage: 18 calls. The checks below index by this order, so a new
    // draw call shifts all the later positions.
    ASSERT_EQ(calls.size(), 1u + 1 + 3 + 4 * 3 + 1);
    EXPECT_EQ(calls[0].mSource, mGuns[1]);
    EXPECT_EQ(calls[0].mSlot, "BlitRotated");
    EXPECT_FLOAT_EQ(calls[0].mFX, static_cast<float>(40 + gun.mX));
    EXPECT_FLOAT_EQ(calls[0].mFY, 510.0f);
    EXPECT_FLOAT_EQ(calls[0].mCenterX, 21.0f);
    EXPECT_FLOAT_EQ(calls[0].mCenterY, 50.0f);
    EXPECT_EQ(calls[0].mSourceRect.mY, 72);
    EXPECT_NEAR(calls[0].mAngle, 0.3, 1e-6);
    EXPECT_EQ(calls[1].mSource, look);
    // Connectors after slots 1 to 3 of the four.
    for (int j = 0; j < 3; ++j) {
        const DrawCall& c = calls[static_cast<size_t>(2 + j)];
        EXPECT_EQ(c.mSource, mConnector);
        // Slots are 58 px apart from x = 300 and move with the slide of 40, so the connectors
        // stand at 378, 436 and 494.
        EXPECT_EQ(c.mX, 300 + 58 * j + 40 + 38);
        EXPECT_EQ(c.mY, 567);
    }
    for (int j = 0; j < 4; ++j) {
        // The slots start at call 5, after the body, the loaded piece and three connectors, and
        // take three calls each: 5, 8, 11 and 14.
        const size_t at = static_cast<size_t>(5 + 3 * j);
        EXPECT_EQ(calls[at].mSource, mTile);
        EXPECT_EQ(calls[at].mX, 300 + 58 * j + 40 - 6);
        EXPECT_EQ(calls[at].mY, 561);
        // mTargetSlot counts rack slots from one, so the value 2 lights the tile at j = 1 and the
        // other three stay normal.
        EXPECT_EQ(calls[at].mDrawMode, j + 1 == 2 ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL) << j;
        EXPECT_EQ(calls[at + 1].mSource, body);
        EXPECT_EQ(calls[at + 2].mSource, mBlick);
        EXPECT_EQ(calls[at + 2].mX, 300 + 58 * j + 40 + 4);
        EXPECT_EQ(calls[at + 2].mY, 565);
    }
    EXPECT_EQ(calls.back().mSource, mMainGun);
    EXPECT_EQ(calls.back().mX, 40 + gun.mX - 13);
    EXPECT_EQ(calls.back().mY, 548);
    // The additive mode used for the target tile must not leak into whatever is drawn next.
    EXPECT_EQ(mG.GetDrawMode(), DRAWMODE_NORMAL);

    // A special shot loaded: the ninth body.
    Clear();
    // The first piece is the loaded one; its kind alone switches the body from mGuns[1] to
    // mGuns[8].
    gun.mPieces[0].mKind = KIND_BOMB;
    gun.Draw(mG);
    EXPECT_EQ(mScreen.mCalls[0].mSource, mGuns[8]);
    // No pieces, nothing.
    Clear();
    gun.mPieces.clear();
    gun.Draw(mG);
    EXPECT_TRUE(mScreen.mCalls.empty());
}

TEST_F(DrawGun, TheGuideDotsEveryOtherStepFromFourInTheGhostsTintAndLeavesTheGhostAlone)
{
    CGame& game = Guided();
    game.mSlideX = 40;
    // The guide has to leave the real ghost as it found it, so a copy is kept to compare with
    // after drawing.
    const Piece before = gAimPiece;
    game.DrawAimGuide(mG);
    const std::vector<DrawCall> dots = Of(mDot);
    // Steps 4, 6, ..., 70 until the ghost is off the screen above y = -86;
    // the 36 px dots of steps 68 and 70 fall wholly above the screen's top.
    ASSERT_EQ(dots.size(), 32u);
    // The dot is the ghost's position plus the slide and a 19 px offset. At step 4 the ghost is at
    // y = 480 - 4 * 8 = 448, which gives a dot at (439, 467).
    EXPECT_EQ(dots[0].mX, 380 + 40 + 19);
    EXPECT_EQ(dots[0].mY, 480 - 32 + 19);
    EXPECT_EQ(dots[1].mY, 480 - 48 + 19);
    EXPECT_EQ(dots[0].mColor, Color(10, 200, 30));
    // Tinting is switched on for the dots only; left on, it would colour later images too.
    EXPECT_FALSE(mG.GetColorizeImages());
    // Compares the bytes of four floats from mX onwards, so the fields covered depend on the
    // member order in Piece.
    EXPECT_EQ(std::memcmp(&gAimPiece.mX, &before.mX, sizeof(float) * 4), 0);
    EXPECT_EQ(gAimPiece.mVelX, before.mVelX);
    EXPECT_EQ(gAimPiece.mVelY, before.mVelY);

    // A ghost that never leaves stops after 270 steps: dots at 4 to 268.
    Clear();
    gAimPiece.mVelY = 0;
    game.DrawAimGuide(mG);
    // Even steps from 4 to 268 give (268 - 4) / 2 + 1 = 133 dots.
    EXPECT_EQ(Of(mDot).size(), 133u);
}

TEST_F(DrawGun, TheGuideBouncesOffWallsWithoutSoundBurstOrMark)
{
    // The ghost as the guide bonus makes it, and a plain piece in flight (a
    // ghost refreshed only in part): neither bursts, sounds nor counts.
    const std::pair<int32_t, int32_t> ghosts[] = { { KIND_AIM_GHOST, PIECE_IN_GUN }, { KIND_PLAIN, PIECE_FLYING } };
    for (const auto& [kind, state] : ghosts) {
        Clear();
        CGame& game = Guided();
        gPlayLeft = 75; // the wall at 67
        gAimPiece.mKind = kind;
        gAimPiece.mState = state;
        gAimPiece.mX = 80;
        gAimPiece.mVelX = -4;
        gAimPiece.mVelY = 0;
        const size_t emitters = gParticleEffect.mEmitters.size();
        // A copy of the generator taken before drawing. If the guide draws no random number, the
        // copy and gRandom give the same next value below.
        MersenneTwister random = gRandom;
        game.DrawAimGuide(mG);
        const std::vector<DrawCall> dots = Of(mDot);
        ASSERT_GE(dots.size(), 3u) << kind;
        // 80, 76, 72, 68; the bounce holds a step, then back at 4 px a step.
        EXPECT_EQ(dots[0].mX, 68 + 19);
        EXPECT_EQ(dots[1].mX, 76 + 19);
        EXPECT_EQ(dots[2].mX, 84 + 19);
        EXPECT_FALSE(gAimPiece.mBounced);
        EXPECT_EQ(gAimPiece.mX, 80.0f);
        EXPECT_EQ(gAimPiece.mVelX, -4.0f);
        EXPECT_EQ(gAimPiece.mKind, kind);
        EXPECT_TRUE(mApp.mSounds.empty()) << kind;
        EXPECT_EQ(gParticleEffect.mEmitters.size(), emitters) << kind;
        EXPECT_EQ(gRandom.Next(), random.Next()) << kind;
        EXPECT_EQ(gStatLostShots, 0);
    }
}

TEST_F(DrawGun, TheGuideStopsAtWhatItWouldHit)
{
    // The first dot stands at (380, 448).
    struct Case {
        const char* mName;
        int mMode;
        // One dot means the flight ended before step 6; 32 is the count of an unobstructed flight,
        // so the obstacle was ignored.
        size_t mDots;
    };
    const Case cases[] = {
        { "chain", MODE_ADVENTURE, 1 },
        { "inactive chain", MODE_ADVENTURE, 32 },
        { "gem", MODE_ACTION, 1 },
        { "coin", MODE_ADVENTURE, 1 },
        { "grid", MODE_ARCADE, 1 },
        { "falling grid piece", MODE_ARCADE, 32 },
    };
    for (const Case& c : cases) {
        Clear();
        gGameMode = c.mMode;
        CGame& game = Guided();
        const std::string name = c.mName;
        Piece near;
        near.mState = PIECE_PLACED;
        near.mX = 380;
        // 15 px above the first dot's position, close enough to stop the ghost before its second
        // dot at y = 432.
        near.mY = 448 - 15;
        if (name == "chain" || name == "inactive chain") {
            game.mChains = std::vector<Chain>(1);
            game.mChains[0].mActive = name == "chain";
            game.mChains[0].mPieceList.push_back(near);
        } else if (name == "gem") {
            FallingGem gem;
            gem.mX = 390;
            gem.mY = 448;
            game.mGems = { gem };
        } else if (name == "coin") {
            // The coin is placed by its centre: 18 is half of a 36 px piece, so this one lies 10
            // px to the right of the ghost's centre at the first dot.
            gLevelData.mVariants[0].mEvents = { LevelEvent { 380 + 18 + 10, 448 + 18 } };
            gCoinEventIndex = 0;
        } else {
            near.mState = name == "grid" ? PIECE_PLACED : PIECE_FALLING;
            game.mGrid = { GridRow { near } };
        }
        game.DrawAimGuide(mG);
        EXPECT_EQ(Of(mDot).size(), c.mDots) << c.mName;
        // The level data and the coin index are globals that the fixture resets only between
        // tests, so each case removes its own obstacle before the next one runs.
        game.mChains.clear();
        game.mGems.clear();
        game.mGrid.clear();
        gCoinEventIndex = -1;
        gLevelData.mVariants[0].mEvents.clear();
    }
}

TEST_F(DrawGun, TheGuideFollowsADeflector)
{
    CGame& game = Guided();
    // The ghost comes within reach at step 6, where its dot is still drawn at the old place, y =
    // 432. From x = 376 two steps of 8 px to the right then reach 392 at step 8, with the height
    // held at 426.
    gLevelData.mVariants[0].mSpots = { LevelSpot { 8, 0, 380, 430, 0, 1.0f } };
    game.DrawAimGuide(mG);
    const std::vector<DrawCall> dots = Of(mDot);
    ASSERT_GE(dots.size(), 3u);
    EXPECT_EQ(dots[1].mX, 380 + 19);
    EXPECT_EQ(dots[1].mY, 432 + 19);
    // Put at (376, 426) with the spot's speed and angle.
    EXPECT_EQ(dots[2].mX, 392 + 19);
    EXPECT_EQ(dots[2].mY, 426 + 19);
    EXPECT_EQ(gAimPiece.mAngle, 0.0f);
    EXPECT_TRUE(mApp.mSounds.empty());
}

TEST_F(DrawGun, PopupsCentreTheirLinesInTheirColourAndOthersInWhite)
{
    ScorePopups popups;
    // Clearing the font first shows that Draw selects its own, even with no pop-up to show.
    mG.SetFont(nullptr);
    popups.Draw(&mG);
    EXPECT_EQ(mG.GetFont(), FONT_MINI_SCORE);
    EXPECT_TRUE(mScreen.mCalls.empty());

    popups.SpawnAt(120, 1, POPUP_COMBO, 300, 300, 4);
    popups.SpawnAt(50, 0, POPUP_COMBO, 500, 200, 8);
    popups.mEntries[0].mSecondLine = "Combo 2";
    popups.mEntries[1].mAlpha = 99;
    Running().mSlideX = 40; // pop-ups do not slide
    popups.Draw(&mG);
    const std::vector<DrawCall> first = Slots("Text mini: 120");
    const std::vector<DrawCall> second = Slots("Text mini: Combo 2");
    const std::vector<DrawCall> white = Slots("Text mini: 50");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(white.size(), 1u);
    // Each line is centred by itself in a 150 px box whose left edge is 60 px left of the spawn
    // point. At 6 px a character, "120" starts at 240 + 66 = 306 and "Combo 2" at 240 + 54 = 294.
    EXPECT_EQ(first[0].mX, 240 + (150 - 18) / 2);
    EXPECT_EQ(second[0].mX, 240 + (150 - 42) / 2);
    EXPECT_EQ(second[0].mY - first[0].mY, 20);
    Color blue = gPieceColors[4];
    EXPECT_EQ(first[0].mColor, blue);
    // Colour index 8 falls back to white, while the entry's own alpha of 99 is kept.
    EXPECT_EQ(white[0].mColor, Color(255, 255, 255, 99));
    // The second pop-up has no second line, and an empty line makes no call.
    EXPECT_EQ(mScreen.mCalls.size(), 3u);
}

TEST_F(DrawGun, TheBannerSlidesWithTheScreenAndMeetsAtHalfTheHeight)
{
    Running().mSlideX = 40;
    const LayoutRect area { 0, 800, 0, 600 };
    Banner banner;
    banner.Draw(&mG);
    EXPECT_TRUE(mScreen.mCalls.empty());
    banner.Show(&area, "Title", "Name", true, 500);
    banner.mTextAlpha = 256;
    banner.Draw(&mG);
    // Held as copies, because the positions are compared again after Clear has emptied the record.
    const std::vector<DrawCall> title = Slots("Text stage: Title");
    const std::vector<DrawCall> text = Slots("Text name: Name");
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(title[0].mX, 40 + (800 - 30) / 2);
    EXPECT_EQ(text[0].mX, 40 + (800 - 24) / 2);
    EXPECT_EQ(title[0].mColor, Color(255, 255, 255, 256));
    EXPECT_EQ(text[0].mColor, Color(255, 255, 255, 256));
    // The title's box starts a title height above the middle, the text's at it.
    Clear();
    LayoutRect higher = area;
    // Taking 200 px off the height moves the middle, and with it both lines, up by 100.
    higher.mHeight = 400;
    banner.Show(&higher, "Title", "Name", true, 500);
    banner.Draw(&mG);
    EXPECT_EQ(title[0].mY - Slots("Text stage: Title")[0].mY, 100);
    EXPECT_EQ(text[0].mY - Slots("Text name: Name")[0].mY, 100);
}

TEST_F(DrawGun, FlyersByStateAndSizeMirroredWhenFlyingLeft)
{
    Image* small = Add("vorn5_f_sm", 4);
    Image* normal = Add("vorn5_f", 4);
    Image* tumbling = Add("vorn5_in_f", 4);
    struct Case {
        int32_t mState;
        uint8_t mSize;
        float mVelX;
        Image* mImage;
        float mLeft;
    };
    // Flying and leaving use the upright sheets, where size 1 has its own small image with a left
    // offset of 8 instead of 16. Released and taking off use the tumbling sheet, even at size 1. A
    // free flyer or a size of 4 draws nothing.
    const Case cases[] = {
        { FLYER_FLYING, 1, 0.5f, small, 8 },
        { FLYER_FLYING, 2, -0.5f, normal, 16 },
        { FLYER_LEAVING, 3, 0.0f, normal, 16 },
        { FLYER_RELEASED, 1, 0.5f, tumbling, 16 },
        { FLYER_TAKING_OFF, 3, -0.3f, tumbling, 16 },
        { FLYER_FREE, 2, 0.5f, nullptr, 0 },
        { FLYER_FLYING, 4, 0.5f, nullptr, 0 },
    };
    for (const Case& c : cases) {
        Clear();
        FlyingVorns set;
        Flyer f;
        f.mX = 100.5f;
        f.mY = 50.25f;
        f.mVelX = c.mVelX;
        f.mState = c.mState;
        f.mFrame = 2;
        f.mColour = 5;
        f.mSizeClass = c.mSize;
        set.mFlyers = { f };
        set.Draw(&mG, 40.0f);
        if (c.mImage == nullptr) {
            EXPECT_TRUE(mScreen.mCalls.empty());
            continue;
        }
        ASSERT_EQ(mScreen.mCalls.size(), 1u);
        const DrawCall& call = mScreen.mCalls[0];
        EXPECT_EQ(call.mSource, c.mImage);
        // Frame 2 of a sheet with 36 px rows starts at 72.
        EXPECT_EQ(call.mSourceRect.mY, 72);
        // A speed of exactly zero counts as flying left, which the leaving case covers.
        if (c.mVelX <= 0) {
            EXPECT_EQ(call.mSlot, "BlitMirrored");
            // The mirrored blit takes whole pixels: 140.5 - 16 = 124.5 is cut to 124, and y =
            // 50.25 to 50. The unmirrored one keeps the fractions, such as 132.5 for the small
            // image.
            EXPECT_EQ(call.mX, static_cast<int>(140.5f - c.mLeft));
            EXPECT_EQ(call.mY, 50);
        } else {
            EXPECT_EQ(call.mSlot, "BlitSubpixel");
            EXPECT_FLOAT_EQ(call.mFX, 140.5f - c.mLeft);
            EXPECT_FLOAT_EQ(call.mFY, 50.25f);
        }
    }
}
