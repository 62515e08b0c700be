/*
 * Fills the table entries from which ShowScreen later builds these four screens, and lets a caller
 * mark the map screen as starting.
 */
#include "game/app/GameApp.h"
#include "game/screens/HelpMenu.h"
#include "game/screens/MenuMap.h"
#include "game/screens/SkillMenus.h"

// The screen-table rows of the difficulty, continue, map and help screens.

namespace Kolvi {

void GameApp::FillStartRows()
{
    mScreenRows[SCREEN_DIFFICULTY].mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CDiffMenu(&app, slide, "skill"); };
    mScreenRows[SCREEN_CONTINUE].mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CContinueMenu(&app, slide, "contin"); };
    mScreenRows[SCREEN_MAP].mCreate
        = [](GameApp& app, int slide, int extra) -> CBaseMenu* { return new CMenuMap(&app, slide, "map", extra); };
    mScreenRows[SCREEN_HELP].mCreate
        = [](GameApp& app, int slide, int extra) -> CBaseMenu* { return new CHelpMenu(&app, slide, "help", extra); };
}

void GameApp::StartFromMap()
{
    // The cast is unchecked, so the map's row must hold nothing but a CMenuMap; when no map exists
    // the call does nothing.
    auto* map = static_cast<CMenuMap*>(GetScreen(SCREEN_MAP));
    if (map != nullptr)
        map->mStarting = true;
}

} // namespace Kolvi
