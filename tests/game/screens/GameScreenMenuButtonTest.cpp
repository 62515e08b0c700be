#include "MainMenuStart.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/play/Game.h"

#include <gtest/gtest.h>

// The game screen's menu button as a level start leaves it, with the data
// set's layout.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// A level started from the main menu as its start buttons start one: the
// loading dialog starts the level, the game screen slides in from the right
// and its menu button, which follows the slide, comes to rest wholly inside
// the window with its label.
TEST(GameScreenMenuButton, RestsInsideTheWindowOnceALevelHasStarted)
{
    GameAppFixture f;
    ASSERT_NE(StartOnMainMenu(f), nullptr);
    TestGameApp& app = *f.mApp;
    app.ChangeScreen(SLIDE_LEFT, SCREEN_GAME, SCREEN_MAIN_MENU, -1);
    CGame* game = nullptr;
    for (int tick = 0; tick < 600; ++tick) {
        f.Tick();
        game = app.mGame;
        if (game != nullptr && app.GetDialog(DIALOG_LOADING) == nullptr && game->mSlideMode == SLIDE_NONE)
            break;
    }
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->mSlideMode, SLIDE_NONE);
    ASSERT_EQ(game->mSlideX, 0);
    f.Tick(10);
    const ButtonWidget* button = game->mMenuButton;
    ASSERT_NE(button, nullptr);
    EXPECT_GT(button->mWidth, 0);
    EXPECT_GE(button->mX, 0);
    EXPECT_LE(button->mX + button->mWidth, app.mWidth) << "the button stands at x " << button->mX;
    EXPECT_GE(button->mY, 0);
    EXPECT_LE(button->mY + button->mHeight, app.mHeight);
}

} // namespace
