#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"
#include "game/foundation/TickTimer.h"

#include <cstdint>

namespace Kolvi {

class ButtonWidget;
class Image;
class ScreenHost;

// The level statistics screen shown after a won level: it writes a beaten
// record into the level file, shows the level's statistics line by line with
// a growing glow and a sound, and advances the player's progress; its one
// button leads to the stage complete screen or back to the map.
class CMenuNextLevel : public CBaseMenu {
public:
    static constexpr int kLineCount = 6;
    // mRects indexes; lines 1 to 6 at RECT_LINE1 to RECT_LINE1 + 5.
    enum RectSlot {
        RECT_TITLE = 0, // "next_lev_tit"
        RECT_LEVEL_SCORE = 1, // "lev_score"
        RECT_LINE1 = 2,
        RECT_OVERALL = 8, // "overal_scores"
        RECT_TIP_TITLE = 9, // "tip"
        RECT_TIP = 10, // "tips_rect"
        RECT_NAME = 11, // "stage_name"
        RECT_STAGE_TITLE = 12, // "stage_tit"
        RECT_RECORD = 13, // "new_record"
    };
    // mTexts indexes; the labels of lines 1 to 6 at TEXT_LINE1 to TEXT_LINE1 + 5.
    enum TextSlot {
        TEXT_TITLE = 0,
        TEXT_LEVEL_SCORE = 1,
        TEXT_LINE1 = 2,
        TEXT_OVERALL = 8,
        TEXT_TIP_TITLE = 9,
        TEXT_TIP = 10, // the variant's tip text
        TEXT_NAME = 11, // the variant's name text
        TEXT_RECORD = 12, // "new_record"'s text or mOldRecord
    };
    // mValues indexes: the total score, lines 1 to 6 at 1 to 6, the profile's score.
    static constexpr int kValueTotal = 0;
    static constexpr int kValueProfile = 7;

    ButtonWidget* mContinueButton = nullptr; // id 0; owned
    Image* mButtonImage = nullptr; // shared "btn_small"
    LayoutRect mButtonRect;
    LayoutRect mContinueRect; // "ok"
    Image* mPanelImage = nullptr; // shared "back_menu"
    Image* mTipImage = nullptr; // shared image of the variant's tip key, or null
    LayoutRect mPanelRect;
    LayoutRect mTipImageRect;
    LayoutRect mRects[14];
    const char* mTexts[13] = {};
    int32_t mShowStageTitle = 0; // nothing sets it: the stage title stays hidden
    char mStageTitle[32] = {};
    char mOldRecord[64] = {};
    char mValues[8][17] = {};
    TickTimer mStepTimer { 30, 0 };
    int32_t mStep = 0; // reveal step 0 to 8: line n shows from step n + 1
    float mGlowWidth = 0;
    float mGlowHeight = 0;
    int32_t mSplashFrame = 0;
    bool mStageDone = false;
    bool mPassDone = false;
    bool mGameDone = false;
    int32_t mMode = 0; // the game mode the level was played in
    char mLevelFileName[64] = {}; // the file whose record was checked; empty for none

    CMenuNextLevel(ScreenHost* host, int slide, const char* tableName);
    ~CMenuNextLevel() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(char c) override;
    void ButtonReleased(int id) override;

    // Whether statistic line n (1-6) is shown in the mode.
    bool IsLineShown(int n) const;

private:
    void TakeLines();
    void CheckRecord(int32_t pass, int32_t stage, int32_t level);
    void FormatValues(int32_t profileScore);
    void DrawLine(Graphics* g, int n);
    // Draws text in the rectangle moved by the slide; null draws nothing.
    void DrawText(Graphics* g, const char* text, const LayoutRect& rect, int justification, int lineSpacing = 0);
};

} // namespace Kolvi
