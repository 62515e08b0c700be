#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"

#include <cstdint>

namespace Kolvi {

class ButtonWidget;
class Image;
class ScreenHost;
class WidgetManager;

// The hub: the three game modes, options, high scores, help, the player list,
// the exit, four buttons that open internet shortcut files, the greeting of
// the current player and, on a run without profiles, the name dialog once the
// menu has slid in. It stays alive behind the screens it opens with extra 100.
class CMainMenu : public CBaseMenu {
public:
    static constexpr int kButtonSlots = 13; // ids 0-3 and 5-12; 4 is unused
    static constexpr int kWelcomeSize = 64;

    ButtonWidget* mButtons[kButtonSlots] = {}; // while attached; owned
    Image* mButtonImage = nullptr; // shared "btn_medium", three cels
    Image* mBigBackImage = nullptr; // shared "btn_big_back"
    Image* mFooterImage = nullptr; // own "copyright"
    LayoutRect mFooterRect;
    LayoutRect mButtonRects[kButtonSlots];
    LayoutRect mButtonMediumRect;
    LayoutRect mBigBackRect;
    LayoutRect mStartRect; // "start_adv": the size of the three start buttons
    const char* mWelcomeText = nullptr;
    LayoutRect mWelcomeRect;
    char mWelcomeLine[kWelcomeSize] = {};
    bool mAskName = false;

    CMainMenu(ScreenHost* host, int slide, const char* tableName);
    ~CMainMenu() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ButtonReleased(int id) override;

    // Rebuilds the greeting from the current profile.
    void UpdateWelcome();

private:
    ScreenHost* mHost;

    void PlaceButtons();
    void AskForName();
};

} // namespace Kolvi
