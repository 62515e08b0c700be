/*
 * Records whole adventure frames of CGame::Draw and checks the order of the layers, the effect of
 * the slide, the veil, the field items, the status texts, the eye markers and the run-out trails.
 * AdventureFrame fills the game so that the layers have something to draw with images of their
 * own, and a test then changes a few fields, draws, and finds the calls by image or by slot name.
 * Much of the state is global, so tests that build several frames reset it in between or set the
 * option again. Clear empties the recorder, which otherwise keeps adding calls.
 */
#include "DrawTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameOptions.h"
#include "game/play/GameFlyerSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// A game flyer set that marks where in the frame it was drawn.
class MarkingFlyers : public GameFlyerSet {
public:
    // The marker is not owned. Draw puts it at x = dx, so the recorded call shows both when the
    // flyers were drawn and which slide they were given.
    Image* mMarker = nullptr;
    void Launch(int8_t, int32_t, int32_t, int32_t) override { }
    void SpawnAt(const float*, int32_t, uint8_t) override { }
    void Update(int32_t) override { }
    void Drift() override { }
    void Draw(Graphics* g, float dx) override { g->DrawImage(mMarker, static_cast<int>(dx), 0); }
    bool Hit(const float*, bool) override { return false; }
    int32_t ElementCount() const override { return 0; }
    int32_t SlotCount() const override { return 0; }
    void SetSlotCount(int32_t) override { }
    void Clear() override { }
    int32_t SavedSize() override { return 0; }
    void Write(uint8_t*) override { }
    void Read(const uint8_t*, uint32_t) override { }
    void AddReleased(Piece* const*, int32_t) override { }
};

class DrawGame : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        gGameMode = MODE_ADVENTURE;
        mLayer1.mWidth = mLayer2.mWidth = 800;
        mLayer1.mHeight = mLayer2.mHeight = 600;
        mApp.mTrackLayer1 = &mLayer1;
        mApp.mTrackLayer2 = &mLayer2;
        // A table of 100 angles for track 0 covers position 10, at which Resting places its
        // pieces.
        gTrackPointAngles.assign(1, std::vector<TrackPointAngle>(100, TrackPointAngle { 0.0f, false }));
        gLevelData = LevelData();
    }
    void TearDown() override
    {
        // The global points to mFlyers, a member of this fixture, and must not outlive it.
        gGameFlyers = nullptr;
        // A test's widget manager is a local variable. A failed ASSERT returns before the test
        // detaches it, so the game could still hold a pointer to a dead manager when the base
        // class cleans up.
        if (mGame != nullptr)
            mGame->mWidgetManager = nullptr;
        gLevelData = LevelData();
        DrawTest::TearDown();
    }

    Piece Resting(float x, float y, uint32_t colour)
    {
        Piece p;
        p.mState = PIECE_PLACED;
        p.mX = x;
        p.mY = y;
        // The position has to stay inside the angle table built for the track.
        p.mTrackPos = 10;
        p.mColor = colour;
        return p;
    }

    // A busy adventure frame: every layer has something to draw, each with
    // an image of its own.
    CGame& AdventureFrame()
    {
        // Set here as well as in SetUp, because several tests call ResetGameGlobals and then build
        // another frame.
        gTrackPointAngles.assign(1, std::vector<TrackPointAngle>(100, TrackPointAngle { 0.0f, false }));
        char key[16];
        for (int i = 0; i < 9; ++i) {
            std::snprintf(key, sizeof(key), "gun%d", i);
            Shared(key, 6);
        }
        CGame& game = Playing();
        std::strncpy(game.mStageTitle, "Stage 1", sizeof(game.mStageTitle) - 1);
        // A LayoutRect lists x, width, y, height in that order: this one starts at (100, 10) and
        // is 200 by 30.
        game.mStageRect = LayoutRect { 100, 200, 10, 30 };
        mConnector = Shared("connector_art");
        // Type 2 is the one connector type given an image. The second track point has type 9 and
        // so exercises the case without one.
        mApp.mConnectorImages[0][2] = mConnector;
        game.mTrackPoints[0] = { { 100, 50, 2 }, { 300, 60, 9 } };
        game.mFinalTargetImage = Shared("final_target", 6);
        game.mFinalEyeImage = Shared("final_eye");
        game.mEyeAlarmImage = Shared("eye_alarm", 6);
        EyeMarker marker;
        marker.mMarkerX = 600;
        marker.mMarkerY = 80;
        marker.mEye1X = 610;
        marker.mEye1Y = 90;
        marker.mEye2X = 630;
        marker.mEye2Y = 90;
        // The fractions and the negative value show how the pupil offset is turned into whole
        // pixels; TrackEyeMarkersByState relies on them.
        marker.mPupil1X = 1.7f;
        marker.mPupil1Y = -2.7f;
        marker.mPupil2X = 0.5f;
        marker.mPupil2Y = 0.5f;
        marker.mDangerLevel = 2;
        game.mEyeMarkers = { marker };
        // The look of a chain piece depends on the acceleration option, so a test has to set the
        // option before it builds the frame.
        mChainLook = gOptionAcceleration != 0 ? Shared("vorn1_a", 40) : Shared("vorn1_s", 4);
        game.mChains = std::vector<Chain>(2);
        game.mChains[0].mActive = true;
        game.mChains[0].mPieceList.push_back(Resting(200, 100, 1));
        game.mChains[1].mPieceList.push_back(Resting(220, 100, 2)); // inactive: not drawn
        mRunner = Shared("vorn_fenix");
        Piece runner = Resting(250, 120, 0);
        runner.mKind = KIND_FENIX;
        game.mFenixRunners = { runner };
        mTrailImage = Shared("spark_sleif", 6);
        // The runner and its trails are drawn while a track is left and the level is complete. The
        // complete level also selects the final progress bar in place of the partial one.
        game.mRunOutTracksLeft = 1;
        game.mComplete = true;
        game.mRunOutRunner = Resting(260, 130, 0);
        game.mRunOutRunner.mKind = KIND_RECOLOR_FENIX;
        mRecolor = Shared("vorn_cfenix");
        // Each trail gets its own x, and the half pixel in y tells subpixel drawing from
        // whole-pixel drawing.
        for (int i = 0; i < 6; ++i)
            game.mRunOutTrails[i] = RunOutTrail { 300.0f + static_cast<float>(i), 140.5f, 0, 0 };
        LevelVariant& v = gLevelData.mVariants[0];
        v.mSpots = { LevelSpot { 1, 0, 400, 300, 0, 0.5f } };
        v.mEvents = { LevelEvent { 500, 400 } };
        gCoinEventIndex = 0;
        gCoinFrame = 3;
        mDempher = Shared("dempher", 5);
        mArrow = Shared("dempher_arr", 5);
        mCoin = Shared("monetka", 10);
        mMainGun = Shared("main_gun");
        Piece shot;
        shot.mState = PIECE_FLYING;
        shot.mColor = 5;
        shot.mX = 380;
        shot.mY = 350;
        game.mShots = { shot };
        mShotBody = Shared("vorn5");
        mFlyers.mMarker = Shared("flyer_marker");
        gGameFlyers = &mFlyers;
        mDot = Shared("vorn_help");
        // The timer is halfway through, so the guide counts as running and its dots are drawn.
        game.mGuideTimer = TickTimer { 100, 50 };
        // The aim piece starts as a copy of the loaded gun piece; it is then made a ghost that
        // travels straight up from the gun.
        gAimPiece = game.mGun.mPieces[0];
        gAimPiece.mKind = KIND_AIM_GHOST;
        gAimPiece.mVelX = 0;
        gAimPiece.mVelY = -8;
        gAimPiece.mX = 380;
        gAimPiece.mY = 480;
        gAimPiece.mTint = Color(1, 2, 3);
        mStatLeft = game.mStatLeftImage = Shared("stat_left");
        game.mStatLeftRect = LayoutRect { 10, 100, 560, 40 };
        game.mStatRightImage = Shared("stat_right");
        game.mStatRightRect = LayoutRect { 690, 100, 560, 40 };
        game.mProgressFullImage = Shared("progr_final");
        game.mProgressFullRect = LayoutRect { 300, 200, 5, 20 };
        // The global owns its image, so the old one is freed before it is replaced; a test that
        // builds several frames would otherwise leak one each time.
        delete gGreyScreen;
        gGreyScreen = new MemoryImage();
        gGreyScreen->mWidth = 800;
        gGreyScreen->mHeight = 600;
        gGreyScreenAlpha = 77;
        game.mPopups.SpawnAt(120, 0, POPUP_COMBO, 300, 300, 4);
        mGem = Shared("diamond2", 8);
        mGlow = Shared("glow");
        FallingGem gem;
        // The .8 makes truncation visible: rounding would put the gem one pixel farther right and
        // down.
        gem.mX = 450.8f;
        gem.mY = 250.8f;
        gem.mFrame = 5;
        gem.mImage = mGem;
        game.mGems = { gem };
        game.mBanner.Show(&mArea, "Title", "Text", true, 500);
        // The text alpha is set by hand, since no Update runs between here and the draw.
        game.mBanner.mTextAlpha = 100;
        return game;
    }

    // The members below outlive the frames drawn with them, because the application and the
    // globals keep plain pointers to them.
    MemoryImage mLayer1;
    MemoryImage mLayer2;
    MarkingFlyers mFlyers;
    LayoutRect mArea { 0, 800, 0, 600 };
    Image* mConnector = nullptr;
    Image* mChainLook = nullptr;
    Image* mRunner = nullptr;
    Image* mRecolor = nullptr;
    Image* mTrailImage = nullptr;
    Image* mDempher = nullptr;
    Image* mArrow = nullptr;
    Image* mCoin = nullptr;
    Image* mMainGun = nullptr;
    Image* mShotBody = nullptr;
    Image* mDot = nullptr;
    Image* mStatLeft = nullptr;
    Image* mGem = nullptr;
    Image* mGlow = nullptr;
};

} // namespace

TEST_F(DrawGame, AnAdventureFrameDrawsItsLayersInOrder)
{
    for (int accel : { 1, 0 }) {
        // The option comes before AdventureFrame, which picks the chain image by it.
        gOptionAcceleration = static_cast<uint8_t>(accel);
        Clear();
        CGame& game = AdventureFrame();
        WidgetManager manager(nullptr);
        game.mWidgetManager = &manager;
        // A frozen game asks for the veil, which the check of the queued overlay at the end of the
        // pass needs.
        game.mFrozen = true;
        game.Draw(&mG);
        // The entries stand in the order in which the layers must appear, from the lower track
        // layer up to the banner. Texts have no image to look up, so they are found by slot name.
        const std::vector<int> order = {
            IndexOf(&mLayer1),
            IndexOf(mConnector),
            IndexOf(game.mFinalTargetImage),
            IndexOf(game.mFinalEyeImage),
            IndexOf(mChainLook),
            IndexOf(mRunner),
            IndexOf(mRecolor),
            IndexOf(mTrailImage),
            IndexOf(&mLayer2),
            IndexOf(mDempher),
            IndexOf(mArrow),
            IndexOf(mCoin),
            IndexOf(gGameImages.mIndexes[game.mGun.mPieces[0].mColor].mGun),
            IndexOf(mMainGun),
            IndexOf(mShotBody),
            IndexOf(mFlyers.mMarker),
            IndexOf(mDot),
            IndexOf(mStatLeft),
            IndexOf(game.mProgressFullImage),
            static_cast<int>(std::find_if(mScreen.mCalls.begin(), mScreen.mCalls.end(),
                                 [](const DrawCall& c) { return c.mSlot.rfind("Text black", 0) == 0; })
                - mScreen.mCalls.begin()),
            IndexOf(gGreyScreen),
            static_cast<int>(std::find_if(mScreen.mCalls.begin(), mScreen.mCalls.end(),
                                 [](const DrawCall& c) { return c.mSlot == "Text mini: 120"; })
                - mScreen.mCalls.begin()),
            IndexOf(mGlow),
            IndexOf(mGem),
            static_cast<int>(std::find_if(mScreen.mCalls.begin(), mScreen.mCalls.end(),
                                 [](const DrawCall& c) { return c.mSlot == "Text stage: Title"; })
                - mScreen.mCalls.begin()),
        };
        for (size_t i = 0; i < order.size(); ++i) {
            // Both bounds are needed to catch a missing layer: a text that is not found gives the
            // number of calls, which is one past the last valid index.
            EXPECT_GE(order[i], 0) << i;
            EXPECT_LT(order[i], static_cast<int>(mScreen.mCalls.size())) << i;
            if (i > 0) {
                // Comparing neighbours is enough, since a strictly rising sequence fixes the order
                // of all layers.
                EXPECT_LT(order[i - 1], order[i]) << "layer " << i << " accel " << accel;
            }
        }
        // The inactive chain and the connector without an image draw nothing.
        EXPECT_TRUE(Of(Shared("vorn2_s", 4)).empty());
        EXPECT_EQ(Of(mConnector).size(), 1u);
        // The overlay goes after the frame, with priority 2.
        ASSERT_EQ(manager.mQueuedOverlays.size(), 1u);
        EXPECT_EQ(manager.mQueuedOverlays[0].mWidget, &game);
        EXPECT_EQ(manager.mQueuedOverlays[0].mPriority, 2);
        // The manager dies at the end of this pass, so it is detached before the game is replaced.
        // The reference game must not be used after the assignment below; the next pass gets a new
        // one.
        game.mWidgetManager = nullptr;
        mGame = std::make_unique<CGame>(&mApp, 0, "game_st");
        ResetGameGlobals();
    }
}

TEST_F(DrawGame, BeforeAnyChainSlotOnlyTheBaseScreenIsDrawn)
{
    CGame& game = AdventureFrame();
    // Everything else from the full frame stays in place, so the empty chain list alone must
    // suppress the playing field.
    game.mChains.clear();
    game.Draw(&mG);
    // The calls are copied because the recorder is cleared for the second drawing.
    const std::vector<DrawCall> frame = mScreen.mCalls;
    Clear();
    // The qualified name bypasses the override in CGame and draws the base screen alone.
    game.CBaseMenu::Draw(&mG);
    ASSERT_EQ(frame.size(), mScreen.mCalls.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ(frame[i].mSlot, mScreen.mCalls[i].mSlot);
        EXPECT_EQ(frame[i].mSource, mScreen.mCalls[i].mSource);
    }
}

TEST_F(DrawGame, TheSlideMovesEverythingButTrailsCoinRectanglesAndPopups)
{
    // With this flag the coin events are outlined as rectangles, one of the three things that must
    // not slide.
    gShowCoinEvents = true;
    std::vector<DrawCall> frames[2];
    CGame& game = AdventureFrame();
    for (int slide : { 0, 40 }) {
        Clear();
        game.mSlideX = slide;
        game.Draw(&mG);
        // The unslid frame goes to index 0 and the slid one to index 1.
        frames[slide != 0] = mScreen.mCalls;
    }
    // This pass compares nothing but the sources and reports the first place where the frames
    // part. A plain size mismatch would not say which call was extra or absent.
    for (size_t i = 0; i < std::max(frames[0].size(), frames[1].size()); ++i) {
        if (i < frames[0].size() && i < frames[1].size() && frames[0][i].mSource == frames[1][i].mSource)
            continue;
        ADD_FAILURE() << i << " " << (i < frames[0].size() ? frames[0][i].mSlot : "-") << " "
                      << (i < frames[1].size() ? frames[1][i].mSlot : "-");
        break;
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    int still = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) {
        const DrawCall& a = frames[0][i];
        const DrawCall& b = frames[1][i];
        ASSERT_EQ(a.mSlot, b.mSlot);
        ASSERT_EQ(a.mSource, b.mSource);
        // The trails are recognised by their subpixel call, which is the one used with
        // acceleration on.
        const bool trail = a.mSource == mTrailImage && a.mSlot == "BlitSubpixel";
        const bool coinRect = a.mSlot == "DrawRect";
        const bool popup = a.mSlot.rfind("Text mini", 0) == 0;
        const bool fixed = trail || coinRect || popup;
        // Counting the fixed calls guards against a frame in which they are simply absent, where
        // the loop would pass without having checked them.
        still += fixed ? 1 : 0;
        float dx = 0;
        // The recorder stores the place of a call in different fields: whole pixels for plain
        // blits and texts, a rectangle for fills, outlines and stretched blits, and floats for the
        // rest.
        if (a.mSlot == "Blit" || a.mSlot == "BlitMirrored" || a.mSlot.rfind("Text", 0) == 0)
            dx = static_cast<float>(b.mX - a.mX);
        else if (a.mSlot == "DrawRect" || a.mSlot == "FillRect")
            dx = static_cast<float>(b.mRect.mX - a.mRect.mX);
        else if (a.mSlot == "BlitStretched")
            dx = static_cast<float>(b.mRect.mX - a.mRect.mX);
        else
            dx = b.mFX - a.mFX;
        // Blits are clipped at the window: images reaching past it shift less.
        if (a.mSlot == "Blit" && (a.mSourceRect.mWidth != b.mSourceRect.mWidth || a.mX == 0))
            continue;
        EXPECT_FLOAT_EQ(dx, fixed ? 0.0f : 40.0f) << i << " " << a.mSlot;
    }
    EXPECT_EQ(still, 6 + 1 + 1); // six trails, one coin spot, one pop-up line
}

TEST_F(DrawGame, TheVeilIsQueuedOnlyUnslidWhenFrozenOrUp)
{
    struct Case {
        bool mFrozen;
        int32_t mVeil;
        int32_t mSlide;
        bool mQueued;
    };
    // The veil needs an unslid screen and either the frozen state or an alpha above 0. The last
    // two rows show that a slide to either side holds it back, even for a frozen game with alpha
    // 50.
    const Case cases[] = {
        { false, 0, 0, false },
        { true, 0, 0, true },
        { false, 1, 0, true },
        { true, 50, 20, false },
        { false, 0, -20, false },
    };
    for (const Case& c : cases) {
        CGame& game = AdventureFrame();
        // Each case has a fresh manager, so the queue holds this frame's overlay or nothing.
        WidgetManager manager(nullptr);
        game.mWidgetManager = &manager;
        game.mFrozen = c.mFrozen;
        game.mOverlayAlpha = c.mVeil;
        game.mSlideX = c.mSlide;
        game.Draw(&mG);
        EXPECT_EQ(manager.mQueuedOverlays.size(), c.mQueued ? 1u : 0u) << c.mFrozen << c.mVeil << c.mSlide;
        game.mWidgetManager = nullptr;
    }
}

TEST_F(DrawGame, TheOverlayIsTheVeilThenThePauseTextAtTwiceItsAlpha)
{
    CGame& game = Running();
    game.mPauseText = "Pause";
    // 100 doubles to an ordinary 200. 128 is the first value whose double, 256, no longer fits a
    // byte, and it must arrive in the call without being clamped.
    for (int32_t veil : { 100, 128 }) {
        Clear();
        game.mOverlayAlpha = veil;
        game.DrawOverlay(&mG);
        ASSERT_EQ(mScreen.mCalls.size(), 2u);
        EXPECT_EQ(mScreen.mCalls[0].mSlot, "FillRect");
        EXPECT_EQ(mScreen.mCalls[0].mRect, Rect(0, 0, 800, 600));
        EXPECT_EQ(mScreen.mCalls[0].mColor, Color(0, 0, 0, veil));
        EXPECT_EQ(mScreen.mCalls[1].mSlot, "Text general: Pause");
        // The test font makes this five-letter text 30 wide, so centring it in 800 gives x = 385.
        EXPECT_EQ(mScreen.mCalls[1].mX, (800 - 30) / 2);
        EXPECT_EQ(mScreen.mCalls[1].mY, 300);
        EXPECT_EQ(mScreen.mCalls[1].mColor.mAlpha, 2 * veil);
    }
    // 256 packs with a top byte of 0: opaque.
    EXPECT_EQ(Color(255, 255, 255, 256).ToInt() >> 24, 0u);
}

TEST_F(DrawGame, FieldItemsCoinDeflectorsAndGems)
{
    CGame& game = AdventureFrame();
    game.mSlideX = 40;
    game.mSpotArrowFrame = 2;
    game.Draw(&mG);
    ASSERT_EQ(Of(mCoin).size(), 1u);
    // The coin's point is its centre: half of the 36 pixel frame is taken off after the slide, 500
    // + 40 - 18 = 522.
    EXPECT_EQ(Of(mCoin)[0].mX, 500 + 40 - 18);
    EXPECT_EQ(Of(mCoin)[0].mY, 400 - 18);
    EXPECT_EQ(Of(mCoin)[0].mSourceRect.mY, 3 * 36);
    ASSERT_EQ(Of(mDempher).size(), 1u);
    EXPECT_EQ(Of(mDempher)[0].mX, 440);
    EXPECT_EQ(Of(mDempher)[0].mY, 300);
    // One frame counter drives the deflector and its arrow alike, so both read from row 2 * 36 =
    // 72.
    EXPECT_EQ(Of(mDempher)[0].mSourceRect.mY, 72);
    ASSERT_EQ(Of(mArrow).size(), 1u);
    EXPECT_EQ(Of(mArrow)[0].mSlot, "BlitRotated");
    // 0.5 has an exact binary form, so the float from the level compares equal as a double.
    EXPECT_DOUBLE_EQ(Of(mArrow)[0].mAngle, 0.5f);
    // Centred at (s.x + o + 17, s.y + 17).
    EXPECT_FLOAT_EQ(Of(mArrow)[0].mFX + Of(mArrow)[0].mCenterX - 0.5f, 457.0f);
    EXPECT_FLOAT_EQ(Of(mArrow)[0].mFY + Of(mArrow)[0].mCenterY - 0.5f, 317.0f);
    EXPECT_EQ(Of(mArrow)[0].mSourceRect.mY, 72);
    ASSERT_EQ(Of(mGlow).size(), 1u);
    // The gem's 450.8 is cut to 450 before the glow is set 18 to the left and 18 up, which gives
    // 472 and 232. The gem itself is drawn at 490 and 250.
    EXPECT_EQ(Of(mGlow)[0].mX, 450 + 40 - 18);
    EXPECT_EQ(Of(mGlow)[0].mY, 250 - 18);
    ASSERT_EQ(Of(mGem).size(), 1u);
    EXPECT_EQ(Of(mGem)[0].mX, 490);
    EXPECT_EQ(Of(mGem)[0].mY, 250);
    EXPECT_EQ(Of(mGem)[0].mSourceRect.mY, 5 * 36);

    // No coin while winning or lost, though the index still names it.
    for (int which : { 0, 1 }) {
        Clear();
        // Pass 0 has a lost game with no win timer, pass 1 a running win timer in a game not lost,
        // so each condition is tried alone.
        game.mLost = which == 0;
        game.mWinTimer = which == 1 ? TickTimer { 200, 10 } : TickTimer {};
        game.Draw(&mG);
        EXPECT_TRUE(Of(mCoin).empty()) << which;
        EXPECT_EQ(gCoinEventIndex, 0);
    }
}

TEST_F(DrawGame, TheHudShowsThePartOfTheBarAndItsTextsInBlack)
{
    CGame& game = AdventureFrame();
    game.mSlideX = 40;
    // AdventureFrame leaves the level complete, which would show the final bar instead of the
    // partial one.
    game.mComplete = false;
    game.mProgressImage = Shared("progr_game");
    // The image is made wider than the visible part, so the 57 below comes from the progress and
    // not from the image's edge.
    game.mProgressImage->mWidth = 200;
    game.mProgressRect = LayoutRect { 300, 200, 10, 20 };
    // The fraction is dropped: 57.9 shows 57 pixels, cut from the left of the image.
    game.mProgressPixels = 57.9f;
    std::strncpy(game.mStageTitle, "Stage 1-2", sizeof(game.mStageTitle) - 1);
    game.mScoreText = "1,200";
    std::strncpy(game.mLivesText, "3", sizeof(game.mLivesText) - 1);
    std::strncpy(game.mCoinsText, "17", sizeof(game.mCoinsText) - 1);
    game.mStageRect = LayoutRect { 100, 200, 10, 30 };
    game.mScoresRect = LayoutRect { 500, 100, 10, 30 };
    game.mLivesRect = LayoutRect { 50, 20, 560, 20 };
    game.mGoldRect = LayoutRect { 700, 20, 560, 20 };
    game.Draw(&mG);
    ASSERT_EQ(Of(game.mProgressImage).size(), 1u);
    EXPECT_EQ(Of(game.mProgressImage)[0].mSourceRect, Rect(0, 0, 57, 20));
    EXPECT_EQ(Of(game.mProgressImage)[0].mX, 340);
    EXPECT_EQ(Of(game.mProgressImage)[0].mY, 10);
    EXPECT_TRUE(Of(game.mProgressFullImage).empty());
    ASSERT_EQ(Of(mStatLeft).size(), 1u);
    EXPECT_EQ(Of(mStatLeft)[0].mX, 50);
    EXPECT_EQ(Of(mStatLeft)[0].mY, 560);

    const std::vector<DrawCall> title = Slots("Text black: Stage 1-2");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].mColor, Color(0, 0, 0));
    // The title is checked only to begin inside its slid rectangle, 100 + 40 up to 200 farther.
    EXPECT_GE(title[0].mX, 140);
    EXPECT_LT(title[0].mX, 340);
    const std::vector<DrawCall> score = Slots("Text number: 1,200");
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].mColor, Color(0, 0, 0));
    // Five characters are 30 wide in the test font, so the score stands at 575. The lives and the
    // coins are not centred; they begin at the left edge of their rectangles.
    EXPECT_EQ(score[0].mX, 540 + (100 - 30) / 2); // centred
    const std::vector<DrawCall> lives = Slots("Text number: 3");
    ASSERT_EQ(lives.size(), 1u);
    EXPECT_EQ(lives[0].mX, 90);
    EXPECT_EQ(lives[0].mY, 560);
    const std::vector<DrawCall> gold = Slots("Text number: 17");
    ASSERT_EQ(gold.size(), 1u);
    EXPECT_EQ(gold[0].mX, 740);

    // A complete level shows the whole final bar at its own rectangle.
    Clear();
    game.mComplete = true;
    game.Draw(&mG);
    EXPECT_TRUE(Of(game.mProgressImage).empty());
    ASSERT_EQ(Of(game.mProgressFullImage).size(), 1u);
    EXPECT_EQ(Of(game.mProgressFullImage)[0].mX, 340);
    // The two bar rectangles differ in y, 10 and 5, which shows that the final bar uses its own.
    EXPECT_EQ(Of(game.mProgressFullImage)[0].mY, 5);
}

TEST_F(DrawGame, TrackEyeMarkersByState)
{
    CGame& game = AdventureFrame();
    game.mSlideX = 40;
    Image* target = game.mFinalTargetImage;
    Image* pupil = game.mFinalEyeImage;
    Image* alarm = game.mEyeAlarmImage;
    EyeMarker& m = game.mEyeMarkers[0];
    m.mEye1Frame = 1;
    m.mEye2Frame = 4;
    m.mAlpha = 90;
    for (int32_t state : { EYE_CLOSED, EYE_OPENING, EYE_ALARMED, EYE_CLOSING }) {
        Clear();
        m.mState = state;
        game.Draw(&mG);
        ASSERT_EQ(Of(target).size(), 1u);
        EXPECT_EQ(Of(target)[0].mX, 640);
        EXPECT_EQ(Of(target)[0].mY, 80);
        // The target's frame follows the danger level in every state: level 2 starts at 2 * 36.
        EXPECT_EQ(Of(target)[0].mSourceRect.mY, 72);
        if (state == EYE_CLOSED) {
            ASSERT_EQ(Of(pupil).size(), 2u);
            // The pupil offset is cut towards zero before it is added: 1.7 becomes 1 and -2.7
            // becomes -2, so y is 88. Adding first and then cutting 87.3 would give 87.
            EXPECT_EQ(Of(pupil)[0].mX, 1 + 610 + 40);
            EXPECT_EQ(Of(pupil)[0].mY, -2 + 90);
            EXPECT_EQ(Of(pupil)[1].mX, 670);
            EXPECT_TRUE(Of(alarm).empty());
            continue;
        }
        EXPECT_TRUE(Of(pupil).empty());
        ASSERT_EQ(Of(alarm).size(), 2u);
        // The marker's alpha applies during opening and closing; the alarmed eye ignores it.
        const Color expected = state == EYE_ALARMED ? Color::White : Color(255, 255, 255, 90);
        // The alarm image is set 10 left of and above the eye's point: 610 + 40 - 10 = 640, 90 -
        // 10 = 80, and 660 for the second eye.
        EXPECT_EQ(Of(alarm)[0].mX, 640);
        EXPECT_EQ(Of(alarm)[0].mY, 80);
        EXPECT_EQ(Of(alarm)[0].mSourceRect.mY, 36);
        EXPECT_EQ(Of(alarm)[0].mColor, expected) << state;
        EXPECT_EQ(Of(alarm)[1].mX, 660);
        EXPECT_EQ(Of(alarm)[1].mSourceRect.mY, 144);
        EXPECT_EQ(Of(alarm)[1].mColor, expected);
    }
}

TEST_F(DrawGame, RunOutTrailsFollowTheAccelerationOptionAndTheirConditions)
{
    for (int accel : { 1, 0 }) {
        gOptionAcceleration = static_cast<uint8_t>(accel);
        Clear();
        CGame& game = AdventureFrame();
        game.mSlideX = 40;
        game.Draw(&mG);
        const std::vector<DrawCall> trails = Of(mTrailImage);
        ASSERT_EQ(trails.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(trails[static_cast<size_t>(i)].mSourceRect.mY, i * 36);
            if (accel != 0) {
                EXPECT_EQ(trails[static_cast<size_t>(i)].mSlot, "BlitSubpixel");
                // The subpixel call is given the middle of the trail and the plain blit its
                // corner, 18 less: 313 - 18 = 295, and 168.5 - 18 = 150.5 is cut to 150. The slide
                // of 40 appears in neither.
                EXPECT_FLOAT_EQ(trails[static_cast<size_t>(i)].mFX, 313.0f + static_cast<float>(i));
                EXPECT_FLOAT_EQ(trails[static_cast<size_t>(i)].mFY, 168.5f);
            } else {
                EXPECT_EQ(trails[static_cast<size_t>(i)].mSlot, "Blit");
                EXPECT_EQ(trails[static_cast<size_t>(i)].mX, 295 + i);
                EXPECT_EQ(trails[static_cast<size_t>(i)].mY, 150);
            }
        }
        ResetGameGlobals();
    }
    struct Case {
        uint8_t mLeft;
        bool mComplete;
        bool mWinning;
        bool mLost;
    };
    // Each row breaks one condition of the full frame: no track left, level not complete, win
    // timer running, game lost. One of them is enough to hide the runner and its trails.
    for (const Case& c : { Case { 0, true, false, false }, Case { 1, false, false, false },
             Case { 1, true, true, false }, Case { 1, true, false, true } }) {
        Clear();
        CGame& game = AdventureFrame();
        game.mRunOutTracksLeft = c.mLeft;
        game.mComplete = c.mComplete;
        game.mWinTimer = c.mWinning ? TickTimer { 10, 5 } : TickTimer {};
        game.mLost = c.mLost;
        game.Draw(&mG);
        EXPECT_TRUE(Of(mTrailImage).empty());
        EXPECT_TRUE(Of(mRecolor).empty());
        ResetGameGlobals();
    }
}
