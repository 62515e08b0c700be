#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DataRecords.h"
#include "game/foundation/TickTimer.h"
#include "game/screens/StageLines.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

class ButtonWidget;
class Image;
class ScreenHost;

// One falling petal over the stage complete screen.
struct Petal {
    int32_t mColor = 0; // index into gPieceColors
    int32_t mX = 0; // computed each tick
    int32_t mY = 0;
    int32_t mBaseX = 0;
    int32_t mBaseY = 0;
    int32_t mSway = 0; // px
    int32_t mSpeed = 0; // px per unit of t
    float mT = 0;
    bool mBig = false; // "patel_bg", else "patel_sm"
    int32_t mCelRow = 0;
};

// The stage complete screen: kind 1 after a new stage, 2 after a finished
// pass, 3 after the last level of the last pass. Bobbing lines of large
// text, falling petals and firework bursts; its one button leads to the map,
// or after a won game into the high scores.
class CMenuStage : public CBaseMenu {
public:
    static constexpr int kPetalCount = 100;
    static constexpr int32_t kBurstTicks = 50;

    ButtonWidget* mOkButton = nullptr; // id 1; owned
    Image* mButtonImage = nullptr; // shared "btn_small"
    LayoutRect mButtonRect;
    LayoutRect mOkRect; // "ok"
    std::vector<Petal> mPetals;
    LayoutRect mTitleRect; // "stage_complete" (kind 3: "winner1")
    LayoutRect mSubtitleRect; // "you_are_now"
    const char* mTitle = nullptr; // "stage_complete" (kind 3: "winner")
    const char* mSubtitle = nullptr; // "you_are_now" (kind 3: "the_winner")
    const char* mPassText = nullptr; // "prol<pass>"
    const char* mCongraText = nullptr; // "congra"
    LayoutRect mCongraRect;
    int32_t mKind = 0;
    BobbingLine mLineA;
    BobbingLine mLineB;
    BobbingLine mLineC; // kind 2 only
    TickTimer mBurstTimer { kBurstTicks, 0 };

    CMenuStage(ScreenHost* host, int slide, const char* tableName, int kind);
    ~CMenuStage() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(char c) override;
    void ButtonReleased(int id) override;

    // New random colour, place, size, cel row, sway, speed and phase, above
    // the window.
    void ResetPetal(Petal& petal);
    // One firework burst of sparks, added to the menus' particle effect.
    void SpawnBurst();
};

} // namespace Kolvi
