#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"

namespace Kolvi {

class ButtonWidget;
class Image;
class ScreenHost;
class WidgetManager;

// The credits: a title, five texts and three logos on the menu panel, and one
// button (or Enter) back to the main menu (extra -1, from the options) or to
// the in-game menu (from there).
class CMenuCredits : public CBaseMenu {
public:
    static constexpr int kOkId = 1;
    static constexpr int kTexts = 6; // the title first
    static constexpr int kLogos = 3;

    ButtonWidget* mOkButton = nullptr; // while attached; owned
    Image* mButtonImage = nullptr; // shared "btn_small"
    LayoutRect mButtonRect;
    LayoutRect mOkRect;
    Image* mPanelImage = nullptr; // shared "back_menu"
    LayoutRect mPanelRect;
    LayoutRect mTextRects[kTexts];
    LayoutRect mLogoRects[kLogos];
    const char* mTexts[kTexts] = {};
    Image* mLogos[kLogos] = {};
    int mReturnExtra;

    CMenuCredits(ScreenHost* host, int slide, const char* tableName, int extra);
    ~CMenuCredits() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(char c) override;
    void ButtonReleased(int id) override;

private:
    ScreenHost* mHost;
};

} // namespace Kolvi
