#pragma once

#include "framework/widgets/CheckboxListener.h"
#include "game/foundation/BaseMenu.h"
#include "game/screens/HelpDemo.h"

namespace Kolvi {

class Checkbox;
class ScreenHost;

// The help screen ("help"): a mode explained with a picture, a title, five
// texts, animated bonus icons and the self-running demo. Its extra value
// tells how it was opened: 0 before a game (OK starts it), 4 from the
// in-game menu, any other from the main menu; from a menu "<" and ">" switch
// the mode explained.
class CHelpMenu : public CBaseMenu, public CheckboxListener {
public:
    enum ControlId { BUTTON_OK = 0, BUTTON_PREV = 1, BUTTON_NEXT = 2, CHECKBOX_DONT_SHOW = 3 };
    static constexpr int kTexts = 5;

    ButtonWidget* mOkButton = nullptr; // owned
    ButtonWidget* mPrevButton = nullptr; // owned; only with extra not 0
    ButtonWidget* mNextButton = nullptr;
    Checkbox* mShowCheckbox = nullptr; // owned; only with the "check_box" image
    Image* mCheckImage = nullptr;
    Image* mButtonImage = nullptr;
    Image* mPanelImage = nullptr;
    Image* mPicture1 = nullptr;
    Image* mPicture2 = nullptr;
    LayoutRect mPictureRect1;
    LayoutRect mPictureRect2;
    LayoutRect mButtonRect;
    LayoutRect mOkRect;
    LayoutRect mPrevRect;
    LayoutRect mNextRect;
    LayoutRect mPanelRect;
    LayoutRect mCheckRect;
    int mExtra = 0;
    int mShownMode = 0;
    const char* mTitle = nullptr;
    LayoutRect mTitleRect;
    LayoutRect mCoinRect;
    int mCoinFrame = 0;
    LayoutRect mBonusRects[3];
    int mBonusFrame = 0;
    int mSleepFrames[3] = {};
    HelpDemo mDemo;
    LayoutRect mTextRects[kTexts];
    const char* mTexts[kTexts] = {};
    LayoutRect mDontShowRect;
    const char* mDontShowText = nullptr;
    bool mStarting = false;

    CHelpMenu(ScreenHost* host, int slide, const char* layoutName, int extra);
    ~CHelpMenu() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(char c) override;
    void ButtonReleased(int id) override;
    void CheckboxToggled(int id, bool checked) override;

    void SetModeTexts(int mode);

private:
    void DrawIcons(Graphics* g);

    ScreenHost* mHost;
};

} // namespace Kolvi
