#pragma once

#include "framework/widgets/Widget.h"
#include "game/foundation/GameContext.h"

#include <cstdint>
#include <memory>

namespace Kolvi {

class Graphics;
class Image;

constexpr int kLandscapeLayers = 3;
constexpr int kLandscapeCopySlots = 4;
constexpr int kPanPageWidth = 800;

// The rows and pan speeds (pixels per pan tick) of the landscape's three
// layers.
struct LayerInfo {
    int32_t mRowY[kLandscapeLayers] = {};
    int32_t mSpeed[kLandscapeLayers] = {};
};

// Positions of the water sprites of stages 1 and 3: 6 rows of 14.
constexpr int kWaterRows = 6;
constexpr int kWaterColumns = 14;
constexpr int kWaterPoints = kWaterRows * kWaterColumns;

struct WaterPoint {
    float mX = 0;
    float mY = 0;
};

extern bool gWaterGridReady;
extern WaterPoint gWaterGridA[kWaterPoints]; // index row * 14 + column
extern WaterPoint gWaterGridB[kWaterPoints];

// The full-window landscape behind every screen: the current stage's three
// layers, water and islands on stages 1 and 3, and the adventure decorations.
// It pans two pages while the screens slide, dropping the screen left at the
// end, and cross-fades from a snapshot of the old picture to a new stage.
class CDecorParallax : public Widget {
public:
    GameContext* mApp; // not owned
    int32_t mCopyX[kLandscapeLayers][kLandscapeCopySlots] = {}; // layer 0 uses 2 copies, 1 and 2 use 3
    std::unique_ptr<LayerInfo> mLayerInfo;
    int8_t mPanPages = 0;
    int8_t mPagesDone = 0;
    int8_t mLeadLeft = 1; // the layer-2 copy that leads a pan to the left
    int8_t mLeadRight = 0;
    int32_t mDropScreen = -1; // the ScreenId to drop when the pan ends
    int32_t mFadeAlpha = 255; // of the old picture during a cross-fade
    int32_t mFadeStage = 0;
    int8_t mPanDirection = 0; // 0 idle, 1 content moves left, 2 right
    int8_t mLastDirection = 1;
    bool mFading = false;

    // The stage argument is not used: the landscape always shows the
    // application's mStage.
    CDecorParallax(GameContext* app, int stage);
    ~CDecorParallax() override;

    void ResetLayers();
    void Update() override;
    void Draw(Graphics* g) override;

    void UpdatePan();
    void RotateCopiesLeft();
    void RotateCopiesRight();
    void FinishPan();
    // Called once the new stage's art has loaded: snapshots the picture and
    // fades it out over 255 ticks. A stage outside 0-5 is ignored.
    void StartStageFade(int newStage);
    void FinishStageFade();

    void UpdateWater();
    void DrawStage1Water(Graphics* g);
    void DrawStage3Water(Graphics* g);

    // A pan or a cross-fade runs: neither a new pan nor a stage change may
    // start.
    bool IsBusy() const { return mPanDirection != 0 || mFading; }
    // The cross-fade as the screens see it.
    LandscapeFade GetFade() const { return { mFading, mFadeStage, mFadeAlpha }; }

    // Copies used by each layer.
    static int CopyCount(int layer) { return layer == 0 ? 2 : 3; }

private:
    Image* StageLayer(int stage, int layer) const;
    void DrawCopies(Graphics* g, Image* image, int layer, int y);
    void DrawLayerCopies(Graphics* g, int stage, int layer, int y);
    void DrawIslands(Graphics* g);
    void DrawFade(Graphics* g);
    void DrawWater(Graphics* g, Image* gridBImage, Image* gridAImage);
    void DrawBackDecor(Graphics* g, int stage);
    void DrawFrontDecor(Graphics* g, int stage);
};

} // namespace Kolvi
