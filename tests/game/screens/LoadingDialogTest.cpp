/*
 * Steps the change from the map to the game one tick at a time. The fixture puts a resting map in
 * view and asks for the game, which makes the game screen and the dialog at once. The tests then
 * watch the veil, the globals for phase and load result, and the recorded calls. The phase is 1
 * while the veil darkens, 0 once the level start was tried and 2 when the change is done; until
 * then the map must stand still.
 */
#include "support/game/DialogTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/DialogLoading.h"
#include "game/screens/ScreenHost.h"

#include <gtest/gtest.h>

// Into the game: the game screen made behind the loading dialog, the level
// started under the darkest veil, then the change completed.

namespace {

using namespace Kolvi;
using namespace KolviTest;

using Calls = std::vector<std::string>;

struct LoadingFixture : DialogFixture {
    TestRow mMap;
    TestRow mMain;
    CBaseMenu* mMapScreen = nullptr;

    // The map in view, the landscape idle, then the change to the game.
    CDialogLoading* EnterGame()
    {
        DialogTestApp& app = App();
        InstallTestRow(app, SCREEN_MAP, mMap);
        InstallTestRow(app, SCREEN_MAIN_MENU, mMain);
        app.ShowScreen(SCREEN_MAP, 1, -1);
        mMapScreen = app.GetScreen(SCREEN_MAP);
        // These fields put the map at rest by hand, without ticking, so that a later movement can
        // only come from the change under test.
        mMapScreen->mSlideMode = SLIDE_NONE;
        mMapScreen->mSlideX = 0;
        mMapScreen->mStopAtZero = false;
        mMapScreen->mStopAtFar = false;
        app.mEffects.clear();
        app.mMusic->ClearCalls();
        gGameMode = MODE_ARCADE;
        app.ChangeScreen(1, SCREEN_GAME, SCREEN_MAP, -1);
        // The request itself is dropped from the call list, while its sound and music calls stay
        // for the first test to check.
        app.mCalls.clear();
        return dynamic_cast<CDialogLoading*>(app.GetDialog(DIALOG_LOADING));
    }
    void ExpectMapUntouched()
    {
        EXPECT_EQ(mMapScreen->mSlideMode, SLIDE_NONE);
        EXPECT_FALSE(mMapScreen->mStopAtFar);
        EXPECT_EQ(mMapScreen->mSlideX, 0);
        EXPECT_EQ(App().mDecor->mPanDirection, 0);
    }
};

TEST(LoadingDialog, ChangingToTheGameMakesItBehindTheDialogAndMovesNothingElse)
{
    LoadingFixture f;
    DialogTestApp& app = f.App();
    CDialogLoading* dialog = f.EnterGame();
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_SLIDE }));
    EXPECT_EQ(app.mMusic->Calls(), Calls({ "FadeOut 0 1 0.02" }));
    ASSERT_NE(app.mGame, nullptr);
    EXPECT_NE(dynamic_cast<RecordingGame*>(app.mGame), nullptr);
    EXPECT_TRUE(app.mWidgetManager->HasWidget(app.mGame));
    EXPECT_EQ(app.mGame->GetRect(), Rect(0, 0, 800, 600));
    ASSERT_NE(dialog, nullptr);
    // Centred in 800 by 600 with whole numbers: (800 - 431) / 2 = 184 and (600 - 249) / 2 = 175.
    EXPECT_EQ(dialog->GetRect(), Rect(184, 175, 431, 249));
    EXPECT_EQ(dialog->mId, DIALOG_LOADING);
    EXPECT_EQ(dialog->mOldScreen, SCREEN_MAP);
    EXPECT_EQ(dialog->mDialogHeader, app.TextOf("loading"));
    EXPECT_EQ(dialog->mDialogLines, app.TextOf("wait"));
    EXPECT_FALSE(dialog->mDialogHeader.empty());
    EXPECT_EQ(gLoadingDialogPhase, 1);
    EXPECT_EQ(gLevelLoadOk, 1);
    f.ExpectMapUntouched();
}

TEST(LoadingDialog, FadesInStartsTheLevelOnceFadesOutAndCompletesTheChange)
{
    LoadingFixture f;
    DialogTestApp& app = f.App();
    CDialogLoading* dialog = f.EnterGame();
    ASSERT_NE(dialog, nullptr);
    CGame* game = app.mGame;
    // The veil gains 4 a tick, so tick 25 reaches 100 with the level still not started.
    for (int tick = 1; tick <= 25; ++tick) {
        f.Tick();
        ASSERT_EQ(dialog->mVeilAlpha, 4 * tick);
        ASSERT_EQ(gLoadingDialogPhase, 1);
    }
    EXPECT_TRUE(app.mCalls.empty());
    f.Tick();
    // Tick 26 starts the level and already takes the first step down, 100 - 4 = 96.
    EXPECT_EQ(app.mCalls, Calls({ "StartLevel 1 0" }));
    EXPECT_EQ(dialog->mVeilAlpha, 96);
    EXPECT_EQ(gLoadingDialogPhase, 0);
    for (int tick = 27; tick <= 50; ++tick) {
        f.Tick();
        ASSERT_EQ(dialog->mVeilAlpha, 96 - 4 * (tick - 26));
    }
    EXPECT_EQ(dialog->mVeilAlpha, 0);
    EXPECT_EQ(app.mCalls, Calls({ "StartLevel 1 0" }));
    f.ExpectMapUntouched();
    EXPECT_EQ(game->mSlideMode, SLIDE_NONE);

    // Tick 50 left the veil at 0; the change waits for one tick more.
    f.Tick();
    EXPECT_EQ(app.mCalls, Calls({ "StartLevel 1 0", "ChangeScreen 1 -1 4 -1" }));
    EXPECT_EQ(gLoadingDialogPhase, 2);
    EXPECT_EQ(app.GetDialog(DIALOG_LOADING), nullptr);
    EXPECT_EQ(app.mGame, game);
    // The game slides in and stops in place; the map slides out with the pan.
    EXPECT_EQ(game->mSlideMode, SLIDE_LEFT);
    EXPECT_TRUE(game->mStopAtZero);
    EXPECT_EQ(f.mMapScreen->mSlideMode, SLIDE_LEFT);
    EXPECT_EQ(app.mDecor->mPanDirection, 1);
    // Further ticks add no call, so the change is completed once.
    f.Tick(5);
    EXPECT_EQ(app.mCalls.size(), 2u);
}

TEST(LoadingDialog, ALevelThatFailsStillFadesOutThenReturnsToTheMainMenu)
{
    LoadingFixture f;
    DialogTestApp& app = f.App();
    app.mStartLevelResult = false;
    CDialogLoading* dialog = f.EnterGame();
    ASSERT_NE(dialog, nullptr);
    // A failed start keeps the same timing: 26 ticks to reach 96 on the way down, then 24 steps of
    // 4 to 0.
    f.Tick(26);
    EXPECT_EQ(gLevelLoadOk, 0);
    EXPECT_EQ(gLoadingDialogPhase, 0);
    EXPECT_EQ(dialog->mVeilAlpha, 96);
    f.Tick(24);
    EXPECT_EQ(dialog->mVeilAlpha, 0);
    // The game screen outlives the failure until the veil is gone; the next tick drops it and
    // makes the main menu.
    EXPECT_NE(app.mGame, nullptr);
    f.ExpectMapUntouched();
    f.Tick();
    EXPECT_EQ(app.mCalls, Calls({ "StartLevel 1 0", "ChangeScreen 1 2 4 -1" }));
    EXPECT_EQ(app.mGame, nullptr);
    EXPECT_EQ(f.mMain.mCreated, 1);
    EXPECT_EQ(app.GetDialog(DIALOG_LOADING), nullptr);
    EXPECT_EQ(gLoadingDialogPhase, 2);
}

} // namespace
