#include "game/app/GameApp.h"
#include "game/foundation/GameGlobals.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuCredits.h"
#include "game/screens/MenuScore.h"
#include "game/screens/OptionsMenu.h"
#include "game/screens/PlayerMenu.h"

// The screen-table rows of the main menu, options, in-game menu, high scores,
// player list and credits, and the refreshes dialogs ask of them.

namespace Kolvi {

namespace {

// The screen of the row when it is of that class (a test may put another
// screen into a row).
template <typename Screen> Screen* ScreenOf(GameApp& app, int screenId)
{
    return dynamic_cast<Screen*>(app.GetScreen(screenId));
}

} // namespace

void GameApp::FillHubRows()
{
    ScreenRow& main = mScreenRows[SCREEN_MAIN_MENU];
    main.mCreate = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CMainMenu(&app, slide, "main"); };
    main.mRefreshWelcome = [](CBaseMenu* screen) {
        if (auto* menu = dynamic_cast<CMainMenu*>(screen))
            menu->UpdateWelcome();
    };
    mScreenRows[SCREEN_OPTIONS].mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new COptionsMenu(&app, slide, "options"); };
    mScreenRows[SCREEN_GAME_MENU].mCreate
        = [](GameApp& app, int slide, int extra) -> CBaseMenu* { return new CGameMenu(&app, slide, "gmenu", extra); };
    mScreenRows[SCREEN_SCORES].mCreate = [](GameApp& app, int slide, int extra) -> CBaseMenu* {
        return new CMenuScore(&app, slide, "score", gGameMode, extra);
    };
    mScreenRows[SCREEN_PLAYER].mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CPlayerMenu(&app, slide, "player"); };
    mScreenRows[SCREEN_CREDITS].mCreate = [](GameApp& app, int slide, int extra) -> CBaseMenu* {
        return new CMenuCredits(&app, slide, "credits", extra);
    };
}

void GameApp::RefreshPlayerList()
{
    if (auto* player = ScreenOf<CPlayerMenu>(*this, SCREEN_PLAYER))
        player->FillList();
}

void GameApp::RefreshWelcome()
{
    if (auto* menu = ScreenOf<CMainMenu>(*this, SCREEN_MAIN_MENU))
        menu->UpdateWelcome();
}

void GameApp::RefreshScores(int mode)
{
    if (auto* scores = ScreenOf<CMenuScore>(*this, SCREEN_SCORES))
        scores->FillRows(mode);
}

} // namespace Kolvi
