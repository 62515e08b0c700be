/*
 * Runs one tick of the level. Update works in layers: effects, the lose timer, the popups and the
 * grey screen step even in a frozen game; coins, the intro and win timers and the menu wait for
 * the freeze to end; chains or grid, the power-up timers and the gun also wait for input and the
 * intro. Early returns cut off the later layers, so moving a step changes what can hold it back.
 */
#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/Particles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/ColourSupply.h"
#include "game/play/Game.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/MotionCopy.h"
#include "game/play/PlayGlobals.h"

#include <cmath>

namespace Kolvi {

namespace {

    constexpr int32_t kVeilTop = 128;
    constexpr float kBarStep = 0.001f;

    int32_t Elapsed(const TickTimer& timer) { return timer.mDuration - timer.mRemaining; }

    bool IsChainMode(int mode) { return mode == MODE_ADVENTURE || mode == MODE_ACTION; }

} // namespace

void CGame::StepAimGhost()
{
    // The gun always holds its loaded piece; without one there is nothing to copy.
    if (mGun.mPieces.empty())
        return;
    const Piece& loaded = mGun.mPieces[0];
    // With the same colour only the motion is carried over. Another colour means a new loaded
    // piece, so everything is copied and the ghost kind put back.
    if (gAimPiece.mColor == loaded.mColor) {
        CopyMotion(gAimPiece, loaded);
        gAimPiece.mAngle = loaded.mAngle;
        gAimPiece.mVelX = loaded.mVelX;
        gAimPiece.mVelY = loaded.mVelY;
        gAimPiece.mBounceVelX = loaded.mBounceVelX;
    } else {
        gAimPiece = loaded;
        gAimPiece.mKind = KIND_AIM_GHOST;
    }
    gAimPiece.StepPulse();
}

void CGame::StepProgressBar()
{
    // The tolerance equals the step, so the bar settles on its target instead of swinging around
    // it. Going from 0 to 0.5 takes about 500 ticks.
    if (std::fabs(mProgressShown - mProgressTarget) > kBarStep) {
        mProgressShown += mProgressShown < mProgressTarget ? kBarStep : -kBarStep;
        mProgressPixels = mProgressShown * static_cast<float>(mProgressRect.mWidth);
    } else {
        mProgressShown = mProgressTarget;
    }
}

void CGame::Update()
{
    if (gDecorState == 0 && mSlideX == 0)
        gDecorState = 1;
    gParticleEffect.Update(mUpdateCount);
    mLoseTimer.CountDown();
    mFullBarTimer.CountDown();
    mPopups.Update(mUpdateCount);
    if (mGuideTimer.IsRunning())
        StepAimGhost();

    // The lose timer was counted down just above, so this equality is met on a single tick of a
    // run.
    if (gGameMode == MODE_ARCADE && mLost && Elapsed(mLoseTimer) == 399) {
        EndLostLevel();
        return;
    }

    // The grey rises by 1 a tick while the level is lost, 255 ticks from zero. It falls by 2 only
    // after mLost is cleared: 127 ticks take 255 down to 1, and the next tick deletes the image.
    if (mLost) {
        if (gGreyScreenAlpha < 255 && !gGreyScreenFading)
            ++gGreyScreenAlpha;
        if (gGreyScreenAlpha >= 255)
            gGreyScreenFading = true;
    } else if (gGreyScreenFading) {
        if (gGreyScreenAlpha > 2) {
            gGreyScreenAlpha -= 2;
        } else {
            gGreyScreenFading = false;
            delete gGreyScreen;
            gGreyScreen = nullptr;
        }
    }

    if (Elapsed(mIntroTimer) > 250 || !mIntroTimer.IsRunning()) {
        if (gGameFlyers != nullptr)
            gGameFlyers->Update(mUpdateCount);
        if (mInputOn)
            StepGems();
    }

    if (IsChainMode(gGameMode) && mChains.empty())
        return;

    mBanner.Update();

    // The veil climbs to 128 during a freeze and sinks at the same pace afterwards, while play
    // already goes on.
    if (mFrozen) {
        if (mOverlayAlpha < kVeilTop)
            ++mOverlayAlpha;
        return;
    }
    if (mOverlayAlpha > 0)
        --mOverlayAlpha;

    StepCoins();

    if (mSlideMode != SLIDE_NONE && mMenuButton != nullptr)
        mMenuButton->Resize(mMenuRect.mX + mSlideX, mMenuRect.mY, mMenuRect.mWidth / 3, mMenuRect.mHeight);

    mIntroTimer.CountDown();
    mWinTimer.CountDown();

    if (mUpdateCount % 7 == 0 && ++mSpotArrowFrame >= CelRowCount(gGameImages.mDempherArrow))
        mSpotArrowFrame = 0;

    CBaseMenu::Update();

    // Tested right after the countdown; nothing below runs in the tick that changes the level.
    if (mInputOn && Elapsed(mWinTimer) == 498) {
        GoToNextLevel();
        return;
    }

    const int32_t intro = Elapsed(mIntroTimer);
    if (intro == 250) {
        mGun.AimAtMouse();
    } else if (intro == 70 && mApp != nullptr) {
        mApp->PlaySoundEffect(SOUND_START);
        mApp->FadeInMusic(mApp->mStage + 1, 0, 0.0005, true);
    }

    // Tick 250 itself passes, so the gun has taken its aim above before its first update.
    if (!mInputOn || intro < 250)
        return;

    if (gGameMode == MODE_ARCADE) {
        if (UpdateArcade())
            return;
    } else if (IsChainMode(gGameMode)) {
        if (UpdateChains())
            return;
    }

    StepProgressBar();
    // These timers count only in ticks that get this far, so a freeze does not use up a power-up's
    // time.
    mBackTimer.CountDown();
    mSlowTimer.CountDown();
    mStopTimer.CountDown();
    mGuideTimer.CountDown();
    mDrunkTimer.CountDown();
    mWobbleTimer.CountDown();
    mGun.Update();

    if (!mLost && !mWinTimer.IsRunning()) {
        // With an interval of 500, ticks 1 to 500 only count and tick 501 places the bonus. The
        // count stands still after a loss or during the win countdown.
        if (gBonusTicks < CurrentVariant().mBonusInterval) {
            ++gBonusTicks;
        } else {
            PlaceBonus(RandomBonusKind());
            gBonusTicks = 0;
        }
    }
    MarkDirty();
}

} // namespace Kolvi
