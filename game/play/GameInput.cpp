/*
 * Turns mouse and keyboard events into play. Pointer moves are stored in the shared gGameMouseX
 * and gGameMouseY before the gun aims and the eye markers look, and the wheel asks the gun for
 * another slot. Typed characters go into a key buffer; after each one HandleCodeWord tests the
 * buffer and acts directly on the profile, the timers, the chains or the loaded piece.
 */
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/KeyBuffer.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

namespace Kolvi {

namespace {

    constexpr int32_t kLastStage = 5;

    // The pupil looks at the mouse: inside the 4-pixel box it sits under the
    // mouse, otherwise at distance 4 towards it.
    void LookAt(int32_t eyeX, int32_t eyeY, float& pupilX, float& pupilY)
    {
        // For an eye at (100, 100), a mouse at (103, 98) gives the pupil (3, -2) unchanged. A
        // mouse at (130, 140) gives (30, 40), of length 50, which is scaled to (2.4, 3.2).
        float offset[2] = { static_cast<float>(gGameMouseX - eyeX), static_cast<float>(gGameMouseY - eyeY) };
        const bool inside
            = eyeX - 4 <= gGameMouseX && gGameMouseX < eyeX + 4 && eyeY - 4 <= gGameMouseY && gGameMouseY < eyeY + 4;
        if (!inside)
            ScaleVector(offset, 4.0f);
        pupilX = offset[0];
        pupilY = offset[1];
    }

} // namespace

void CGame::MouseMove(int x, int y)
{
    gGameMouseX = x;
    gGameMouseY = y;
    // The gun aims while its game is playing, as on a drag.
    mGun.AimAtMouse();
    for (EyeMarker& marker : mEyeMarkers) {
        // An alarmed marker is left out, so its pupils keep the place they have.
        if (marker.mState == EYE_ALARMED)
            continue;
        LookAt(marker.mEye1X, marker.mEye1Y, marker.mPupil1X, marker.mPupil1Y);
        LookAt(marker.mEye2X, marker.mEye2Y, marker.mPupil2X, marker.mPupil2Y);
    }
}

void CGame::MouseDrag(int x, int y)
{
    gGameMouseX = x;
    gGameMouseY = y;
    mGun.AimAtMouse();
}

void CGame::MouseDown(int, int, int clickCount)
{
    mGun.MouseDown(clickCount);
}

void CGame::MouseUp(int, int, int clickCount)
{
    mGun.MouseUp(clickCount);
}

void CGame::MouseWheel(int delta)
{
    // A wheel step is dropped while the gun is in another drag mode, including the mode 3 set
    // below, so steps do not queue up.
    if (!IsPlaying() || mGun.mDragMode != 0)
        return;
    // Zero means no move. With 5 pieces and slot 4 selected, scrolling up leaves it at zero,
    // because slot 5 does not exist.
    uint32_t target = 0;
    if (delta > 0 && mGun.mSelectedSlot + 1 < mGun.mPieceCount)
        target = mGun.mSelectedSlot + 1;
    // Slot 0 is the loaded piece: never a target, also not from slot 0 itself.
    else if (delta < 0 && mGun.mSelectedSlot >= 2)
        target = mGun.mSelectedSlot - 1;
    if (target == 0)
        return;
    mGun.mTargetSlot = target;
    mGun.mDragMode = 3;
    if (mApp != nullptr)
        mApp->PlaySoundEffect(SOUND_GUN_MOVE);
}

void CGame::KeyChar(char c)
{
    // Escape (27) acts as button 0 unless the game menu is open, and then never reaches the key
    // buffer. Without an app no menu can be open, so it counts as closed.
    if (c == 27 && (mApp == nullptr || !mApp->HasGameMenuScreen())) {
        ButtonReleased(0);
        return;
    }
    KeyBufferAppend(c);
    HandleCodeWord();
}

void CGame::LoseAtOnce()
{
    mLost = true;
    if (mApp != nullptr) {
        mApp->StopMusic(mApp->mStage + 1);
        mApp->PlaySoundEffect(SOUND_DEFEAT);
    }
    for (size_t i = 0; i < mGun.mPieces.size(); ++i) {
        Piece& piece = mGun.mPieces[i];
        // The loaded piece gets a tenth of the factor given to the waiting ones. All of them
        // become plain, so a bonus loaded before the loss is gone.
        const float factor = i == 0 ? -0.1f : -1.0f;
        piece.StartResize(factor, factor, 10.0f, 4);
        piece.mKind = KIND_PLAIN;
    }
}

void CGame::MakeFirstPlacedPieceFenix()
{
    for (Chain& chain : mChains) {
        if (!chain.mActive)
            continue;
        for (Piece& piece : chain.mPieceList) {
            if (piece.mState == PIECE_PLACED && piece.mColor != FINAL_COLOR) {
                piece.mKind = KIND_BONUS_FENIX;
                piece.mBonusLife = 5000;
                return;
            }
        }
        // Only the first active chain is searched. If it has no placed piece of another colour
        // than FINAL_COLOR, nothing changes, even when a later chain has one.
        return;
    }
}

bool CGame::HandleCodeWord()
{
    PlayerProfile* profile = CurrentProfile();
    // mMode indexes the profile's stage and level arrays below, so the words that write there need
    // this check as well as a profile.
    const bool modeOk = mMode >= 0 && mMode < kModeCount;
    Piece* loaded = mGun.mPieces.empty() ? nullptr : &mGun.mPieces[0];
    // Does nothing when the gun is empty, so the words that load a bonus need no check of their
    // own.
    auto setLoadedKind = [loaded](int32_t kind) {
        if (loaded != nullptr)
            loaded->mKind = kind;
    };

    if (KeyBufferMatch("plimtoka")) {
        gShowCoinEvents = !gShowCoinEvents;
    } else if (KeyBufferMatch("kubra")) {
        // Stage 5 is the last: a sixth would index past the stage tables.
        if (profile != nullptr && modeOk && profile->mStage[mMode] < kLastStage)
            ++profile->mStage[mMode];
    } else if (KeyBufferMatch("zarek")) {
        if (profile != nullptr && modeOk) {
            profile->mStage[mMode] = 5;
            profile->mLevel[mMode] = 8;
        }
    } else if (KeyBufferMatch("qirna")) {
        mSlowTimer.Start();
    } else if (KeyBufferMatch("mufto")) {
        mStopTimer.Start();
    } else if (KeyBufferMatch("glaspek")) {
        AddScore(50000);
    } else if (KeyBufferMatch("wimbo")) {
        if (mApp != nullptr)
            mApp->StopMusic(mApp->mStage + 1);
        // Only starts the countdown. Update moves on to the next level when 498 ticks of it have
        // passed and input is on.
        mWinTimer.Start();
    } else if (KeyBufferMatch("drosti")) {
        LaunchFenix(KIND_FENIX);
    } else if (KeyBufferMatch("kemvul")) {
        MakeFirstPlacedPieceFenix();
    } else if (KeyBufferMatch("nuzog")) {
        setLoadedKind(KIND_BOMB);
    } else if (KeyBufferMatch("felunaz")) {
        setLoadedKind(KIND_ROCKET);
    } else if (KeyBufferMatch("sotep")) {
        setLoadedKind(KIND_RAINBOW);
    } else if (KeyBufferMatch("yagrim")) {
        // The head is read only after the chain is known to be active and to hold pieces.
        if (!mChains.empty() && mChains[0].mActive && !mChains[0].mPieceList.empty())
            RemoveColor(mChains[0].mHead->mColor);
    } else if (KeyBufferMatch("quenlid")) {
        LaunchFenix(KIND_RECOLOR_FENIX);
    } else if (KeyBufferMatch("vendriopa")) {
        setLoadedKind(KIND_TRIPLE_ROCKET);
    } else if (KeyBufferMatch("folteg")) {
        setLoadedKind(KIND_NINJA);
    } else if (KeyBufferMatch("lumiqast")) {
        setLoadedKind(KIND_ROCKET_BOMB);
    } else if (KeyBufferMatch("trebizo")) {
        setLoadedKind(KIND_DRUNK_BOMB);
    } else if (KeyBufferMatch("gorfu")) {
        mGuideTimer.Start();
        if (loaded != nullptr) {
            // The copy brings the loaded piece's kind with it, so the ghost kind must be set
            // afterwards. While the guide timer runs, StepAimGhost keeps the copy in step with the
            // gun.
            gAimPiece = *loaded;
            gAimPiece.mKind = KIND_AIM_GHOST;
        }
    } else if (KeyBufferMatch("nibsol")) {
        LoseAtOnce();
    } else if (KeyBufferMatch("ulmet")) {
        mBackTimer.Start();
    } else {
        return false;
    }
    return true;
}

} // namespace Kolvi
