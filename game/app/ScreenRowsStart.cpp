#include "game/app/GameApp.h"
#include "game/screens/SkillMenus.h"

// The screen-table rows of the difficulty, continue, map and help screens.

namespace Kolvi {

void GameApp::FillStartRows()
{
    mScreenRows[SCREEN_DIFFICULTY].mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CDiffMenu(&app, slide, "skill"); };
    mScreenRows[SCREEN_CONTINUE].mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CContinueMenu(&app, slide, "contin"); };
}

void GameApp::StartFromMap() { }

} // namespace Kolvi
