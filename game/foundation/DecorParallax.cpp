/*
 * Moves the landscape during a pan and times the cross-fade to another stage. Update either
 * advances the pan or counts the fade down; with both set neither moves, so the two must not
 * overlap. UpdatePan shifts the layer copies and the two global shifts the decorations follow, and
 * counts pages by watching one lead copy of layer 2. StartStageFade stores a snapshot under the
 * old stage, and FinishStageFade switches mStage once it has faded.
 */
#include "game/foundation/DecorParallax.h"

#include "framework/graphics/Image.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameContext.h"

namespace Kolvi {

namespace {

constexpr int32_t kRows[kLandscapeLayers] = { 0, 300, 465 };
// At 20 pixels per tick layer 2 covers the 800-pixel page in 40 ticks, while layer 1 moves 200 and
// layer 0 stands still.
constexpr int32_t kSpeeds[kLandscapeLayers] = { 0, 5, 20 };

// Decorations arriving with a pan are in place once it ends.
void SettleArrivingDecor()
{
    // A local is needed because a failed exchange writes the actual state into it; a hidden state
    // stays hidden.
    uint8_t arriving = DECOR_ARRIVING;
    gDecorState.compare_exchange_strong(arriving, DECOR_IN_PLACE);
}

// Has to happen on the tick that resets gFrontLayerShift to 0, otherwise old decorations following
// that shift would jump back into view.
void DiscardPreviousDecor()
{
    gPrevDecorBack.Clear();
    gPrevDecorFront.Clear();
}

} // namespace

CDecorParallax::CDecorParallax(GameContext* app, int)
    : mApp(app)
    , mLayerInfo(std::make_unique<LayerInfo>())
{
    ResetLayers();
}

CDecorParallax::~CDecorParallax() = default;

// The starting leads fit these positions and are not set here: copy 1 at 400 leads to the left,
// copy 0 at 0 to the right.
void CDecorParallax::ResetLayers()
{
    for (int layer = 0; layer < kLandscapeLayers; ++layer) {
        mLayerInfo->mRowY[layer] = kRows[layer];
        mLayerInfo->mSpeed[layer] = kSpeeds[layer];
    }
    mCopyX[0][0] = 0;
    mCopyX[0][1] = kPanPageWidth;
    for (int layer = 1; layer < kLandscapeLayers; ++layer) {
        mCopyX[layer][0] = 0;
        mCopyX[layer][1] = kPanPageWidth / 2;
        mCopyX[layer][2] = kPanPageWidth;
    }
}

void CDecorParallax::Update()
{
    if (mPanDirection != 0 && !mFading)
        UpdatePan();
    if (mFading && mPanDirection == 0) {
        --mFadeAlpha;
        if (mFadeAlpha <= 0)
            FinishStageFade();
    }
    // During a fade mStage is still the old stage, so its water decides here.
    if (mApp != nullptr && (mApp->mStage == 1 || mApp->mStage == 3))
        UpdateWater();
    Widget::Update();
    MarkDirty();
}

void CDecorParallax::UpdatePan()
{
    const int32_t* speed = mLayerInfo->mSpeed;
    const int32_t s1 = speed[1];
    const int32_t s2 = speed[2];
    // Taken before mPagesDone changes: in a two-page pan it is true once one page is done.
    const bool lastPage = mPagesDone == mPanPages - 1;

    if (mPanDirection == 1) {
        const int32_t b = mCopyX[2][mLeadLeft];
        // Looks one step ahead, because the copies still move below: at -380 the last step brings
        // the lead to -400, exactly one page from its start at 400.
        if (b - s2 <= -400 && lastPage) {
            FinishPan();
            mPanDirection = 0;
            RotateCopiesLeft();
            // Must equal kSpeeds[2].
            gFrontLayerShift = 20;
            mLastDirection = 1;
            if (gMiddleLayerShift <= -780)
                gMiddleLayerShift = 0;
            SettleArrivingDecor();
        } else if (b <= -400) {
            ++mPagesDone;
            RotateCopiesLeft();
            gFrontLayerShift = 0;
            mLastDirection = 1;
            DiscardPreviousDecor();
        }
        // The copies move on the ending step too, which takes the shift set
        // above back to 0.
        for (int layer = 0; layer < kLandscapeLayers; ++layer) {
            const int32_t jumpAt = layer == 0 ? -kPanPageWidth : -kPanPageWidth / 2;
            for (int c = 0; c < CopyCount(layer); ++c) {
                int32_t& x = mCopyX[layer][c];
                // Three copies 400 apart repeat every 1200 pixels, so -400 becomes 800 and then
                // 780 after the step.
                if (x <= jumpAt)
                    x = kPanPageWidth;
                x -= speed[layer];
            }
        }
        gFrontLayerShift -= s2;
        gMiddleLayerShift -= s1;
    } else if (mPanDirection == 2) {
        const int32_t b = mCopyX[2][mLeadRight];
        // The lead counts a page at 780, but ends the last one from 760, as the move below adds 20
        // more.
        if (b + s2 >= kPanPageWidth - s2 && lastPage) {
            FinishPan();
            mPanDirection = 0;
            RotateCopiesRight();
            gFrontLayerShift = -20;
            mLastDirection = 2;
            if (gMiddleLayerShift > 779)
                gMiddleLayerShift = 0;
            SettleArrivingDecor();
        } else if (b >= kPanPageWidth - s2) {
            ++mPagesDone;
            RotateCopiesRight();
            gFrontLayerShift = 0;
            mLastDirection = 2;
            DiscardPreviousDecor();
        }
        for (int layer = 0; layer < kLandscapeLayers; ++layer) {
            const int32_t jumpTo = layer == 0 ? -kPanPageWidth : -kPanPageWidth / 2;
            for (int c = 0; c < CopyCount(layer); ++c) {
                int32_t& x = mCopyX[layer][c];
                if (x >= kPanPageWidth)
                    x = jumpTo;
                x += speed[layer];
            }
        }
        gFrontLayerShift += s2;
        gMiddleLayerShift += s1;
    }
}

// While copy 1 runs from 400 to -400, copy 0 wraps round to 400 and becomes the next left lead,
// and copy 2 stands at 0 as the right lead.
void CDecorParallax::RotateCopiesLeft()
{
    switch (mLeadLeft) {
    case 1:
        mLeadLeft = 0;
        mLeadRight = 2;
        break;
    case 0:
        mLeadLeft = 2;
        mLeadRight = 1;
        break;
    case 2:
        mLeadLeft = 1;
        mLeadRight = 0;
        break;
    default:
        break;
    }
}

// Uses the same lead pairs in the opposite order, so a pan can reverse the previous one.
void CDecorParallax::RotateCopiesRight()
{
    switch (mLeadRight) {
    case 0:
        mLeadRight = 1;
        mLeadLeft = 2;
        break;
    case 1:
        mLeadRight = 2;
        mLeadLeft = 0;
        break;
    case 2:
        mLeadRight = 0;
        mLeadLeft = 1;
        break;
    default:
        break;
    }
}

void CDecorParallax::FinishPan()
{
    // Runs before the caller clears mPanDirection, so IsBusy() is still true inside PanFinished.
    if (mApp != nullptr)
        mApp->PanFinished(mDropScreen);
}

void CDecorParallax::StartStageFade(int newStage)
{
    if (newStage < 0 || newStage >= kStageSlots)
        return;
    mFading = true;
    mFadeStage = newStage;
    if (mApp != nullptr) {
        Image* snapshot = mApp->CopyScreenImage();
        const int stage = mApp->mStage;
        if (stage >= 0 && stage < kStageSlots) {
            // Filed under the old stage, where DrawFade looks for it.
            Image*& entry = mApp->mStageLayers[stage][kStageSnapshotSlot];
            delete entry; // a snapshot left from an earlier fade belongs to this entry
            entry = snapshot;
        } else {
            delete snapshot;
        }
    }
    gPrevDecorBack.Clear();
    gDecorBack.Clear();
    gPrevDecorFront.Clear();
    gDecorFront.Clear();
}

void CDecorParallax::FinishStageFade()
{
    // Restored here because StartStageFade does not set it.
    mFadeAlpha = 255;
    mFading = false;
    if (mApp == nullptr)
        return;
    const int oldStage = mApp->mStage;
    mApp->mStage = mFadeStage;
    mApp->FreeStageArt(oldStage);
}

} // namespace Kolvi
