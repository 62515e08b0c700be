#pragma once

#include "game/foundation/BaseMenu.h"
#include "game/screens/MapMarkers.h"

namespace Kolvi {

class ScreenHost;

// Marker image states, in the order of their source rectangles.
enum MapMarkerCel { MARKER_LOCKED = 0, MARKER_REACHED = 1, MARKER_HOVERED = 2, MARKER_SELECTED = 3 };

// The map screen ("map"): five pages (the passes) of 50 level markers each;
// the player picks a reached page and marker and starts that level.
class CMenuMap : public CBaseMenu {
public:
    enum ButtonId { BUTTON_START = 100, BUTTON_BACK = 101 };

    ButtonWidget* mStartButton = nullptr; // owned
    ButtonWidget* mBackButton = nullptr; // owned
    Image* mMarkerSmall = nullptr; // "map_sm"
    Rect mMarkerSmallCels[4]; // by MapMarkerCel
    Image* mMarkerBig = nullptr; // "map_big", every tenth level
    Rect mMarkerBigCels[4];
    MapPageMarkers mMarkers[kMapPages];
    Image* mButtonImage = nullptr; // "btn_small"
    Image* mPieceImages[kMapPages] = {}; // "map1" to "map5"
    LayoutRect mPieceRects[kMapPages];
    LayoutRect mPieceSlots[kMapPages]; // where piece k is drawn on the page shown
    LayoutRect mPageButtons[kMapPages];
    Image* mGeneralImage = nullptr; // "map_general"
    LayoutRect mGeneralRect;
    LayoutRect mButtonRect;
    LayoutRect mStartRect;
    LayoutRect mBackRect;
    LayoutRect mTitleRect;
    char mTitle[32] = {};
    const char* mStageWord = nullptr;
    const char* mLevelName = nullptr;
    Image* mPanelImage = nullptr; // "back_menu"
    LayoutRect mPanelRect;
    int mLitCount = 0;
    int mHoverMarker = -1;
    int mSelectedMarker = -1; // -1 on a page without markers
    int mInitialMarker = -1;
    int mHoverPage = -1;
    int mMaxPage = 0;
    int mPage = 0;
    int mInitialPage = 0;
    int mReturnExtra = -1;
    int mSparkCountList = 0;
    float mSparkAngle = 0;
    bool mStarting = false;

    CMenuMap(ScreenHost* host, int slide, const char* layoutName, int extra);
    ~CMenuMap() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(char c) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void ButtonReleased(int id) override;

    void SelectPage(bool initial);
    void UpdateTitle();
    void UpdateTitleForHover();
    bool IsStageRevealed(int stage);
    void SpawnSparks();

    // The page selector table T: piece k of page p goes to slot T[p][k].
    static const int kPieceSlotTable[kMapPages][kMapPages];

private:
    void TitleFor(int marker);
    // The box a marker (or a page selector at (x, y)) is hit in.
    bool InBox(int boxX, int boxY, int x, int y) const;
    bool OverMarker(int marker, int x, int y) const;
    bool OverPage(int page, int x, int y) const;
    int LastPage() const;
    void DrawMarkers(Graphics* g);
    void DrawSparks(Graphics* g);
    void OpenMapDialog();

    ScreenHost* mHost;
};

} // namespace Kolvi
