#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/ScreenFade.h"
#include "support/game/GameAppTestSupport.h"

#include <gtest/gtest.h>

namespace KolviTest {

// The program as a player with one profile ("Ann") meets it: started,
// loaded, the logos gone and the main menu standing in view.
inline Kolvi::CBaseMenu* StartOnMainMenu(GameAppFixture& f)
{
    f.mTree.Write("profile.dat", ProfileFileBytes({ MakeProfile("Ann", 1) }, "Ann"));
    TestGameApp& app = f.StartLoaded();
    EXPECT_TRUE(app.ShowScreen(Kolvi::SCREEN_MAIN_MENU, Kolvi::SLIDE_LEFT, -1));
    Kolvi::CBaseMenu* menu = app.GetScreen(Kolvi::SCREEN_MAIN_MENU);
    for (int tick = 0; tick < 200 && menu != nullptr && menu->mSlideX != 0; ++tick)
        f.Tick();
    return menu;
}

} // namespace KolviTest
