#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"

namespace Kolvi {

class ButtonWidget;
class Image;
class ScreenHost;
class WidgetManager;

// The high scores of one mode at a time: ten rows of place, score and name,
// "<" and ">" to step through the modes, "clear" to empty the shown table
// after a confirmation, "ok" back to the main menu.
class CMenuScore : public CBaseMenu {
public:
    static constexpr int kRows = 10;
    static constexpr int kCellSize = 32;
    // Highlights the rows that carry the current profile's name.
    static constexpr int kHighlightProfile = -1;

    ButtonWidget* mButtons[4] = {}; // ok, clear, <, >; while attached; owned
    Image* mButtonImage = nullptr; // shared "btn_small"
    LayoutRect mButtonRect;
    Image* mBackImage = nullptr; // shared "back_menu"
    LayoutRect mBackRect;
    LayoutRect mButtonRects[4]; // as placed: "<" and ">" fitted to their labels
    int mShownMode;
    int mHighlight; // a row, or kHighlightProfile
    LayoutRect mPlaceRect; // "numb": the first row's cell of each column
    LayoutRect mScoreRect; // "scores"
    LayoutRect mNameRect; // "names"
    const char* mPlaceholderName = nullptr;
    const char* mTitle = nullptr; // none for a mode outside 0-2
    LayoutRect mTitleRect; // "mode_tit"
    char mScoreTexts[kRows + 1][kCellSize] = {};
    char mNameTexts[kRows + 1][kCellSize] = {};

    // extra 100 (from the main menu) highlights the profile's rows; any
    // other value is the row to highlight.
    CMenuScore(ScreenHost* host, int slide, const char* tableName, int mode, int extra);
    ~CMenuScore() override;

    // Rebuilds the title and the ten rows for the mode.
    void FillRows(int mode);

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ButtonReleased(int id) override;

    bool IsHighlighted(int row) const;

private:
    ScreenHost* mHost;
};

} // namespace Kolvi
