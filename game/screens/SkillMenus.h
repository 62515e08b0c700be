#pragma once

#include "framework/geometry/Color.h"
#include "game/foundation/BaseMenu.h"

#include <string>
#include <vector>

namespace Kolvi {

class ScreenHost;

// What the difficulty and the continue screen share: the small and the big
// button faces, the back panel with one row of the flock along it, the
// poles, buttons 0 (small face) to n - 1 (big faces) placed from the layout,
// and texts drawn word-wrapped in their layout rectangles.
class CSkillMenuBase : public CBaseMenu {
public:
    // A button's layout key and the key of its label.
    struct ButtonKeys {
        const char* mLayoutKey;
        const char* mLabelKey;
    };
    // One text line as drawn, moved by the slide offset.
    struct ShownText {
        LayoutRect mRect;
        std::string mText;
        Font** mFont; // one of the FONT_ handles
        Color mColor;
    };

    std::vector<ButtonWidget*> mButtons; // owned
    std::vector<LayoutRect> mButtonRects;
    Image* mSmallImage = nullptr; // "btn_small"
    LayoutRect mSmallRect;
    Image* mBigImage = nullptr; // "btn_big_diff"
    LayoutRect mBigRect;
    Image* mPanelImage = nullptr; // "back_menu"
    LayoutRect mPanelRect;
    std::vector<ShownText> mTexts; // built once, at construction

    ~CSkillMenuBase() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;

protected:
    CSkillMenuBase(ScreenHost* host, int slide, const char* layoutName, std::vector<ButtonKeys> keys);
    // Adds the text of the layout key's own rectangle (nothing for a null
    // text).
    void AddText(const char* rectKey, const char* text, Font** font, const Color& color);
    // Ends construction: the flock row along the panel.
    void FinishConstruction();
    // A press the screen takes: not while it slides. Plays the button sound.
    bool TakePress();

    ScreenHost* mHost;

private:
    std::vector<ButtonKeys> mKeys;
};

// The difficulty screen ("skill"): back, expert, advanced, beginner.
class CDiffMenu : public CSkillMenuBase {
public:
    CDiffMenu(ScreenHost* host, int slide, const char* layoutName);
    void ButtonReleased(int id) override;
};

// The continue screen ("contin"): where the player stands in the mode, with
// back, continue the saved game and start anew.
class CContinueMenu : public CSkillMenuBase {
public:
    char mStageLine[32] = {};
    char mDifficultyLine[48] = {};
    // A saved game is to be continued once the stage is ready; presses are
    // ignored meanwhile.
    bool mPendingStart = false;

    CContinueMenu(ScreenHost* host, int slide, const char* layoutName);
    void Update() override;
    void ButtonReleased(int id) override;

private:
    // Whether the profile's saved game of the mode may be continued.
    bool CanContinue();
    void OpenStartAnewDialog();
};

// The difficulty names by difficulty value 0-2; null for other values.
const char* DifficultyKey(int difficulty);

} // namespace Kolvi
