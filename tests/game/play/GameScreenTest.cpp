/*
 * Drives the game screen by hand, without running its update loop. A test takes the fixture's game
 * or builds its own, writes fields directly, sends one event such as a key, a wheel step or a
 * button release, and compares fields, globals and what the application object recorded. Sounds
 * collect in mApp.mSounds and screen changes as text in mApp.mCalls, so a test with several events
 * clears them in between. The running game, the cursor kind and the key buffer are globals shared
 * by the games of a test.
 */
#include "PlayTestSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/KeyBuffer.h"
#include "game/play/GeometryHelpers.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

class GameScreen : public KolviTest::PlayTest {
protected:
    // Feeds the fixture's own game one character at a time, so a code word has to be recognised
    // while the key buffer grows.
    void Type(const std::string& text)
    {
        for (char c : text)
            mGame->KeyChar(c);
    }
};

} // namespace

TEST_F(GameScreen, AfterConstruction)
{
    // Nonzero values first, so that the zeros checked below show the constructor resetting these
    // counters.
    gTotalScore = gStatShots = gStatLostShots = gStatLongestRun = 5;
    mApp.mWidth = 640;
    ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
    CGame game(&mApp, 0, "game_st");
    // The mouse starts at a fixed point that does not follow the width of 640 set above, while the
    // slide does: it starts two widths out, 2 x 640 = 1280.
    EXPECT_EQ(gGameMouseX, 400);
    EXPECT_EQ(gGameMouseY, 300);
    EXPECT_EQ(game.mSlideWidth, 640);
    EXPECT_EQ(game.mSlideX, 1280);
    EXPECT_TRUE(game.mStopAtZero);
    EXPECT_EQ(game.mPoleLeft.mWidth, 101);
    EXPECT_EQ(game.mPoleRight.mWidth, 101);
    for (int32_t stat : { gTotalScore, gStatShots, gStatCoins, gStatGems, gStatBestCombo, gStatChainRecord,
             gStatLostShots, gStatLongestRun })
        EXPECT_EQ(stat, 0);
    // Construction alone does not make a game the running one; tests that need that set the global
    // themselves.
    EXPECT_EQ(gCurrentGame, nullptr);
    for (const TickTimer* timer : { &game.mBackTimer, &game.mSlowTimer, &game.mStopTimer, &game.mGuideTimer,
             &game.mDrunkTimer, &game.mIntroTimer, &game.mWinTimer, &game.mLoseTimer, &game.mCoinShownTimer,
             &game.mCoinPauseTimer, &game.mWobbleTimer, &game.mFullBarTimer }) {
        EXPECT_FALSE(timer->IsRunning());
        // The durations start at zero too, which is why the code word tests further down set
        // mDuration before they type.
        EXPECT_EQ(timer->mDuration, 0);
    }
    EXPECT_FALSE(game.mInputOn);
    EXPECT_EQ(game.mOverlayAlpha, 0);
    EXPECT_EQ(game.mMenuButton, nullptr);
}

TEST_F(GameScreen, PoleHeightFromTheStageArt)
{
    // The art is looked up by stage and pass: mStage 3 and mPass[0] 2 lead to mStagePoles[3][2],
    // and both poles take its height.
    MemoryImage pole;
    pole.mWidth = 101;
    pole.mHeight = 412;
    mApp.mStage = 3;
    mProfile.mPass[0] = 2;
    mApp.mStagePoles[3][2] = &pole;
    ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
    CGame game(&mApp, 0, "game_st");
    EXPECT_EQ(game.mPoleLeft.mHeight, 412);
    EXPECT_EQ(game.mPoleRight.mHeight, 412);
    // The image is a local of this test and mApp outlives it, so the pointer is taken out again.
    mApp.mStagePoles[3][2] = nullptr;
}

TEST_F(GameScreen, TheDestructorClearsTheRunningGame)
{
    gCurrentGame = mGame.get();
    mGame.reset();
    EXPECT_EQ(gCurrentGame, nullptr);
}

TEST_F(GameScreen, AnotherGamesEndLeavesTheRunningGame)
{
    // A game may clear the global only if the global points to that game. The inner block ends the
    // other game before the check, so its destructor has already run.
    gCurrentGame = mGame.get();
    {
        ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
        CGame other(&mApp, 0, "game_st");
    }
    EXPECT_EQ(gCurrentGame, mGame.get());
}

TEST_F(GameScreen, MenuButtonIgnoredDuringIntroWinAndLose)
{
    // Pointers to members let one loop body try each of the three timers on the same game.
    TickTimer CGame::*timers[] = { &CGame::mIntroTimer, &CGame::mWinTimer, &CGame::mLoseTimer };
    for (auto timer : timers) {
        CGame& game = *mGame;
        // With input on and 3 of 500 ticks left, the running timer alone holds the button back,
        // even close to its end. Setting the rest to 0 afterwards keeps this timer from blocking
        // the next round.
        game.mInputOn = true;
        (game.*timer).mDuration = 500;
        (game.*timer).mRemaining = 3;
        game.ButtonReleased(0);
        EXPECT_TRUE(mApp.mSounds.empty());
        EXPECT_TRUE(mApp.mCalls.empty());
        EXPECT_TRUE(game.mInputOn);
        (game.*timer).mRemaining = 0;
    }
}

TEST_F(GameScreen, MenuButtonSlidesToTheInGameMenu)
{
    CGame& game = Running();
    gCursorKind = 5;
    game.ButtonReleased(0);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_BUTTON }));
    EXPECT_EQ(gCursorKind, 3);
    EXPECT_FALSE(game.mInputOn);
    EXPECT_EQ(game.mSlideMode, SLIDE_RIGHT);
    EXPECT_TRUE(game.mStopAtFar);
    EXPECT_EQ(mApp.mCalls, std::vector<std::string>({ "change 2 10 -1 -1", "pan 2 2" }));

    // A busy landscape drops the pan but not the screen change. The first release has already
    // turned input off and the second is still handled, so mInputOn is not what guards the button.
    mApp.mCalls.clear();
    mApp.mLandscapeBusy = true;
    game.ButtonReleased(0);
    EXPECT_EQ(mApp.mCalls, std::vector<std::string>({ "change 2 10 -1 -1" }));
}

TEST_F(GameScreen, GoToNextLevel)
{
    CGame& game = Running();
    // Leaves with input off and the cursor at 3, as the menu button does, but without a pan.
    game.GoToNextLevel();
    EXPECT_FALSE(game.mInputOn);
    EXPECT_EQ(gCursorKind, 3);
    EXPECT_EQ(mApp.mCalls, std::vector<std::string>({ "change 1 11 7 -1" }));
}

TEST_F(GameScreen, PupilsLookAtTheMouse)
{
    CGame& game = *mGame;
    // Sized before the reference is taken, because a later resize could move the markers and leave
    // eye dangling.
    game.mEyeMarkers.resize(2);
    EyeMarker& eye = game.mEyeMarkers[0];
    eye.mEye1X = eye.mEye1Y = 100;
    eye.mEye2X = 200;
    eye.mEye2Y = 100;
    game.mEyeMarkers[1] = eye;
    // The second marker differs from the first in its state alone, so different pupils can only
    // come from that.
    game.mEyeMarkers[1].mState = EYE_ALARMED;
    // The offset from the first eye is (96 - 100, 103 - 100) = (-4, 3) and becomes the pupil
    // unscaled.
    game.MouseMove(96, 103);
    EXPECT_EQ(eye.mPupil1X, -4.0f);
    EXPECT_EQ(eye.mPupil1Y, 3.0f);
    EXPECT_NEAR(eye.mPupil2X, -3.99834f, 1e-4); // (-104, 3) scaled to 4
    EXPECT_NEAR(eye.mPupil2Y, 0.11534f, 1e-4);
    // The offset (4, 3) is as long as the earlier (-4, 3), 5, yet it is scaled to length 4: 4 / 5
    // x (4, 3) = (3.2, 2.4). The length alone therefore does not decide whether an offset is
    // scaled.
    game.MouseMove(104, 103);
    EXPECT_FLOAT_EQ(eye.mPupil1X, 3.2f);
    EXPECT_FLOAT_EQ(eye.mPupil1Y, 2.4f);
    EXPECT_EQ(game.mEyeMarkers[1].mPupil1X, 0.0f);
    EXPECT_EQ(game.mEyeMarkers[1].mPupil1Y, 0.0f);
    // A drag moves the global mouse position but not the pupils, which keep the values of the last
    // move.
    game.MouseDrag(50, 50);
    EXPECT_FLOAT_EQ(eye.mPupil1X, 3.2f);
    EXPECT_EQ(gGameMouseX, 50);
    EXPECT_EQ(gGameMouseY, 50);
}

TEST_F(GameScreen, Helpers)
{
    float v[2] = { 3, 4 };
    // Scales in place to the given length: (3, 4) has length 5, so both parts are multiplied by 10
    // / 5 = 2.
    ScaleVector(v, 10);
    EXPECT_FLOAT_EQ(v[0], 6);
    EXPECT_FLOAT_EQ(v[1], 8);
    // A zero vector has no direction, and dividing by its length would give NaN, so it has to stay
    // zero.
    float zero[2] = { 0, 0 };
    ScaleVector(zero, 10);
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_EQ(zero[1], 0.0f);
    // Of two equal values the first index counts, 1 and not 3; a missing value gives -1.
    EXPECT_EQ(FindIndex({ 4, 7, 9, 7 }, 7), 1);
    EXPECT_EQ(FindIndex({ 4, 7 }, 5), -1);
    EXPECT_EQ(SquaredDistance(1, 2, 4, 6), 25.0f);
}

// One wheel step and the state it meets. As a target of 0 stands for no move, the step down from
// slot 1 is expected to do nothing rather than to reach slot 0.
struct WheelCase {
    const char* mName;
    int mDelta;
    uint32_t mSelected;
    uint32_t mIntroRun; // ticks of the intro run
    bool mLost;
    bool mInputOn;
    int mDragMode;
    uint32_t mTarget; // 0: nothing happens
};

TEST_F(GameScreen, WheelCases)
{
    const WheelCase cases[] = {
        { "up", 1, 2, 250, false, true, 0, 3 },
        { "down from 3", -1, 3, 250, false, true, 0, 2 },
        { "down from 2", -1, 2, 250, false, true, 0, 1 },
        { "down at slot 1", -1, 1, 250, false, true, 0, 0 },
        { "down at slot 0", -1, 0, 250, false, true, 0, 0 },
        { "up at the last slot", 1, 4, 250, false, true, 0, 0 },
        { "intro", 1, 2, 249, false, true, 0, 0 },
        { "lost", 1, 2, 250, true, true, 0, 0 },
        { "input off", 1, 2, 250, false, false, 0, 0 },
        { "dragging", 1, 2, 250, false, true, 2, 0 },
        { "sliding", 1, 2, 250, false, true, 3, 0 },
    };
    CGame& game = Playing(5);
    for (const WheelCase& c : cases) {
        // One game serves all cases, so whatever an earlier case may have changed is written again
        // first.
        mApp.mSounds.clear();
        game.mGun.mSelectedSlot = c.mSelected;
        game.mGun.mTargetSlot = 0;
        game.mGun.mDragMode = c.mDragMode;
        // The wheel works from the middle of the intro on: a run of 250 leaves 500 - 250 = 250
        // ticks and is accepted, a run of 249 leaves 251 and is not.
        game.mIntroTimer.mRemaining = static_cast<int32_t>(500 - c.mIntroRun);
        game.mLost = c.mLost;
        game.mInputOn = c.mInputOn;
        game.MouseWheel(c.mDelta);
        EXPECT_EQ(game.mGun.mTargetSlot, c.mTarget) << c.mName;
        if (c.mTarget != 0) {
            EXPECT_EQ(game.mGun.mDragMode, 3) << c.mName;
            EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_GUN_MOVE })) << c.mName;
        } else {
            EXPECT_EQ(game.mGun.mDragMode, c.mDragMode) << c.mName;
            EXPECT_TRUE(mApp.mSounds.empty()) << c.mName;
        }
    }
}

TEST_F(GameScreen, EscapeActsAsTheMenuButtonUnlessTheMenuExists)
{
    CGame& game = Running();
    // Without a menu, escape makes the button's two calls and stays out of the key buffer. With
    // mGameMenu set it is an ordinary character and is kept.
    game.KeyChar(27);
    EXPECT_EQ(mApp.mCalls.size(), 2u);
    EXPECT_TRUE(gKeyBuffer.empty());
    mApp.mCalls.clear();
    mApp.mGameMenu = true;
    game.KeyChar(27);
    EXPECT_TRUE(mApp.mCalls.empty());
    EXPECT_EQ(gKeyBuffer, std::string(1, '\x1b'));
}

TEST_F(GameScreen, CodeWordsOfTimersAndTheLoadedPiece)
{
    CGame& game = Playing(3);
    game.mSlowTimer.mDuration = 420;
    game.mGuideTimer.mDuration = 2000;
    // The two leading characters belong to no word and do not stop the match. A match empties the
    // buffer, so the next word starts afresh.
    Type("xxqirna");
    EXPECT_TRUE(game.mSlowTimer.IsRunning());
    EXPECT_TRUE(gKeyBuffer.empty());
    Type("nuzog");
    EXPECT_EQ(game.mGun.mPieces[0].mKind, KIND_BOMB);
    // A colour set by hand shows that the aim piece copies its colour from the loaded piece.
    game.mGun.mPieces[0].mColor = 6;
    Type("gorfu");
    EXPECT_TRUE(game.mGuideTimer.IsRunning());
    EXPECT_EQ(gAimPiece.mKind, KIND_AIM_GHOST);
    EXPECT_EQ(gAimPiece.mColor, 6u);
    EXPECT_EQ(gAimPiece.mX, game.mGun.mPieces[0].mX);
    Type("trebizo");
    EXPECT_EQ(game.mGun.mPieces[0].mKind, KIND_DRUNK_BOMB);
}

TEST_F(GameScreen, CodeWordsOfTheProfileStage)
{
    CGame& game = Running();
    game.mMode = MODE_ARCADE;
    Type("zarek");
    EXPECT_EQ(mProfile.mStage[MODE_ARCADE], 5);
    EXPECT_EQ(mProfile.mLevel[MODE_ARCADE], 8);
    // Stage 5 is the highest this word reaches: it leaves 5 alone and raises 3 to 4. The words act
    // on the entry of the game's own mode, so the adventure stage stays 0.
    Type("kubra");
    EXPECT_EQ(mProfile.mStage[MODE_ARCADE], 5);
    mProfile.mStage[MODE_ARCADE] = 3;
    Type("kubra");
    EXPECT_EQ(mProfile.mStage[MODE_ARCADE], 4);
    EXPECT_EQ(mProfile.mStage[MODE_ADVENTURE], 0);
}

TEST_F(GameScreen, CodeWordsOfWinAndLoss)
{
    CGame& game = Playing(3);
    mApp.mStage = 2;
    game.mWinTimer.mDuration = 500;
    Type("wimbo");
    EXPECT_TRUE(game.mWinTimer.IsRunning());
    EXPECT_EQ(mApp.mCalls, std::vector<std::string>({ "stop music 3" }));
    // The loss must turn the rocket plain. With all widths at 36, the first piece gets a tenth of
    // that as its negative target, -3.6, and the second the full -36.
    game.mGun.mPieces[1].mKind = KIND_ROCKET;
    for (Piece& piece : game.mGun.mPieces)
        piece.mWidth = piece.mHeight = 36;
    Type("nibsol");
    EXPECT_TRUE(game.mLost);
    EXPECT_EQ(mApp.mSounds, std::vector<int>({ SOUND_DEFEAT }));
    EXPECT_FLOAT_EQ(game.mGun.mPieces[0].mTargetWidth, -3.6f);
    EXPECT_EQ(game.mGun.mPieces[1].mTargetWidth, -36.0f);
    EXPECT_EQ(game.mGun.mPieces[1].mKind, KIND_PLAIN);
    EXPECT_EQ(game.mGun.mPieces[1].mShiftDir, 4);
}

TEST_F(GameScreen, KemvulMarksTheFirstPlacedPieceOfTheFirstActiveChain)
{
    CGame& game = Running();
    // The first chain stays inactive and has to be passed over.
    game.mChains = std::vector<Chain>(2);
    Chain& chain = game.mChains[1];
    chain.mActive = true;
    // The piece of FINAL_COLOR is placed and comes first, yet it is skipped, so the bonus goes to
    // the second piece.
    for (uint32_t colour : { FINAL_COLOR, 2u, 3u }) {
        Piece piece;
        piece.mColor = colour;
        piece.mState = PIECE_PLACED;
        chain.mPieceList.push_back(piece);
    }
    Type("kemvul");
    auto it = std::next(chain.mPieceList.begin());
    EXPECT_EQ(it->mKind, KIND_BONUS_FENIX);
    EXPECT_EQ(it->mBonusLife, 5000u);
    EXPECT_EQ(chain.mPieceList.begin()->mKind, KIND_PLAIN);
}

TEST_F(GameScreen, TheMenuButtonJoinsTheManagerBesideTheScreen)
{
    KolviTest::StubFont font;
    // Set before the screen joins the manager, since that is when the button is made and given its
    // font.
    FONT_GENERAL = &font;
    WidgetManager manager(nullptr);
    CGame& game = *mGame;
    // Set so that the check below shows that joining the manager clears it.
    game.mFrozen = true;
    manager.AddWidget(&game);
    ASSERT_NE(game.mMenuButton, nullptr);
    ButtonWidget& button = *game.mMenuButton;
    EXPECT_EQ(button.mId, 0);
    EXPECT_NE(button.mFont, nullptr);
    const Color& c0 = button.GetColor(0);
    EXPECT_EQ(c0.mRed, 255);
    EXPECT_EQ(c0.mAlpha, 215);
    EXPECT_EQ(button.GetColor(1).mAlpha, 255);
    EXPECT_EQ(button.GetColor(2).mRed, 245);
    EXPECT_TRUE(button.mFrameNoDraw);
    EXPECT_EQ(button.mTextOffsetY, -3);
    EXPECT_TRUE(button.mDoFinger);
    EXPECT_FALSE(game.mFrozen);
    EXPECT_EQ(manager.mWidgets.size(), 2u); // the screen and its button
    EXPECT_TRUE(game.mWidgets.empty());
    // The button stands in the manager's list and not in the screen's own, so removing the screen
    // has to take the button out as well.
    manager.RemoveWidget(&game);
    EXPECT_TRUE(manager.mWidgets.empty());
    // The stub font ends with this test, so the global must not keep pointing to it.
    FONT_GENERAL = nullptr;
}
