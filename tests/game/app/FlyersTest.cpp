#include "support/game/GameAppTestSupport.h"

#include "game/foundation/BaseMenu.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/FlyingVorns.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/DialogLoading.h"
#include "platform/Message.h"
#include "platform/Win32Codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The three flyer sets as the program itself makes them: menu flyers cross
// the screens once loading is done, a vorn shooed off its wire flies away,
// and an arcade piece that loses its hold becomes a flyer of the game that
// shots hit and saved games keep.

namespace {

using namespace Kolvi;
using namespace KolviTest;

constexpr int kMenuFlyerPeriod = 300; // a menu flyer every 300 ticks without a game

FlyingVorns* Set(FlyerSet* set)
{
    return dynamic_cast<FlyingVorns*>(set);
}

int Occupied(const FlyingVorns& set)
{
    return static_cast<int>(std::count_if(
        set.mFlyers.begin(), set.mFlyers.end(), [](const Flyer& f) { return f.mState != FLYER_FREE; }));
}

// The application started on a tree with one profile, "Ann".
struct StartedApp {
    GameAppFixture f;
    TestGameApp* app = nullptr;

    StartedApp()
    {
        f.mTree.Write("profile.dat", ProfileFileBytes({ MakeProfile("Ann", 1) }, "Ann"));
        app = &f.Start();
    }

    // Ticks until the screen of that id stands in view; false at the limit.
    bool TickUntilStanding(ScreenId id, int limit)
    {
        for (int tick = 0; tick < limit; ++tick) {
            CBaseMenu* screen = app->GetScreen(id);
            if (screen != nullptr && screen->mSlideX == 0 && screen->mSlideMode == SLIDE_NONE)
                return true;
            f.Tick();
        }
        return false;
    }

    // The mouse moves over the window, as the window system reports it.
    void MoveMouse(int x, int y)
    {
        app->MainWindowProc({ app->mHWnd->Id(), WM_MOUSEMOVE, 0, MakeLParam(x, y) });
        app->ProcessQueuedMessages(false);
    }

    // A game of the current mode opened as the screens open one, ticked
    // until its level has started (the loading dialog's darkest tick).
    CGame* OpenGame()
    {
        app->ChangeScreen(SLIDE_LEFT, SCREEN_GAME, SCREEN_NONE, -1);
        for (int tick = 0; tick < 400 && gLoadingDialogPhase == 1; ++tick)
            f.Tick();
        return gLoadingDialogPhase == 1 ? nullptr : app->mGame;
    }
};

TEST(ProgramFlyers, MenuFlyersCrossTheMainMenuOnceLoadingIsComplete)
{
    StartedApp s;
    ASSERT_NE(Set(gMenuFlyers), nullptr);
    FlyingVorns& menu = *Set(gMenuFlyers);
    // The company logo waits for the loading thread: no flyer before it is
    // done, and none while the logo is still up.
    s.f.Tick(2 * kMenuFlyerPeriod + 1);
    EXPECT_EQ(menu.ElementCount(), 0);
    s.f.Load();
    ASSERT_TRUE(s.TickUntilStanding(SCREEN_MAIN_MENU, 3000));
    for (int tick = 0; tick < 500 && s.app->GetScreen(SCREEN_GAME_LOGO) != nullptr; ++tick)
        s.f.Tick();
    ASSERT_EQ(s.app->GetScreen(SCREEN_GAME_LOGO), nullptr);
    ASSERT_EQ(s.app->mCompanyLogoScreen, nullptr);

    // The main menu alone: one new flyer on each of its 300th updates, at an
    // edge of the window, and none in between.
    CBaseMenu& mainMenu = *s.app->GetScreen(SCREEN_MAIN_MENU);
    int spawns = 0;
    for (int tick = 0; tick < 2 * kMenuFlyerPeriod; ++tick) {
        const int before = Occupied(menu);
        std::vector<Flyer> old = menu.mFlyers;
        s.f.Tick();
        const bool due = mainMenu.mUpdateCount % kMenuFlyerPeriod == 0;
        if (!due) {
            EXPECT_LE(Occupied(menu), before) << mainMenu.mUpdateCount;
            continue;
        }
        ++spawns;
        EXPECT_EQ(menu.mSlotCount, 20);
        ASSERT_EQ(menu.ElementCount(), 20);
        ASSERT_EQ(Occupied(menu), before + 1) << mainMenu.mUpdateCount;
        old.resize(menu.mFlyers.size());
        for (size_t i = 0; i < menu.mFlyers.size(); ++i) {
            const Flyer& f = menu.mFlyers[i];
            if (f.mState == FLYER_FREE || old[i].mState != FLYER_FREE)
                continue;
            EXPECT_EQ(f.mState, FLYER_FLYING);
            // Launched at -10 or at the width + 10 and moved once.
            const float start = f.mVelX > 0 ? -10.0f : static_cast<float>(s.app->mWidth + 10);
            EXPECT_FLOAT_EQ(f.mX, start + f.mVelX);
            EXPECT_GE(std::fabs(f.mVelX), 0.1f);
            EXPECT_LE(std::fabs(f.mVelX), 0.9f);
            EXPECT_GE(f.mY, 30.0f);
            EXPECT_LT(f.mY, 250.0f);
        }
    }
    EXPECT_EQ(spawns, 2);
}

TEST(ProgramFlyers, AVornShooedOffItsWireFliesOffAsALeavingVorn)
{
    StartedApp s;
    s.f.Load();
    s.app->HideCompanyLogo();
    ASSERT_TRUE(s.app->ShowScreen(SCREEN_MAIN_MENU, SLIDE_LEFT, -1));
    ASSERT_TRUE(s.TickUntilStanding(SCREEN_MAIN_MENU, 200));
    ASSERT_NE(Set(gLeavingVorns), nullptr);
    FlyingVorns& leaving = *Set(gLeavingVorns);
    auto& row = s.app->GetScreen(SCREEN_MAIN_MENU)->mFlock.mRows.at(0);
    ASSERT_FALSE(row.empty());
    const size_t vorns = row.size();

    // The mouse stays on the right half of the row's first vorn: it walks
    // left until it is past the row's left end, then takes off.
    DecorVorn last;
    for (int tick = 0; tick < 5000 && leaving.ElementCount() == 0; ++tick) {
        last = row.front();
        s.MoveMouse(static_cast<int>(last.mX) + 27, static_cast<int>(last.mY) + 18);
        s.f.Tick();
    }
    ASSERT_EQ(leaving.ElementCount(), 1);
    EXPECT_EQ(row.size(), vorns - 1);
    const Flyer& f = leaving.mFlyers[0];
    EXPECT_EQ(f.mColour, last.mKind);
    EXPECT_EQ(f.mSizeClass, 3);
    EXPECT_FLOAT_EQ(f.mVelX, -0.3f);
    EXPECT_LT(last.mX, static_cast<float>(last.mRow.mX));
    // It lifts off straight up from where it sat, at x + 20, y + 3.
    EXPECT_FLOAT_EQ(f.mX, last.mX + 20.0f);
    EXPECT_FLOAT_EQ(f.mY, last.mY + 3.0f);
    EXPECT_EQ(f.mState, FLYER_TAKING_OFF);
    s.f.Tick();
    EXPECT_FLOAT_EQ(leaving.mFlyers[0].mX, last.mX + 20.0f);
    EXPECT_LT(leaving.mFlyers[0].mY, last.mY + 3.0f);

    // It flies off the left edge and is gone.
    for (int tick = 0; tick < 3000 && leaving.ElementCount() > 0; ++tick)
        s.f.Tick();
    EXPECT_EQ(leaving.ElementCount(), 0);
}

// An arcade game of Ann's, started; one grid piece released from the grid.
struct ArcadeDrop {
    StartedApp s;
    CGame* game = nullptr;
    Piece released;

    ArcadeDrop()
    {
        s.f.Load();
        s.app->HideCompanyLogo();
        gGameMode = MODE_ARCADE;
        game = s.OpenGame();
        if (game == nullptr)
            return;
        // Past the intro, the grid in play.
        for (int tick = 0; tick < 300; ++tick)
            s.f.Tick();
    }

    // The lowest placed piece loses its hold: every other one is marked as
    // hanging from the top, as the grid marks them after a burst.
    bool Release()
    {
        Piece* lowest = nullptr;
        for (GridRow& row : game->mGrid) {
            for (Piece& cell : row) {
                if (cell.mState != PIECE_PLACED || cell.mKind == KIND_GRID_COIN)
                    continue;
                cell.mHasBack = true;
                if (lowest == nullptr || cell.mY > lowest->mY)
                    lowest = &cell;
            }
        }
        if (lowest == nullptr)
            return false;
        lowest->mHasBack = false;
        released = *lowest;
        return game->DropLoosePieces() == 1;
    }
};

TEST(ProgramFlyers, AnArcadePieceThatLosesItsHoldBecomesAGameFlyerThatAShotHits)
{
    ArcadeDrop d;
    ASSERT_NE(d.game, nullptr);
    ASSERT_EQ(d.game->mMode, MODE_ARCADE);
    ASSERT_TRUE(d.game->mInputOn);
    ASSERT_NE(Set(gGameFlyers), nullptr);
    FlyingVorns& flyers = *Set(gGameFlyers);
    ASSERT_TRUE(d.Release());
    ASSERT_EQ(flyers.ElementCount(), 1);
    const Flyer& f = flyers.mFlyers[0];
    EXPECT_EQ(f.mState, FLYER_RELEASED);
    EXPECT_EQ(f.mX, d.released.mX);
    EXPECT_EQ(f.mY, d.released.mY);
    EXPECT_EQ(f.mColour, static_cast<int32_t>(d.released.mColor));
    EXPECT_EQ(f.mSizeClass, 3);

    // It tumbles away from the grid; a shot where it is hits it.
    const auto clear = [&] {
        for (const GridRow& row : d.game->mGrid) {
            for (const Piece& cell : row) {
                const float dx = cell.mX - f.mX;
                const float dy = cell.mY - f.mY;
                if (cell.mState == PIECE_PLACED && dx * dx + dy * dy < 60.0f * 60.0f)
                    return false;
            }
        }
        return true;
    };
    for (int tick = 0; tick < 200 && !clear(); ++tick)
        d.s.f.Tick();
    ASSERT_TRUE(clear());
    ASSERT_NE(f.mState, FLYER_FREE);
    Piece shot;
    shot.mX = f.mX;
    shot.mY = f.mY;
    shot.mColor = 1;
    shot.mState = PIECE_FLYING;
    d.game->mShots.assign(1, shot);
    const float score = d.game->mLevelScore;
    d.s.app->mEffects.clear();
    d.s.f.Tick();
    EXPECT_EQ(f.mState, FLYER_FREE);
    EXPECT_TRUE(d.game->mShots.empty());
    EXPECT_EQ(d.game->mLevelScore, score + 300.0f);
    const std::vector<int>& played = d.s.app->mEffects;
    EXPECT_EQ(std::count_if(played.begin(), played.end(),
                  [](int id) { return id == SOUND_SL0_0 || id == SOUND_SL0_1 || id == SOUND_SL0_2; }),
        1);
}

TEST(ProgramFlyers, ASavedArcadeGameKeepsItsFlyers)
{
    ArcadeDrop d;
    ASSERT_NE(d.game, nullptr);
    ASSERT_NE(Set(gGameFlyers), nullptr);
    FlyingVorns& flyers = *Set(gGameFlyers);
    ASSERT_TRUE(d.Release());
    d.s.f.Tick(5);
    ASSERT_EQ(flyers.ElementCount(), 1);
    std::vector<uint8_t> saved(static_cast<size_t>(flyers.SavedSize()));
    ASSERT_EQ(saved.size(), 16u + 40u);
    flyers.Write(saved.data());

    // Left through the quit dialog's save, then continued.
    d.game->SaveGame();
    ASSERT_NE(gCurrentProfile->mSavedGame[MODE_ARCADE][0], '\0');
    flyers.Clear();
    gContinueSavedGame = true;
    CGame* again = d.s.OpenGame();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(gContinueSavedGame);
    ASSERT_EQ(flyers.ElementCount(), 1);
    std::vector<uint8_t> restored(static_cast<size_t>(flyers.SavedSize()));
    flyers.Write(restored.data());
    EXPECT_EQ(restored, saved);
}

} // namespace
