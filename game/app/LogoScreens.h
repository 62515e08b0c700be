#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"

#include <cstdint>

namespace Kolvi {

class GameApp;
class Image;

// Hold of the company logo, in updates; counted down twice (before and while
// the veil lifts) and not reset by the screen: it exists once per run.
extern int32_t gLogoHoldTicks;
// The menu music has been started (by the game logo).
extern uint8_t gMenuMusicStarted;

// The company logo: fades in on black while the loading thread runs, holds,
// lifts the black veil over the landscape and hands over to the game logo.
class CLoadingMenu : public CBaseMenu {
public:
    Image* mLogoImage = nullptr; // "comp_logo", owned by the layout
    bool mDone = false;
    LayoutRect mLogoRect;
    int32_t mLogoAlpha = 0;

    CLoadingMenu(GameApp* app, const char* tableName);
    ~CLoadingMenu() override;

    void Update() override;
    void Draw(Graphics* g) override;

private:
    GameApp* mGameApp;
};

// The game logo: slides in, holds 200 updates, starts the menu music once the
// start sound has ended and hands over to the main menu.
class CLoadingMenuGame : public CBaseMenu {
public:
    Image* mLogoImage = nullptr; // "logo_game", owned by the layout
    LayoutRect mLogoRect;
    bool mDone = false;
    uint32_t mCountdown = 200;

    CLoadingMenuGame(GameApp* app, int slide, const char* tableName);
    ~CLoadingMenuGame() override;

    void Update() override;
    void Draw(Graphics* g) override;

private:
    GameApp* mGameApp;
};

} // namespace Kolvi
