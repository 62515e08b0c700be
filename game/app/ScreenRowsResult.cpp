#include "game/app/GameApp.h"
#include "game/screens/MenuNextLevel.h"
#include "game/screens/MenuStage.h"

// The screen-table rows of the level statistics and stage complete screens.

namespace Kolvi {

void GameApp::FillResultRows()
{
    mScreenRows[SCREEN_NEXT_LEVEL].mCreate
        = [](GameApp& app, int slide, int) -> CBaseMenu* { return new CMenuNextLevel(&app, slide, "nextlev"); };
    mScreenRows[SCREEN_STAGE].mCreate = [](GameApp& app, int slide, int extra) -> CBaseMenu* {
        return new CMenuStage(&app, slide, "stage", extra);
    };
}

} // namespace Kolvi
