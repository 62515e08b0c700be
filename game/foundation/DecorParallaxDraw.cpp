/*
 * Paints the landscape and its decorations from the positions that the update code maintains. Draw
 * shows either the cross-fade or the current stage, whose layer order depends on whether it has
 * water. The back decorations go between the layers and the front ones over layer 2. Both read
 * gDecorState to decide whether the lists stand in place or slide in with a pan.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"

#include <algorithm>

namespace Kolvi {

namespace {

// Decorations come from level files: positions far outside any window are
// not drawn rather than overflowing.
constexpr int64_t kFarAway = 1 << 28;

// The three lists run in parallel; taking the shortest keeps an index valid in each of them.
size_t EntryCount(const DecorLayer& layer)
{
    return std::min({ layer.mImages.size(), layer.mEntries.size(), layer.mShifts.size() });
}

// Entries hold a pointer to a live shift, so they move with a layer without being rewritten. A
// null pointer means no shift.
int64_t ShiftOf(const DecorLayer& layer, size_t i)
{
    return layer.mShifts[i] != nullptr ? *layer.mShifts[i] : 0;
}

// Compares addresses, not values, and lets the first entry speak for the whole list.
bool LayerFollowsMiddle(const DecorLayer& layer)
{
    return EntryCount(layer) > 0 && layer.mShifts[0] == &gMiddleLayerShift;
}

// The water and island handles are written by the loading thread.
Image* Loaded(Image* const& handle)
{
    // The handle comes by reference so that it is read after the loading check, not at the call.
    return IsLoadingComplete() ? handle : nullptr;
}

void DrawAt(Graphics* g, Image* image, int x, int y)
{
    if (image != nullptr)
        g->DrawImage(image, x, y);
}

// Entry i of layer at its position moved by dx, mirrored when flagged;
// nothing for a missing image.
void DrawDecorEntry(Graphics* g, const DecorLayer& layer, size_t i, int64_t dx)
{
    Image* image = layer.mImages[i];
    const DecorEntry& entry = layer.mEntries[i];
    // Added in 64 bits so that the range test sees the true sum before it is cast to int.
    const int64_t x = entry.mX + dx;
    if (image == nullptr || x < -kFarAway || x > kFarAway || entry.mY < -kFarAway || entry.mY > kFarAway)
        return;
    if (entry.mMirrored != 0)
        g->DrawImageMirrored(image, static_cast<int>(x), entry.mY, true);
    else
        g->DrawImage(image, static_cast<int>(x), entry.mY);
}

} // namespace

// Accepts a bad stage, such as the -1 DrawFade passes without an application, but the layer index
// is not checked.
Image* CDecorParallax::StageLayer(int stage, int layer) const
{
    if (mApp == nullptr || stage < 0 || stage >= kStageSlots)
        return nullptr;
    return mApp->mStageLayers[stage][layer];
}

void CDecorParallax::DrawCopies(Graphics* g, Image* image, int layer, int y)
{
    if (image == nullptr)
        return;
    for (int c = 0; c < CopyCount(layer); ++c)
        g->DrawImage(image, mCopyX[layer][c], y);
}

void CDecorParallax::DrawLayerCopies(Graphics* g, int stage, int layer, int y)
{
    DrawCopies(g, StageLayer(stage, layer), layer, y);
}

void CDecorParallax::DrawIslands(Graphics* g)
{
    DrawAt(g, Loaded(gGameImages.mIslandRight), 657, 234);
    DrawAt(g, Loaded(gGameImages.mIslandLeft), 0, 230);
}

// The new stage is drawn opaque and the old picture laid over it, so a falling mFadeAlpha uncovers
// the new one. Without a snapshot the new stage simply shows at once.
void CDecorParallax::DrawFade(Graphics* g)
{
    const int32_t* row = mLayerInfo->mRowY;
    const int stage = mFadeStage;
    for (int layer = 0; layer < kLandscapeLayers; ++layer)
        DrawLayerCopies(g, stage, layer, row[layer]);
    if (stage == 1)
        DrawIslands(g);
    // mStage stays the old stage until FinishStageFade, which makes it the key to the snapshot.
    Image* snapshot = StageLayer(mApp != nullptr ? mApp->mStage : -1, kStageSnapshotSlot);
    if (snapshot == nullptr)
        return;
    // Push and pop keep the fade colour from tinting whatever is drawn next.
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->DrawImage(snapshot, 0, 0);
    g->PopState();
}

void CDecorParallax::Draw(Graphics* g)
{
    // The loading thread reads the stage art first of all; until loading is
    // complete the company logo's veil covers the window.
    if (mApp == nullptr || !IsLoadingComplete())
        return;
    if (mFading) {
        DrawFade(g);
        return;
    }
    const int stage = mApp->mStage;
    const int32_t* row = mLayerInfo->mRowY;
    const bool water = stage == 1 || stage == 3;

    if (stage == 1) {
        // 300 - 26 gives 274, the same top as the water grids and the overlay below.
        DrawLayerCopies(g, stage, 1, row[1] - 26);
        if (gOptionAcceleration != 0)
            DrawStage1Water(g);
        Image* alpha = Loaded(gGameImages.mWaterAlpha);
        if (alpha != nullptr) {
            g->DrawImage(alpha, 0, 274);
            g->DrawImage(alpha, alpha->mWidth, 274);
        }
    } else if (stage == 3) {
        // One copy at a fixed x, so on stage 3 this layer does not pan.
        DrawAt(g, StageLayer(stage, 1), 0, row[1] + 10);
        if (gOptionAcceleration != 0)
            DrawStage3Water(g);
        DrawAt(g, Loaded(gGameImages.mWaterAlpha2), 0, 320);
    } else {
        DrawLayerCopies(g, stage, 0, row[0]);
        DrawBackDecor(g, stage);
    }

    if (water) {
        // Layer 0 comes after the water here and covers it, whereas on the other stages it is the
        // backmost picture.
        DrawLayerCopies(g, stage, 0, row[0]);
        if (stage == 1)
            DrawIslands(g);
        DrawBackDecor(g, stage);
    } else {
        DrawLayerCopies(g, stage, 1, row[1]);
    }
    DrawLayerCopies(g, stage, 2, row[2]);
    DrawFrontDecor(g, stage);
}

// The loading thread may still be filling the lists: nothing is drawn of them
// before loading is complete (the veil covers the window until then).
void CDecorParallax::DrawBackDecor(Graphics* g, int stage)
{
    if (!IsLoadingComplete())
        return;
    const uint8_t state = gDecorState.load(std::memory_order_acquire);
    // Stage 3 draws its list in place whatever the state.
    if (state == DECOR_IN_PLACE || stage == 3) {
        for (size_t i = 0; i < EntryCount(gDecorBack); ++i)
            DrawDecorEntry(g, gDecorBack, i, 0);
    }
    if (state == DECOR_ARRIVING) {
        // New decorations start two pages to the right. In a left pan an entry at 100 is drawn at
        // 1680 when the shift is -20; after the first page the same shift gives 880, and at -780
        // it is at 120, one step from its place.
        const int64_t pagesLeft = 2 - static_cast<int64_t>(mPagesDone);
        for (size_t i = 0; i < EntryCount(gDecorBack); ++i)
            DrawDecorEntry(g, gDecorBack, i, ShiftOf(gDecorBack, i) + pagesLeft * kPanPageWidth);
        for (size_t i = 0; i < EntryCount(gPrevDecorBack); ++i)
            DrawDecorEntry(g, gPrevDecorBack, i, ShiftOf(gPrevDecorBack, i));
    }
}

void CDecorParallax::DrawFrontDecor(Graphics* g, int stage)
{
    if (!IsLoadingComplete())
        return;
    const uint8_t state = gDecorState.load(std::memory_order_acquire);
    if (state == DECOR_HIDDEN || EntryCount(gDecorFront) == 0)
        return;
    // The middle shift carries over from one pan to the next, so these decorations repeat on both
    // sides at all times. The others need a second copy only during a pan, on the side where
    // content enters: at shift -200 in a left pan it stands 600 to the right of the entry.
    const bool middle = LayerFollowsMiddle(gDecorFront);
    for (size_t i = 0; i < EntryCount(gDecorFront); ++i) {
        const int64_t shift = ShiftOf(gDecorFront, i);
        DrawDecorEntry(g, gDecorFront, i, shift);
        if (middle) {
            DrawDecorEntry(g, gDecorFront, i, kPanPageWidth + shift);
            DrawDecorEntry(g, gDecorFront, i, -kPanPageWidth + shift);
        } else if (mPanDirection == 1) {
            DrawDecorEntry(g, gDecorFront, i, kPanPageWidth + shift);
        } else if (mPanDirection == 2) {
            DrawDecorEntry(g, gDecorFront, i, -kPanPageWidth + shift);
        }
    }
    if (state == DECOR_ARRIVING && !middle && stage != 3) {
        for (size_t i = 0; i < EntryCount(gPrevDecorFront); ++i)
            DrawDecorEntry(g, gPrevDecorFront, i, ShiftOf(gPrevDecorFront, i));
    }
}

} // namespace Kolvi
