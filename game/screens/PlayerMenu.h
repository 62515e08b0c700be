#pragma once

#include "framework/widgets/ListListener.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"

#include <array>

namespace Kolvi {

class ButtonWidget;
class Image;
class ListWidget;
class ScreenHost;
class ScrollbarWidget;
class WidgetManager;

// The player list: the profiles by name, a click makes one current, "create"
// asks for a new name, "delete" removes the current one after a
// confirmation, "done" and "cancel" go back to the main menu (only while a
// profile exists).
class CPlayerMenu : public CBaseMenu, public ListListener {
public:
    static constexpr int kListId = 4;
    static constexpr int kScrollbarId = 5;
    static constexpr int kScrollbarWidth = 36;

    ListWidget* mList = nullptr; // while attached; owned
    ScrollbarWidget* mScrollbar = nullptr; // while attached; owned
    ButtonWidget* mButtons[4] = {}; // done, delete, cancel, create; owned
    Image* mButtonImage = nullptr; // shared "btn_small"
    LayoutRect mButtonRect;
    Image* mBackImage = nullptr; // shared "back_menu"
    LayoutRect mBackRect;
    Image* mPanelImage = nullptr; // own "back_sel"
    LayoutRect mPanelRect;
    const char* mCaption = nullptr; // "player_sel"
    LayoutRect mCaptionRect;
    LayoutRect mListRect; // "pl_list"
    LayoutRect mButtonRects[4]; // "create_pl" as fitted to its label

    CPlayerMenu(ScreenHost* host, int slide, const char* tableName);
    ~CPlayerMenu() override;

    // Rebuilds the list from the profiles and selects the current one.
    void FillList();

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ButtonReleased(int id) override;
    void ListLineClicked(int id, int line, int clickCount) override;

private:
    ScreenHost* mHost;

    void PlaceControls();
    std::array<Widget*, 6> Controls() const;
};

} // namespace Kolvi
