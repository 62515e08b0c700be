#pragma once

#include "game/foundation/GameContext.h"
#include "game/foundation/GameIds.h"

namespace Kolvi {

class CBaseMenu;
class CGame;
class Dialog;
class KolviAppBase;

// What the menu screens and dialogs need of the application object beyond
// GameContext: the framework side (widget manager, dialogs, sound, music,
// volumes, window mode, URL opener, shutdown) and the screens and stage art
// the application keeps. The application implements it.
class ScreenHost : public GameContext {
public:
    // The framework's application object behind this host.
    virtual KolviAppBase& Base() = 0;
    // The screen of that id while it exists, else null.
    virtual CBaseMenu* GetScreen(int screenId) = 0;
    // The game screen while it exists, else null.
    virtual CGame* GetGame() = 0;
    // Removes and deletes the game screen at once.
    virtual void HideGame() = 0;
    // Switches to another stage through the landscape's cross-fade; a call
    // while the landscape is busy is carried out once it is idle.
    virtual void ChangeStage(int stage) = 0;
    // Stage s is current, no cross-fade runs and no change waits.
    virtual bool IsStageReady(int stage) const = 0;
    // Redraws the window frame after a window-mode change.
    virtual void RefreshWindow() = 0;

    // What a dialog asks of the screens behind it; each does nothing while
    // the screen it names does not exist.
    // The player list screen refills its list from the profiles.
    virtual void RefreshPlayerList() = 0;
    // The main menu rebuilds its welcome line.
    virtual void RefreshWelcome() = 0;
    // The high-score screen refills its rows for the mode.
    virtual void RefreshScores(int mode) = 0;
    // The map screen starts the chosen level (its start flag is set).
    virtual void StartFromMap() = 0;
};

// Game dialogs are 431 x 249.
constexpr int kGameDialogWidth = 431;
constexpr int kGameDialogHeight = 249;

// Centres a game dialog in the window and adds it under id, which first
// closes a dialog open under that id.
void AddCentredDialog(ScreenHost& host, Dialog* dialog, DialogId id);

} // namespace Kolvi
