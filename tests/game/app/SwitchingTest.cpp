/*
 * Drives screen and stage changes tick by tick and checks when screens are made, kept and deleted.
 * ChangeScreen brings in the new screen, starts a landscape pan and names the screen to drop when
 * that pan ends; a screen left while a pan is already running waits in a pending list until it is
 * out of view. A stage change asked for during a pan waits as well, and becomes a cross-fade once
 * the landscape is idle. Test rows count creations and deletions, while the fake music, effects
 * and window system record the calls made to them.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "game/app/LogoScreens.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "platform/fake/FakeWindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

// Screen switching over the panning landscape, the music hand-off, focus and
// the window refresh.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Started and loaded, with the company logo gone and test screens in the
// rows of the main menu, options and the player list.
struct SwitchFixture {
    GameAppFixture f;
    TestGameApp* app = nullptr;
    TestRow main;
    TestRow options;
    TestRow player;

    // The order matters: the company logo exists only after the start, and the effects are cleared
    // last so that tests count just their own sounds.
    SwitchFixture()
    {
        app = &f.Start();
        f.Load();
        app->HideCompanyLogo();
        InstallTestRow(*app, SCREEN_MAIN_MENU, main);
        InstallTestRow(*app, SCREEN_OPTIONS, options);
        InstallTestRow(*app, SCREEN_PLAYER, player);
        app->mEffects.clear();
    }
    CDecorParallax& Decor() { return *app->mDecor; }
    // Ticks until the landscape is idle; the ticks taken.
    int TickUntilIdle()
    {
        int ticks = 0;
        // The limit keeps a landscape that never comes to rest from hanging the test; a result of
        // 2000 can therefore mean it is still busy.
        while (app->IsLandscapeBusy() && ticks < 2000) {
            f.Tick();
            ++ticks;
        }
        return ticks;
    }
    // Shows a screen and lets it slide into view.
    void Arrive(ScreenId id)
    {
        ASSERT_TRUE(app->ShowScreen(id, SLIDE_LEFT, -1));
        // A screen enters from 1600 and moves 20 a tick, so 80 ticks bring it exactly to 0. A
        // failed assertion here leaves only this helper, and the calling test goes on.
        f.Tick(80);
        ASSERT_EQ(app->GetScreen(id)->mSlideX, 0);
        app->mEffects.clear();
    }
    int SlideSounds() const
    {
        return static_cast<int>(std::count(app->mEffects.begin(), app->mEffects.end(), SOUND_SLIDE));
    }
};

} // namespace

TEST(GameAppSwitch, MainMenuToOptionsAndBackKeepsTheMainMenu)
{
    SwitchFixture s;
    s.Arrive(SCREEN_MAIN_MENU);
    CBaseMenu* mainMenu = s.app->GetScreen(SCREEN_MAIN_MENU);

    // With 100 as the last argument the old screen is kept: it stops at the far side and the pan
    // has no screen to drop. With -1, as further down, the old screen is named for dropping.
    s.app->ChangeScreen(SLIDE_RIGHT, SCREEN_OPTIONS, SCREEN_MAIN_MENU, 100);
    EXPECT_EQ(s.SlideSounds(), 1);
    EXPECT_EQ(s.app->mEffects.size(), 1u);
    EXPECT_TRUE(mainMenu->mStopAtFar);
    EXPECT_EQ(mainMenu->mSlideMode, SLIDE_RIGHT);
    EXPECT_EQ(s.Decor().mPanPages, 2);
    EXPECT_EQ(s.Decor().mPagesDone, 0);
    EXPECT_EQ(s.Decor().mDropScreen, SCREEN_NONE);
    EXPECT_EQ(s.Decor().mPanDirection, 2);
    EXPECT_EQ(s.options.mCreated, 1);
    s.TickUntilIdle();
    EXPECT_EQ(s.main.mDeleted, 0);
    EXPECT_EQ(s.app->GetScreen(SCREEN_MAIN_MENU), mainMenu);

    s.app->ChangeScreen(SLIDE_LEFT, SCREEN_MAIN_MENU, SCREEN_OPTIONS, -1);
    // Still 1: the kept menu slides back in and is not made a second time.
    EXPECT_EQ(s.main.mCreated, 1);
    EXPECT_TRUE(mainMenu->mStopAtFar);
    EXPECT_TRUE(mainMenu->mStopAtZero);
    EXPECT_EQ(mainMenu->mSlideMode, SLIDE_LEFT);
    EXPECT_EQ(s.Decor().mDropScreen, SCREEN_OPTIONS);
    const int ticks = s.TickUntilIdle();
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(s.options.mDeleted, 1);
    EXPECT_EQ(s.app->GetScreen(SCREEN_OPTIONS), nullptr);
    EXPECT_EQ(s.main.mDeleted, 0);
    // The options screen is not deleted twice by anything later.
    s.f.Tick(200);
    EXPECT_EQ(s.options.mDeleted, 1);
    EXPECT_EQ(mainMenu->mSlideX, 0);
}

TEST(GameAppSwitch, LeavingTheMainMenuForGoodDropsItAtTheEndOfThePan)
{
    SwitchFixture s;
    s.Arrive(SCREEN_MAIN_MENU);
    s.app->ChangeScreen(SLIDE_LEFT, SCREEN_OPTIONS, SCREEN_MAIN_MENU, -1);
    EXPECT_EQ(s.Decor().mDropScreen, SCREEN_MAIN_MENU);
    // The menu has to live through the pan, since it is still sliding out of view.
    EXPECT_EQ(s.main.mDeleted, 0);
    s.TickUntilIdle();
    EXPECT_EQ(s.main.mDeleted, 1);
    EXPECT_EQ(s.app->GetScreen(SCREEN_MAIN_MENU), nullptr);
}

TEST(GameAppSwitch, ChangesThatMakeNothing)
{
    SwitchFixture s;
    const size_t widgets = s.app->mWidgetManager->mWidgets.size();
    // The company logo is made only at start; no screen of -1; the map's row
    // without a screen; numbers outside the table; an old screen that does
    // not exist.
    s.app->mScreenRows[SCREEN_MAP].mCreate = nullptr;
    // In the order of the note above, 0 is the company logo, 4 the map, and 15 and -7 lie outside
    // the table. The old screen is the credits, which were never shown.
    for (int id : { 0, -1, 4, 15, -7 }) {
        s.app->mEffects.clear();
        s.app->ChangeScreen(SLIDE_LEFT, static_cast<ScreenId>(id), SCREEN_CREDITS, -1);
        // The sound does not depend on a screen being made, so even a change that comes to nothing
        // is heard.
        EXPECT_EQ(s.SlideSounds(), 1) << id;
        EXPECT_EQ(s.app->mWidgetManager->mWidgets.size(), widgets) << id;
        EXPECT_FALSE(s.app->IsLandscapeBusy()) << id;
    }
}

TEST(GameAppSwitch, TheCompanyLogoHandsOverWithoutTheSlideSound)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    app.mEffects.clear();
    // Uses the plain fixture because SwitchFixture has already hidden the company logo.
    app.ChangeScreen(SLIDE_LEFT, SCREEN_GAME_LOGO, SCREEN_COMPANY_LOGO, -1);
    EXPECT_TRUE(app.mEffects.empty());
    ASSERT_NE(app.mGameLogoScreen, nullptr);
    // No tick has run yet, so the new screen still stands at its starting place on the right.
    EXPECT_EQ(app.mGameLogoScreen->mSlideX, 1600);
    EXPECT_EQ(app.mDecor->mDropScreen, SCREEN_COMPANY_LOGO);
    EXPECT_EQ(app.mDecor->mPanDirection, 1);
}

TEST(GameAppSwitch, LeavingThePlayerListRebuildsTheWelcomeBeforeThePan)
{
    SwitchFixture s;
    s.Arrive(SCREEN_MAIN_MENU);
    std::vector<int> panAtRefresh;
    // Notes the pan direction at the moment of the call; 0 means that no pan had begun.
    s.app->mScreenRows[SCREEN_MAIN_MENU].mRefreshWelcome
        = [&](CBaseMenu*) { panAtRefresh.push_back(s.Decor().mPanDirection); };
    // The menu is kept with 100 so that it still exists on the way back. Going to the player list
    // must not rebuild the welcome, hence the empty list below.
    s.app->ChangeScreen(SLIDE_LEFT, SCREEN_PLAYER, SCREEN_MAIN_MENU, 100);
    s.TickUntilIdle();
    EXPECT_TRUE(panAtRefresh.empty());
    s.app->ChangeScreen(SLIDE_RIGHT, SCREEN_MAIN_MENU, SCREEN_PLAYER, -1);
    EXPECT_EQ(panAtRefresh, std::vector<int>({ 0 }));
}

TEST(GameAppSwitch, AScreenLeftDuringAPanGoesOnceFullyOffScreen)
{
    struct Case {
        int mTicksApart;
        int mSlideXThen;
        int mGoneOnTick; // after the second change
        int mSlideXBefore; // on the update before it went
    };
    // Still off to the right: it goes at once; in view: once it has left on
    // the other side.
    for (const Case& c : { Case { 30, 1000, 1, 1000 }, Case { 50, 600, 70, -780 } }) {
        SwitchFixture s;
        s.Arrive(SCREEN_MAIN_MENU);
        s.app->ChangeScreen(SLIDE_LEFT, SCREEN_OPTIONS, SCREEN_MAIN_MENU, -1);
        s.f.Tick(c.mTicksApart);
        CBaseMenu* options = s.app->GetScreen(SCREEN_OPTIONS);
        ASSERT_NE(options, nullptr);
        // 1600 less 20 a tick: 30 ticks leave 1000 and 50 ticks leave 600.
        EXPECT_EQ(options->mSlideX, c.mSlideXThen);
        s.app->ChangeScreen(SLIDE_LEFT, SCREEN_PLAYER, SCREEN_OPTIONS, -1);
        // The running pan already has the main menu to drop, so options has to wait in the pending
        // list.
        EXPECT_EQ(s.app->PendingDrops().size(), 1u);
        int goneOn = 0;
        int before = 0;
        for (int tick = 1; tick <= 200 && goneOn == 0; ++tick) {
            // Read before the tick, because the tick may delete the screen. The loop ends on that
            // tick, so the pointer is not used afterwards.
            before = options->mSlideX;
            s.f.Tick();
            if (s.options.mDeleted != 0)
                goneOn = tick;
        }
        // From 600, 69 ticks reach -780 and the 70th reaches -800, fully off on the left. From
        // 1000 the screen is not in view yet and goes on the first tick.
        EXPECT_EQ(goneOn, c.mGoneOnTick);
        EXPECT_EQ(before, c.mSlideXBefore);
        EXPECT_EQ(s.options.mDeleted, 1);
        EXPECT_TRUE(s.app->PendingDrops().empty());
        s.TickUntilIdle();
        s.f.Tick(100);
        EXPECT_EQ(s.main.mDeleted, 1);
        EXPECT_EQ(s.player.mDeleted, 0);
        // The landscape and the screen in view.
        EXPECT_EQ(s.app->mWidgetManager->mWidgets.size(), 2u);
    }
}

TEST(GameAppSwitch, APanEndsByDroppingTheScreenItSentAwayNeverANewerOne)
{
    SwitchFixture s;
    s.Arrive(SCREEN_OPTIONS);
    s.app->ChangeScreen(SLIDE_LEFT, SCREEN_PLAYER, SCREEN_OPTIONS, -1);
    s.f.Tick(10);
    // Back to options during the pan: the old options gives way at once.
    s.app->ChangeScreen(SLIDE_RIGHT, SCREEN_OPTIONS, SCREEN_PLAYER, -1);
    EXPECT_EQ(s.options.mCreated, 2);
    EXPECT_EQ(s.options.mDeleted, 1);
    // The first pan was started to drop a screen with this same id. Holding the new pointer shows
    // that the pan's end leaves the newer screen alone.
    CBaseMenu* newer = s.app->GetScreen(SCREEN_OPTIONS);
    s.TickUntilIdle();
    EXPECT_EQ(s.app->GetScreen(SCREEN_OPTIONS), newer);
    EXPECT_EQ(s.options.mDeleted, 1);
    // The player list, sent away while the landscape was busy, goes once off.
    s.f.Tick(200);
    EXPECT_EQ(s.player.mDeleted, 1);
    EXPECT_EQ(s.app->mWidgetManager->mWidgets.size(), 2u);
}

TEST(GameAppSwitch, AStageChangeDuringAPanStartsOnTheFirstIdleTick)
{
    SwitchFixture s;
    s.Arrive(SCREEN_MAIN_MENU);
    s.app->ChangeScreen(SLIDE_LEFT, SCREEN_OPTIONS, SCREEN_MAIN_MENU, -1);
    s.app->ChangeStage(1);
    EXPECT_EQ(s.app->mStage, 0);
    // While the pan runs the wish is only noted; no art is loaded and the current stage stays.
    EXPECT_EQ(s.app->mPendingStage, 1);
    EXPECT_FALSE(s.app->IsStageReady(1));
    // Even the stage in use is not ready while the pan runs and a change is waiting.
    EXPECT_TRUE(s.app->IsStageReady(0) == false);
    while (s.Decor().mPanDirection != 0)
        s.f.Tick();
    // The tick on which the pan ended started the cross-fade.
    EXPECT_TRUE(s.Decor().mFading);
    EXPECT_EQ(s.Decor().mFadeStage, 1);
    EXPECT_EQ(s.app->mPendingStage, -1);
    EXPECT_NE(s.app->mStageLayers[1][0], nullptr);
    // The fade takes 255 ticks. The check comes before each tick, so it covers 0 to 254 ticks
    // done, and the stage is ready after the last one.
    for (int tick = 1; tick <= 255; ++tick) {
        EXPECT_FALSE(s.app->IsStageReady(1)) << tick;
        s.f.Tick();
    }
    EXPECT_TRUE(s.app->IsStageReady(1));
    EXPECT_EQ(s.app->mStage, 1);
    // The old stage's art is freed once the fade is over.
    EXPECT_EQ(s.app->mStageLayers[0][0], nullptr);
}

TEST(GameAppSwitch, AskingForTheCurrentStageWhileBusyForgetsTheWish)
{
    SwitchFixture s;
    s.app->StartLandscapePan(2, SLIDE_LEFT);
    s.app->ChangeStage(3);
    s.app->ChangeStage(2);
    // A later wish replaces an earlier one: 3 is forgotten and only 2 waits.
    EXPECT_EQ(s.app->mPendingStage, 2);
    s.app->ChangeStage(0);
    EXPECT_EQ(s.app->mPendingStage, -1);
    s.TickUntilIdle();
    // One tick past the pan, because a waiting change would start on the first idle tick.
    s.f.Tick();
    EXPECT_FALSE(s.Decor().mFading);
    EXPECT_TRUE(s.app->IsStageReady(0));
}

TEST(GameAppSwitch, TheMainMenuTakesTheMusicBackFromAGameTrack)
{
    struct Case {
        std::set<int> mPlaying;
        std::vector<std::string> mCalls;
    };
    // With tracks 2 and 3 both playing just one fade-out is made, for 2. If track 0 already plays,
    // or no track at all, the menu leaves the music alone.
    const Case cases[] = {
        { { 2, 3 }, { "FadeOut 2 1 0.004", "FadeIn 0 0 0.001 0" } },
        { { 5 }, { "FadeOut 5 1 0.004", "FadeIn 0 0 0.001 0" } },
        { { 0 }, {} },
        { {}, {} },
    };
    // The row outlives the application, which deletes its screens.
    TestRow gameMenu;
    SwitchFixture s;
    InstallTestRow(*s.app, SCREEN_GAME_MENU, gameMenu);
    for (const Case& c : cases) {
        for (ScreenId id : { SCREEN_MAIN_MENU, SCREEN_GAME_MENU }) {
            s.app->mMusic->mPlaying = c.mPlaying;
            // Forgets the calls of the round before, since the same application serves all the
            // cases.
            s.app->mMusic->ClearCalls();
            ASSERT_TRUE(s.app->ShowScreen(id, SLIDE_LEFT, -1));
            EXPECT_EQ(s.app->mMusic->Calls(), c.mCalls) << id;
        }
    }
}

TEST(GameAppSwitch, FocusFreezesOnlyTheGameScreen)
{
    SwitchFixture s;
    // Without a game screen both calls have to pass without one being made.
    s.app->LostFocus();
    s.app->GotFocus();
    EXPECT_EQ(s.app->mGame, nullptr);
    s.app->mMusic->ClearCalls();
    s.app->ChangeScreen(SLIDE_LEFT, SCREEN_GAME, SCREEN_MAIN_MENU, -1);
    ASSERT_NE(s.app->mGame, nullptr);
    EXPECT_EQ(s.SlideSounds(), 1);
    EXPECT_EQ(s.app->mMusic->Calls(), std::vector<std::string>({ "FadeOut 0 1 0.02" }));
    // The game does not slide in over the landscape, so no pan starts, although the slide sound is
    // played.
    EXPECT_FALSE(s.app->IsLandscapeBusy());
    EXPECT_TRUE(s.app->HasGameScreen());
    s.app->LostFocus();
    EXPECT_TRUE(s.app->mGame->mFrozen);
    s.app->GotFocus();
    EXPECT_FALSE(s.app->mGame->mFrozen);
    s.app->DropScreen(SCREEN_GAME);
    // The pointer must be cleared along with the screen, as later focus changes look at it.
    EXPECT_EQ(s.app->mGame, nullptr);
}

TEST(GameAppSwitch, RefreshWindowOnlyWhenWindowed)
{
    for (uint8_t fullscreen : { 0, 1 }) {
        SwitchFixture s;
        FakeWindowSystem& windows = s.f.Platform().GetFakeWindows();
        windows.ClearCalls();
        // Set after the fixture is built, because the start writes this option itself.
        gOptionFullscreen = fullscreen;
        s.app->RefreshWindow();
        const std::string id = std::to_string(s.app->mHWnd->Id());
        if (fullscreen == 0) {
            // The order counts: the window is minimized first and then restored.
            EXPECT_EQ(windows.GetCalls(),
                std::vector<std::string>({ "Show " + id + " minimize", "Show " + id + " normal" }));
        } else {
            EXPECT_TRUE(windows.GetCalls().empty());
        }
    }
}
