/*
 * Runs the launcher: it lays out the rack, turns mouse input into aim, slides, drags and shots,
 * and refills itself after firing. Init has to run first, because it sets the bounds, the pieces
 * and the slot positions that the hit tests read. The mouse handlers start a slide or drag by
 * setting mDragMode, and Update carries the movement out tick by tick. AimAtMouse keeps gAimDir,
 * mAngle and the loaded piece's velocity in step, so Fire can copy that piece straight into the
 * game's shot list.
 */
#include "game/play/Gun.h"

#include "framework/util/Random.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/ColourSupply.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/MotionCopy.h"
#include "game/play/PlayGlobals.h"

#include <algorithm>
#include <cmath>

namespace Kolvi {

namespace {

    constexpr int32_t kSlotStep = 58;

    // Truncated x; 0 for a position no int holds.
    int32_t TruncX(const Piece& piece)
    {
        // Converting a float outside the int32_t range is undefined, so the range is tested first.
        // NaN fails both comparisons and gives 0 too.
        return piece.mX > -2147483648.0f && piece.mX < 2147483648.0f ? static_cast<int32_t>(piece.mX) : 0;
    }

    int GunFireRows() { return CelRowCount(gGameImages.mIndexes[0].mGun); }

} // namespace

Gun::Gun(CGame& game)
    : mGame(game)
{
    for (int32_t& word : gPlayBounds)
        word = 0;
}

Gun::~Gun()
{
    mCooldown = TickTimer();
}

// Derives the play bounds from the two poles, so those must be in place before this runs. rackSize
// is an upper limit that counts the loaded piece as well.
void Gun::Init(int32_t rackSize)
{
    // A frame period of 0 (no "gun0") would divide by zero.
    const int32_t period = mGame.GetSharedFramePeriod("gun0");
    mFramePeriod = period > 0 ? static_cast<uint32_t>(period) : 1u;
    mPivotX = 21;
    mPivotY = 50;

    const LayoutRect& left = mGame.mPoleLeft;
    const LayoutRect& right = mGame.mPoleRight;
    const uint32_t leftWidth = static_cast<uint32_t>(left.mWidth);
    gPlayLeft = static_cast<int32_t>(static_cast<uint32_t>(left.mX) + leftWidth / 4 + leftWidth / 2);
    gPlayRight = static_cast<int32_t>(static_cast<uint32_t>(right.mX) - static_cast<uint32_t>(right.mWidth) / 4);
    gPlayBounds[2] = 0;
    gPlayBounds[3] = 0;
    mDragOffset = 0;
    mDropPending = false;

    // At least the loaded piece, whatever the level or the bounds say.
    const uint32_t span = static_cast<uint32_t>(gPlayRight) - static_cast<uint32_t>(gPlayLeft);
    // A span of 600 gives room 10 and count 9, so a rackSize of 5 stays 5. With a span below 58,
    // room - 1 wraps to -1, which the max below raises to 1.
    const uint32_t room = span / kSlotStep;
    int32_t count = static_cast<int32_t>(room - 1u);
    if (rackSize < count)
        count = rackSize;
    mPieceCount = static_cast<uint32_t>(std::max(count, 1));

    mAngle = 0;
    // Five pieces select slot 2; a one-piece gun gets 0, which stands for no rack slot.
    mSelectedSlot = mPieceCount / 2;
    mCooldown.mDuration = 130;
    mCooldown.mRemaining = 0;
    mDragMode = 0;
    // Centres the pivot, 21 px into the body, between the bounds. LayoutRack overrides this once a
    // rack slot is selected.
    mX = static_cast<int32_t>((static_cast<int64_t>(gPlayRight) - gPlayLeft) / 2 + gPlayLeft - 21);
    mY = 510;

    mPieces.clear();
    for (uint32_t i = 0; i < mPieceCount; ++i)
        AddRackPiece();
    LayoutRack();
}

void Gun::AddRackPiece()
{
    Piece piece;
    piece.mColor = static_cast<uint32_t>(PickGunColor(false));
    piece.mWidth = 0;
    piece.mHeight = 0;
    piece.mState = PIECE_IN_GUN;
    piece.ResetSize(1.0f);
    piece.mAngle = static_cast<float>(Rand() % 300);
    mPieces.push_back(piece);
}

// Centres the rack between the bounds. With a span of 600 and five pieces, 600 - 4 x 58 leaves
// 368, half of that is 184, and slot 1 lands at gPlayLeft + 184 + 37 + 5, or gPlayLeft + 226. The
// body rests 5 px left of its selected slot.
void Gun::LayoutRack()
{
    const uint32_t span = static_cast<uint32_t>(gPlayRight) - (mPieceCount - 1u) * static_cast<uint32_t>(kSlotStep)
        - static_cast<uint32_t>(gPlayLeft);
    const double base = static_cast<double>(span >> 1) + 37.0;
    for (uint32_t j = 1; j < mPieces.size(); ++j) {
        Piece& slot = mPieces[j];
        slot.mY = static_cast<float>(static_cast<double>(mPivotY + mY) + 5.0);
        slot.mX = static_cast<float>(base + 5.0 + static_cast<double>(gPlayLeft)
            + static_cast<double>((static_cast<int32_t>(j) - 1) * kSlotStep));
    }
    // A gun without rack slots stays where Init put it.
    if (mSelectedSlot >= 1 && mSelectedSlot < mPieces.size())
        mX = TruncX(mPieces[mSelectedSlot]) - 5;
    mGripX = mX + 1;
    mGripY = mY + 40;
    if (!mPieces.empty())
        mPieces[0].mArmed = true;
}

// The edges are exclusive here, while SlotUnderMouse includes them. The search starts at slot 1,
// so 0 is free to mean a miss.
uint32_t Gun::SlotAtX(int32_t x) const
{
    const float fx = static_cast<float>(x);
    for (uint32_t j = 1; j < mPieces.size(); ++j) {
        if (mPieces[j].mX < fx && fx < mPieces[j].mX + 36.0f)
            return j;
    }
    return 0;
}

int32_t Gun::SlotUnderMouse() const
{
    const float fx = static_cast<float>(gGameMouseX);
    for (uint32_t j = 1; j < mPieces.size(); ++j) {
        if (mPieces[j].mX <= fx && fx <= mPieces[j].mX + 36.0f)
            return static_cast<int32_t>(j);
    }
    return -1;
}

// Probes the body's left edge and a point 42 px further right, then the centre if both miss. A gun
// at rest depends on the centre probe: for a slot at 300 the body is at 295, so 295 and 337 fall
// outside 300 to 336, but 316 hits.
void Gun::SelectNearestSlot()
{
    const uint32_t a = SlotAtX(mX);
    const uint32_t b = SlotAtX(mX + 42);
    uint32_t chosen;
    if (a != 0 && b != 0)
        chosen = static_cast<float>(mX + 42) - mPieces[b].mX < static_cast<float>(mX) - mPieces[a].mX ? a : b;
    else if (a != 0)
        chosen = a;
    else if (b != 0)
        chosen = b;
    else
        chosen = SlotAtX(mX + 21);
    mSelectedSlot = chosen;
    if (chosen < mPieces.size())
        mX = TruncX(mPieces[chosen]) - 5;
    mGripX = mX + 1;
    ValidateColors();
}

// While idle, this first picks the rack slot that a click would slide to; with the mouse above the
// pivot it then sets the aim.
void Gun::AimAtMouse()
{
    if (!mGame.IsPlaying())
        return;
    if (mDragMode == 0) {
        if (gGameMouseY > mY + 50) {
            // Hovering over the slot that is already selected leaves mTargetSlot as it was; a miss
            // clears it.
            const int32_t s = SlotUnderMouse();
            if (s == -1)
                mTargetSlot = 0;
            else if (static_cast<uint32_t>(s) != mSelectedSlot)
                mTargetSlot = static_cast<uint32_t>(s);
        } else {
            mTargetSlot = 0;
        }
    }
    // With mPivotY at 50, dy is at least 1 past this test, so the division below is never by zero.
    if (mDragMode == 2 || gGameMouseY >= mY + 50)
        return;

    const int32_t px = mX + mPivotX;
    const int32_t py = mY + mPivotY;
    const float dx = static_cast<float>(gGameMouseX - px);
    const float dy = static_cast<float>(py - gGameMouseY);
    const float angle = std::atan(-dx / dy);
    // Limits the aim to about 76 degrees either side of vertical. A mouse 100 px right of and 100
    // px above the pivot gives -0.785 and passes; 500 px right and 100 px above gives -1.373, and
    // the previous aim stays in force.
    const bool accepted = dx > 0 ? angle > -1.32f : angle < 1.32f;
    if (accepted) {
        gAimDir[0] = dx;
        gAimDir[1] = -dy;
        ScaleVector(gAimDir, 1.0f);
        mAngle = angle;
        if (!mPieces.empty()) {
            Piece& loaded = mPieces[0];
            loaded.mX = static_cast<float>(px - 23) + 45.0f * gAimDir[0];
            loaded.mY = static_cast<float>(py - 23) + 45.0f * gAimDir[1];
            loaded.mVelX = 8.0f * gAimDir[0];
            loaded.mVelY = 8.0f * gAimDir[1];
        }
    }
    if (!mPieces.empty())
        mPieces[0].mAngle = mAngle;
}

// Repeats AimAtMouse's placement from the stored direction, so the piece follows a moving body
// without a new aim.
void Gun::PlaceLoadedPiece()
{
    if (mPieces.empty())
        return;
    mPieces[0].mX = static_cast<float>(mX + mPivotX - 23) + 45.0f * gAimDir[0];
    mPieces[0].mY = static_cast<float>(mY + mPivotY - 23) + 45.0f * gAimDir[1];
}

void Gun::Update()
{
    if (!mPieces.empty()) {
        const Piece& loaded = mPieces[0];
        int kind = -1;
        switch (loaded.mKind) {
        case KIND_PLAIN:
            kind = static_cast<int>(loaded.mColor);
            break;
        case KIND_BOMB:
            kind = 8;
            break;
        case KIND_NINJA:
            kind = 9;
            break;
        case KIND_RAINBOW:
            kind = 10;
            break;
        case KIND_ROCKET:
            kind = 11;
            break;
        case KIND_ROCKET_BOMB:
            kind = 12;
            break;
        case KIND_TRIPLE_ROCKET:
            kind = 13;
            break;
        default:
            break;
        }
        // Kinds without a case leave kind at -1, and the cursor then stays as it was.
        if (kind >= 0 && kind < kCursorKinds && gCursorKind != kind)
            gCursorKind = kind;
    }

    for (Piece& piece : mPieces)
        piece.Update();

    if (mCooldown.IsRunning()) {
        const uint32_t period = mFramePeriod == 0 ? 1u : mFramePeriod;
        // The fire frame advances on ticks divisible by the period. If the image rows run out
        // before the timer does, the cooldown ends early.
        if (static_cast<uint32_t>(CurrentGameTick()) % period == 0 && ++mFireFrame >= GunFireRows()) {
            mCooldown.mRemaining = 0;
            mFireFrame = 0;
        }
        mCooldown.CountDown();
    }

    if (mDragMode == 2) {
        mX = gGameMouseX - mDragOffset;
        if (mPieceCount >= 2 && mPieces.size() >= mPieceCount) {
            const Piece& first = mPieces[1];
            const Piece& last = mPieces[mPieceCount - 1];
            if (first.mX > static_cast<float>(mX))
                mX = TruncX(first) - 5;
            else if (last.mX < static_cast<float>(mX))
                mX = TruncX(last) - 5;
        }
        // The release is handled after the clamp, so SelectNearestSlot starts from a position
        // within reach of the rack.
        if (mDropPending) {
            mDragMode = 0;
            mDropPending = false;
            SelectNearestSlot();
        }
        mGripX = mX + 1;
        PlaceLoadedPiece();
    } else if (mDragMode == 3) {
        if (mTargetSlot == 0 || mTargetSlot >= mPieces.size()) {
            mTargetSlot = 0;
            mDragMode = 0;
        } else {
            const float t = mPieces[mTargetSlot].mX;
            // A step of 8 px cannot jump over the window of 4 px either side of the slot. From 221
            // towards a slot at 284, eight steps reach 285, and SelectNearestSlot then settles the
            // body at 279.
            if (t > static_cast<float>(mX + 4)) {
                mX += 8;
                mGripX += 8;
            } else if (t < static_cast<float>(mX - 4)) {
                mX -= 8;
                mGripX -= 8;
            } else {
                mTargetSlot = 0;
                SelectNearestSlot();
                // Idle mode has to be set before AimAtMouse, which looks for a hover target only
                // in mode 0.
                mDragMode = 0;
                AimAtMouse();
            }
        }
        PlaceLoadedPiece();
    }
}

// A positive button tries a slide to the hovered slot, then a drag by the grip, then a shot; a
// negative one swaps.
void Gun::MouseDown(int32_t button)
{
    if (!mGame.IsPlaying())
        return;
    if (button > 0) {
        if (mDragMode != 0)
            return;
        if (mTargetSlot != 0 && gGameMouseY > mY + 50) {
            mDragMode = 3;
            mGame.PlaySound(SOUND_GUN_MOVE);
            return;
        }
        const bool onGrip = mGripX <= gGameMouseX && gGameMouseX <= mGripX + 40 && mGripY <= gGameMouseY
            && gGameMouseY <= mGripY + 40;
        // Without rack slots there is nothing to drag along.
        if (onGrip && mPieceCount >= 2) {
            mDragMode = 2;
            mDragOffset = gGameMouseX - mX;
            mTargetSlot = 0;
            return;
        }
        if (!mGame.mFrozen && mGame.mOverlayAlpha < 120 && mGame.mSlideX == 0)
            Fire();
        ++gStatShots;
    } else if (button < 0) {
        SwapLoaded();
    }
}

void Gun::MouseUp(int32_t)
{
    // Update finishes the drop, after it has clamped the position.
    if (mDragMode == 2)
        mDropPending = true;
}

void Gun::Fire()
{
    if (mCooldown.IsRunning() || mDragMode == 2 || mPieces.empty())
        return;
    std::vector<Piece>& shots = mGame.mShots;
    mCooldown.Start();
    mGame.PlaySound(SOUND_SHOT);

    Piece& loaded = mPieces[0];
    loaded.mState = PIECE_FLYING;
    if (loaded.mKind != KIND_PLAIN)
        loaded.mColor = 0;
    switch (loaded.mKind) {
    case KIND_PLAIN:
    case KIND_RAINBOW:
        loaded.StartResize(0.5f, 1.6f, 1.0f, 0);
        break;
    // The first rocket follows the aim and the other two get half the vertical speed added
    // sideways. Aimed straight up at (0, -8), c is -4 and the x speeds are 0, -4 and 4. The third
    // rocket is pushed after the switch.
    case KIND_TRIPLE_ROCKET: {
        const float c = loaded.mVelY * 0.5f;
        loaded.mDirection = 3;
        loaded.mKind = KIND_ROCKET;
        shots.push_back(loaded);
        loaded.mVelX += c;
        shots.push_back(loaded);
        loaded.mVelX -= 2.0f * c;
        break;
    }
    case KIND_NINJA:
        gNinjaSplitY = gGameMouseY;
        break;
    default:
        break;
    }
    if (loaded.mKind == KIND_DRUNK_BOMB) {
        mGame.PlaySound(SOUND_DBOMB);
        Piece shot = loaded;
        shot.mVelX *= 0.5f;
        shot.mVelY *= 0.5f;
        shots.push_back(shot);
    } else {
        shots.push_back(loaded);
    }

    // Refill from the selected slot; the loaded piece keeps its place.
    const uint32_t sel = mSelectedSlot < mPieces.size() ? mSelectedSlot : 0;
    // The rack piece takes the shot's angle and velocity, so the copy that moves up to index 0
    // carries them. That copy must be made before the slot is recoloured below, or the racked
    // colour would be lost.
    Piece& slot = mPieces[sel];
    slot.mAngle = loaded.mAngle;
    slot.mVelX = loaded.mVelX;
    slot.mVelY = loaded.mVelY;
    {
        Piece refill = slot;
        CopyMotion(refill, loaded);
        refill.mWidth = 0;
        refill.mHeight = 0;
        // A one-piece gun refills from the shot itself: back into the gun.
        refill.mState = PIECE_IN_GUN;
        refill.ResetSize(1.0f);
        refill.mArmed = true;
        loaded = refill;
    }
    // Without a rack slot sel is 0, and this redraws the loaded piece itself.
    Piece& fresh = mPieces[sel];
    fresh.mAngle = static_cast<float>(Rand() % 360);
    fresh.mColor = static_cast<uint32_t>(PickGunColor(true));
    fresh.mWidth = 0;
    fresh.mHeight = 0;
    fresh.ResetSize(1.0f);
    fresh.mKind = KIND_PLAIN;
    AimAtMouse();
}

// Exchanges the pieces but not their places: CopyMotion hands each the other's motion, and mArmed
// stays with index 0. Working from copies keeps one write from disturbing the other.
void Gun::SwapLoaded()
{
    if (mDragMode != 0 || mPieces.empty())
        return;
    mGame.PlaySound(SOUND_SWAP);
    if (mSelectedSlot >= 1 && mSelectedSlot < mPieces.size()) {
        const Piece oldLoaded = mPieces[0];
        const Piece oldSlot = mPieces[mSelectedSlot];
        Piece loaded = oldSlot;
        CopyMotion(loaded, oldLoaded);
        loaded.mVelX = oldLoaded.mVelX;
        loaded.mVelY = oldLoaded.mVelY;
        loaded.mAngle = mAngle;
        loaded.mArmed = true;
        Piece racked = oldLoaded;
        CopyMotion(racked, oldSlot);
        racked.mAngle = oldSlot.mAngle;
        racked.mArmed = false;
        mPieces[0] = loaded;
        mPieces[mSelectedSlot] = racked;
    }
    AimAtMouse();
}

} // namespace Kolvi
