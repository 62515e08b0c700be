/*
 * Draws the gun with its row of waiting pieces, and the dotted guide that shows where a shot would
 * go. The guide flies a copy of gAimPiece through up to 270 steps in a single frame, leaving dots
 * on the way. GuideStops tells it when something is in the path and may also turn the copy at a
 * spot, so the dots follow the new course.
 */
#include "game/foundation/GameIds.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/play/DrawHelpers.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/Gun.h"

#include <algorithm>

namespace Kolvi {

namespace {

    // Dots fall on the even steps from 4 to 268, so a guide that nothing stops has at most 133 of
    // them.
    constexpr int32_t kGuideSteps = 270;
    // These limits are compared with squared distances: 300 stands for about 17.3 pixels, 150 for
    // about 12.2 and 430 for about 20.7.
    constexpr float kGuideGemDistance = 300.0f;
    constexpr float kGuideSpotDistance = 150.0f;
    constexpr float kGuideCoinDistance = 300.0f;
    constexpr float kGuideGridDistance = 430.0f;

} // namespace

void Gun::Draw(Graphics& g) const
{
    if (mPieces.empty())
        return;
    const int32_t o = mGame.mSlideX;
    const Piece& loaded = mPieces.front();
    // The ninth body serves every special shot.
    Image* body = IndexImage(&VornIndexImages::mGun, loaded.mKind == KIND_PLAIN ? loaded.mColor : 8u);
    if (body != nullptr)
        g.DrawImageRotatedCel(body, o + mX, mY, 0, mFireFrame, mAngle, mPivotX, mPivotY);
    // The loaded piece lies over the gun's body and under the main gun image, which is drawn last.
    loaded.Draw(g);

    // The smaller of the two counts bounds the loops, so slots beyond the gun's own count stay
    // hidden and the vector is never overrun.
    const size_t count = std::min<size_t>(mPieceCount, mPieces.size());
    if (gGameImages.mConnector != nullptr) {
        // Links join neighbouring waiting slots, so the last slot gets none: a count of 4 draws
        // links for slots 1 and 2. Writing j + 1 < count also avoids the wrap that count - 1 would
        // give at zero.
        for (size_t j = 1; j + 1 < count; ++j) {
            const Piece& slot = mPieces[j];
            g.DrawImage(gGameImages.mConnector, TruncToInt(slot.mX) + o + 38, TruncToInt(slot.mY) + 2);
        }
    }
    for (size_t j = 1; j < count; ++j) {
        const Piece& slot = mPieces[j];
        const int32_t x = TruncToInt(slot.mX) + o;
        const int32_t y = TruncToInt(slot.mY);
        if (gGameImages.mTileGun != nullptr) {
            // The target slot's tile is brightened by additive drawing; the mode is set back
            // before the piece itself is drawn.
            const bool target = j == mTargetSlot;
            if (target)
                g.SetDrawMode(DRAWMODE_ADDITIVE);
            g.DrawImage(gGameImages.mTileGun, x - 6, y - 4);
            if (target)
                g.SetDrawMode(DRAWMODE_NORMAL);
        }
        slot.Draw(g);
        if (gGameImages.mBlick != nullptr)
            g.DrawImage(gGameImages.mBlick, x + 4, y);
    }
    if (gGameImages.mMainGun != nullptr)
        g.DrawImage(gGameImages.mMainGun, o + mX - 13, mY + 38);
}

void CGame::DrawAimGuide(Graphics& g) const
{
    // The guide flies a copy: the ghost itself, and with it the saved
    // game, must not depend on how often a frame was drawn.
    Piece ghost = gAimPiece;
    // Not a shot in flight, so leaving the screen counts no lost shot; and a
    // ghost, whatever the copy held, so that its bounces burst nothing.
    if (ghost.mState == PIECE_FLYING)
        ghost.mState = PIECE_IN_GUN;
    ghost.mKind = KIND_AIM_GHOST;
    Image* dot = KindImage(KIND_AIM_GHOST);
    for (int32_t i = 0; i < kGuideSteps; ++i) {
        // The early steps leave a gap at the gun. The dot comes before the stop test, so the place
        // where the guide ends is marked too.
        if (i > 2 && i % 2 == 0) {
            if (dot != nullptr) {
                BeginColourised(g, ghost.mTint);
                g.DrawImage(dot, TruncToInt(static_cast<float>(mSlideX) + ghost.mX) + 19, TruncToInt(ghost.mY) + 19);
                EndColourised(g);
            }
            if (GuideStops(ghost))
                return;
        }
        if (ghost.IsOffScreen())
            return;
        // A ghost flying straight up, with no sideways speed, takes the right-hand branch.
        if (ghost.mVelX < 0.0f)
            ghost.BounceLeft();
        else
            ghost.BounceRight();
        // The bounce calls come first, since the plain step forward is taken only while mBounced
        // is clear.
        if (!ghost.mBounced) {
            ghost.mX += ghost.mVelX;
            ghost.mY += ghost.mVelY;
        }
    }
}

// Returns true when the guide should end. The ghost is not const because a spot changes its
// position and course instead of stopping it.
bool CGame::GuideStops(Piece& ghost) const
{
    if (gGameMode == MODE_ARCADE) {
        for (const GridRow& row : mGrid) {
            for (const Piece& piece : row) {
                if (piece.mState == PIECE_PLACED && SquaredDistance(piece, ghost) < kGuideGridDistance)
                    return true;
            }
        }
        // Chains, gems, spots and coins are not tested in arcade mode.
        return false;
    }
    for (const Chain& chain : mChains) {
        if (chain.mActive && chain.IsHitBy(ghost))
            return true;
    }
    for (const FallingGem& gem : mGems) {
        if (SquaredDistance(ghost.mX, ghost.mY, gem.mX, gem.mY) < kGuideGemDistance)
            return true;
    }
    const LevelVariant& variant = CurrentVariant();
    for (const LevelSpot& spot : variant.mSpots) {
        const float x = static_cast<float>(spot.mX);
        const float y = static_cast<float>(spot.mY);
        // Taking over the spot's angle also marks the ghost as turned. While it is still within
        // range the angles are equal, so the same spot does not pull it back on the next test.
        if (SquaredDistance(ghost.mX, ghost.mY, x, y) < kGuideSpotDistance && ghost.mAngle != spot.mAngle) {
            ghost.mX = x - 4.0f;
            ghost.mY = y - 4.0f;
            ghost.mVelX = spot.mVelocityX;
            ghost.mVelY = spot.mVelocityY;
            ghost.mAngle = spot.mAngle;
        }
    }
    if (gCoinEventIndex >= 0 && static_cast<size_t>(gCoinEventIndex) < variant.mEvents.size()) {
        const LevelEvent& coin = variant.mEvents[static_cast<size_t>(gCoinEventIndex)];
        const float x = static_cast<float>(coin.mX - 18);
        const float y = static_cast<float>(coin.mY - 18);
        if (SquaredDistance(ghost.mX, ghost.mY, x, y) < kGuideCoinDistance)
            return true;
    }
    return false;
}

} // namespace Kolvi
