/*
 * Advances one ball by a tick: its size, its shift along the track, falling, face frames, the
 * bonus ring's colour and the kind picture, with wall bounces and the off-screen test as separate
 * calls. Update runs the steps in a fixed order, and for a placed piece the game mode decides
 * between track and grid faces. The steps work together through the piece's fields: StartResize
 * sets mResizeStep, which both StepSize and StepShift spend, and mFrame, mFlyFrame and mIdleTicks
 * change their meaning with state and mood. Frame timing comes from the shared game tick, not from
 * a clock in each piece.
 */
#include "game/play/Vorn.h"

#include "framework/geometry/Color.h"
#include "framework/util/Random.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"

#include <cmath>

namespace Kolvi {

// The position in the table is the PieceKind value, so entries must keep the order of the enum,
// with the null at 11 holding the place of the unused kind.
const char* const kPieceKindImageKeys[kPieceKindCount] = {
    nullptr,
    "vorn_pause_tr",
    "vorn_slow_tr",
    "vorn_back_tr",
    "vorn_help_tr",
    "vorn_up_tr",
    "rainbow_tr",
    "vorn_bomb_tr",
    "rock_tr",
    "vorn_fenix_tr",
    "vorn_cbomb_tr",
    nullptr,
    "vorn_rockb_tr",
    "vorn_ninja_tr",
    "vorn_tr_rock_tr",
    "vorn_cfenix_tr",
    "monetka",
    "vorn_fenix",
    "vorn_cfenix",
    "vorn_help",
    "vorn_bomb",
    "vorn_rock",
    "vorn_rainbow",
    "vorn_tr_rock",
    "vorn_ninja",
    "vorn_alco",
    "vorn_rockb",
    "vorn_c_bomb",
};

// Indexed by kind minus 20: KIND_TRIPLE_ROCKET, 23, is entry 3.
const char* const kSpecialGunLookKeys[8] = {
    "vorn_bomb_g",
    "vorn_rocket_g",
    "vorn_rainbow_g",
    "vorn_tr_rocket_g",
    "vorn_ninja_g",
    "vorn_alko_g",
    "vorn_rbomb_g",
    "vorn_cbomb_g",
};

// The low and high values bound the lightness that StepPulse swings through. A saturation of 0, as
// in the last row, gives a grey pulse.
const PulseRow kBonusPulseTable[8] = {
    { 134, 240, 220, 240 },
    { 0, 240, 80, 170 },
    { 35, 240, 90, 170 },
    { 80, 240, 60, 170 },
    { 132, 240, 100, 180 },
    { 158, 240, 70, 170 },
    { 213, 240, 90, 170 },
    { 0, 0, 50, 170 },
};

namespace {

    bool IsChainMode() { return gGameMode != MODE_ARCADE; }

    // The images of piece index 0-8; null for any other colour value.
    const VornIndexImages* IndexImages(uint32_t colour)
    {
        return colour < static_cast<uint32_t>(kPieceIndexes) ? &gGameImages.mIndexes[colour] : nullptr;
    }

    int TurningRows(uint32_t colour)
    {
        const VornIndexImages* images = IndexImages(colour);
        return CelRowCount(images != nullptr ? images->mTurning : nullptr);
    }
    int FallingAsleepRows(uint32_t colour)
    {
        const VornIndexImages* images = IndexImages(colour);
        return CelRowCount(images != nullptr ? images->mFallingAsleep : nullptr);
    }
    int SleepingRows(uint32_t colour)
    {
        const VornIndexImages* images = IndexImages(colour);
        return CelRowCount(images != nullptr ? images->mSleeping : nullptr);
    }

    // Tests the shared tick, so pieces with the same interval step together, and the first step
    // after a change of mood may come sooner than n ticks.
    bool Every(int32_t tick, int32_t n) { return tick % n == 0; }

    // Truncation towards zero; a value no int holds (a bad saved game) gives 0.
    int32_t Trunc(float value)
    {
        // Converting an out-of-range float to int is undefined in C++. The comparisons are also
        // false for NaN, which therefore gives 0 as well.
        return value > -2147483648.0f && value < 2147483648.0f ? static_cast<int32_t>(value) : 0;
    }

    // Returns 1 when both sides grow, 2 when only the width grows, 3 when only the height grows
    // and 4 when both shrink. If either side already equals its target, the old direction is kept.
    uint8_t ResizeDirection(float width, float height, float targetWidth, float targetHeight, uint8_t keep)
    {
        if (width < targetWidth && height < targetHeight)
            return 1;
        if (width < targetWidth && height > targetHeight)
            return 2;
        if (width > targetWidth && height < targetHeight)
            return 3;
        if (width > targetWidth && height > targetHeight)
            return 4;
        return keep;
    }

} // namespace

void Piece::StartResize(float factorX, float factorY, float step, int8_t shift)
{
    // The factors apply to the present size, not to the normal 36, so repeated calls compound: 0.5
    // twice takes 36 to a target of 18 and then, if that was reached, 9.
    mTargetWidth = factorX * mWidth;
    mTargetHeight = factorY * mHeight;
    mResizeStep = gGameMode == MODE_ARCADE ? step : 1.0f;
    mShiftLeft = 0;
    mShiftDir = shift;
    // A resize that interrupts a reset jumps straight to its target instead of growing there.
    if (mResizeDir != 0 && mResetting) {
        mResetting = false;
        mWidth = mTargetWidth;
        mHeight = mTargetHeight;
    }
    if (shift != 0) {
        const int a = TrackData::PixelsToPoints(static_cast<int>(mWidth));
        const int b = TrackData::PixelsToPoints(static_cast<int>(mTargetWidth));
        // A piece that shrinks gets the difference in track points as its shift. Otherwise the
        // length comes out negative, and StepShift drops it on its next run without moving the
        // piece.
        const int length = a - b >= 1 ? a - b : -(a + b);
        mShiftLeft = mShiftTotal = static_cast<float>(length);
    }
    mResizeDir = ResizeDirection(mWidth, mHeight, mTargetWidth, mTargetHeight, mResizeDir);
}

// Sends the piece back to the normal 36 by 36. mResetting tells StepSize to clear the direction on
// arrival, which a resize from StartResize does not do.
void Piece::ResetSize(float step)
{
    mTargetWidth = 36;
    mTargetHeight = 36;
    mResizeStep = gGameMode == MODE_ARCADE ? step : 1.0f;
    mResetting = true;
    mResizeDir = ResizeDirection(mWidth, mHeight, 36, 36, mResizeDir);
}

void Piece::Update()
{
    if (mState == PIECE_NONE || mState == PIECE_GONE)
        return;
    const int32_t tick = CurrentGameTick();
    // Only the frame of a shot advances here, up to 2; its velocity is not applied to its position
    // in Update.
    if (mState == PIECE_FLYING) {
        if (mFlyFrame <= 1 && Every(tick, 10))
            ++mFlyFrame;
    } else if (mState == PIECE_FALLING) {
        // The test precedes the move, so a piece marked gone still moves this once, and later
        // updates return at the top. Speed grows before it is used: from rest, three ticks drop
        // the piece by 0.2 + 0.4 + 0.6 = 1.2 pixels.
        if (mY > 600.0f)
            mState = PIECE_GONE;
        mVelY += 0.2f;
        mY += mVelY;
        mX += mVelX;
    }
    StepSize();
    StepShift();
    if (IsChainMode()) {
        // Bonus life runs down in chain mode only. The tick that takes it from 1 to 0 keeps the
        // kind; the next one makes a placed piece plain, while a piece in any other state keeps
        // its kind.
        if (mBonusLife != 0 && mKind != KIND_PLAIN)
            --mBonusLife;
        else if (mState == PIECE_PLACED)
            mKind = KIND_PLAIN;
        if (mState == PIECE_PLACED)
            StepTrackFace(tick);
    } else if (mState == PIECE_PLACED) {
        StepGridFace(tick);
    }
    // Tested after the expiry above, so a piece that has just turned plain no longer pulses.
    if (mKind != KIND_PLAIN)
        StepPulse();
    StepKindFrame(tick);
}

void Piece::StepSize()
{
    if (mResizeDir == 0)
        return;
    const bool widthGrows = mResizeDir == 1 || mResizeDir == 2;
    const bool heightGrows = mResizeDir == 1 || mResizeDir == 3;
    if (widthGrows) {
        if (mWidth < mTargetWidth) {
            mWidth += mResizeStep;
            // A growing piece in the gun turns while it is not yet armed.
            if (mResizeDir == 1 && mState == PIECE_IN_GUN && !mArmed)
                mAngle += 0.1f;
        }
    } else if (mWidth > mTargetWidth) {
        mWidth -= mResizeStep;
    }
    if (heightGrows) {
        if (mHeight < mTargetHeight)
            mHeight += mResizeStep;
    } else if (mHeight > mTargetHeight) {
        mHeight -= mResizeStep;
    }
    // Each side stops by itself once it reaches or passes its target, and the exact size is set
    // when both have. Growing from 36 to 40 by 3 goes 39, 42, then snaps to 40.
    const bool widthDone = widthGrows ? mWidth >= mTargetWidth : mWidth <= mTargetWidth;
    const bool heightDone = heightGrows ? mHeight >= mTargetHeight : mHeight <= mTargetHeight;
    if (widthDone && heightDone) {
        mWidth = mTargetWidth;
        mHeight = mTargetHeight;
        // After an ordinary resize mResizeDir stays set at the target size, and MatchSpacing goes
        // on reporting overlap for such a neighbour. Only a finished reset clears it.
        if (mResetting) {
            mResetting = false;
            mResizeDir = 0;
        }
    }
}

// Spreads the shift over ticks, backwards for a positive mShiftDir and forwards for a negative
// one. It may overshoot: 5 points at step 2 leave 3, 1, then -1, so the piece moves 6, and the
// next tick clears the rest.
void Piece::StepShift()
{
    if (mShiftDir > 0 && mShiftLeft > 0) {
        mTrackPos -= mResizeStep;
        mShiftLeft -= mResizeStep;
    } else if (mShiftDir < 0 && mShiftLeft > 0) {
        mTrackPos += mResizeStep;
        mShiftLeft -= mResizeStep;
    } else if (mShiftLeft != 0) {
        mShiftLeft = 0;
        mShiftDir = 0;
    }
}

// Sets the rolling frame from the position, not from time, so a ball rolls only as far as it
// travels: at 8 frames a point, 40 frames take 5 points. Moods 4 to 6 leave that frame as it was.
void Piece::StepTrackFace(int32_t tick)
{
    // The marked stretch the piece lies in.
    const std::vector<std::pair<int32_t, int32_t>>* stretches = nullptr;
    if (mTrack >= 0 && static_cast<size_t>(mTrack) < gMarkedStretches.size())
        stretches = &gMarkedStretches[static_cast<size_t>(mTrack)];
    if (mStretch == -1) {
        if (stretches != nullptr) {
            for (size_t i = 0; i < stretches->size(); ++i) {
                const auto& s = (*stretches)[i];
                if (static_cast<float>(s.first) < mTrackPos && mTrackPos < static_cast<float>(s.second)) {
                    mStretch = static_cast<int32_t>(i);
                    break;
                }
            }
        }
    } else if (stretches != nullptr && mStretch >= 0 && static_cast<size_t>(mStretch) < stretches->size()) {
        // Leaving a stretch only resets the index; the search for another starts on the next tick.
        // The borders count as inside here but not in the search.
        const auto& s = (*stretches)[static_cast<size_t>(mStretch)];
        if (mTrackPos < static_cast<float>(s.first) || mTrackPos > static_cast<float>(s.second))
            mStretch = -1;
    }

    // Rolling frame.
    if (mColor == FINAL_COLOR && mSpeed > 0.2f && (mMood == 0 || mMood == 1))
        mFrame = Trunc(mTrackPos * 4.0f) % 20;
    else if (mMood == 0 || mMood == 1)
        mFrame = Trunc(mTrackPos * 8.0f) % 40;
    else if (mMood == 2 || mMood == 3)
        mFrame = Trunc(mTrackPos * 4.0f) % 40;

    if (mSpeed < 0) {
        if (mBackTicks < 5)
            ++mBackTicks;
    } else if (mSpeed > 0) {
        mBackTicks = 0;
    }
    // Facing backwards needs a fourth tick of reverse motion at more than 0.4, so a short recoil
    // does not turn the face. Facing forwards returns at once when the speed is -0.4 or above.
    if (mSpeed < -0.4f && mDirection == 1 && mBackTicks > 3)
        mDirection = -1;
    else if (mSpeed >= -0.4f)
        mDirection = 1;

    if (mTrack < 0 || static_cast<size_t>(mTrack) >= gTrackPointAngles.size())
        return;
    const std::vector<TrackPointAngle>& angles = gTrackPointAngles[static_cast<size_t>(mTrack)];
    // Written with a negation so that a NaN position also returns. The frame and direction are
    // already updated by then; only the mood stands still.
    if (!(mTrackPos >= 0.0f) || mTrackPos >= static_cast<float>(angles.size()))
        return;
    // The sign is dropped, so a slope and its mirror count alike: 1.0 is steep, 0.3 and 3.0 are
    // not.
    const float angle = std::fabs(angles[static_cast<size_t>(mTrackPos)].mAngle);
    const bool steep = angle > 0.485f && angle < 2.755f;
    const bool still = mSpeed == 0;

    // There are two loops from mood 0: a steep track leads through 1, 2 and 3 and back, and 21
    // still ticks in a row lead through 4, 5 and 6 and back. mFlyFrame counts up in 1 and down in
    // 3.
    switch (mMood) {
    case 0:
        mIdleTicks = still ? mIdleTicks + 1 : 0;
        if (steep) {
            mMood = 1;
            mMoodFrame = 0;
            mIdleTicks = 0;
        } else if (mIdleTicks >= 21) {
            mMood = 4;
            mIdleTicks = 0;
            mMoodFrame = 0;
        }
        break;
    case 1:
        if (Every(tick, 5)) {
            ++mFlyFrame;
            if (mFlyFrame >= TurningRows(mColor) - 1)
                mMood = 2;
        }
        break;
    case 2:
        if (!steep)
            mMood = 3;
        break;
    case 3:
        if (Every(tick, 7)) {
            const int32_t before = mFlyFrame--;
            if (before == 1)
                mMood = 0;
        }
        break;
    case 4:
        if (Every(tick, 5)) {
            ++mMoodFrame;
            if (mMoodFrame >= FallingAsleepRows(mColor) - 1) {
                mMood = 5;
                // A random first frame keeps pieces that fell asleep together from all sleeping in
                // step.
                mMoodFrame = Rand() % SleepingRows(mColor);
            }
        }
        break;
    case 5:
        // The counter is reversed in this mood: it counts moving ticks, and the third in a row
        // wakes the piece.
        mIdleTicks = still ? 0 : mIdleTicks + 1;
        if (mIdleTicks > 2 || steep) {
            mMood = 6;
            mMoodFrame = 4;
            mIdleTicks = 0;
        } else if (Every(tick, mColor == FINAL_COLOR ? 2 : 10)) {
            if (++mMoodFrame >= SleepingRows(mColor))
                mMoodFrame = 0;
        }
        break;
    case 6:
        // Waking plays backwards from frame 4, and the fourth step reaches 0 and mood 0.
        if (Every(tick, 7)) {
            const int32_t before = mMoodFrame--;
            if (before == 1) {
                mMoodFrame = 0;
                mMood = 0;
            }
        }
        break;
    default:
        break;
    }
}

// In the grid, mFrame is the height that mFlyFrame climbs to, not a rolling frame. With mFrame 3
// the face goes 1, 2, 3, then 2, 1, 0, one step every 4 ticks, once mIdleTicks has run out. Mood 2
// plays the sleeping rows three times and returns to mood 0.
void Piece::StepGridFace(int32_t tick)
{
    if (mMood == 1) {
        if (mIdleTicks != 0) {
            --mIdleTicks;
        } else if (Every(tick, 4)) {
            if (mFrame != 0) {
                if (++mFlyFrame >= mFrame)
                    mFrame = 0;
            } else {
                const int32_t before = mFlyFrame--;
                if (before == 1)
                    mMood = 0;
            }
        }
    } else if (mMood == 2 && Every(tick, 7)) {
        if (++mMoodFrame >= SleepingRows(mColor)) {
            mMoodFrame = 0;
            if (++mIdleTicks >= 3) {
                mMoodFrame = 0;
                mIdleTicks = 0;
                mMood = 0;
            }
        }
    }
}

void Piece::StepPulse()
{
    // Final pieces and rockets counting their catch have no row.
    if (mColor >= 8)
        return;
    const PulseRow& row = kBonusPulseTable[mColor];
    const uint32_t rgb = HSLToRGB(row.mHue, row.mSaturation, mPulse);
    mTint.mRed = static_cast<int>((rgb >> 16) & 0xFF);
    mTint.mGreen = static_cast<int>((rgb >> 8) & 0xFF);
    mTint.mBlue = static_cast<int>(rgb & 0xFF);
    // A new piece starts at 100, so colour 0, with the range 220 to 240, first climbs to 240 and
    // then swings within its range. The tick that turns the pulse round leaves the value
    // unchanged.
    if (!mPulseDown) {
        if (mPulse < row.mHigh)
            ++mPulse;
        else
            mPulseDown = true;
    } else {
        if (mPulse > row.mLow)
            --mPulse;
        else
            mPulseDown = false;
    }
}

void Piece::StepKindFrame(int32_t tick)
{
    if (mKind <= KIND_PLAIN || mKind >= kKindImageCount)
        return;
    const Image* image = gGameImages.mKinds[mKind];
    if (image == nullptr)
        return;
    // A delay of 0 (a bad saved game) steps every tick instead of dividing by 0.
    const int32_t delay = mKindFrameDelay == 0 ? 1 : static_cast<int32_t>(mKindFrameDelay);
    // The interval is tested first, so the frame advances only on its own ticks and wraps after
    // the last row.
    if (Every(tick, delay) && ++mKindFrame >= CelRowCount(image))
        mKindFrame = 0;
}

// A bounce takes two calls. This one stores the real speed and puts the overshoot in its place for
// one move; the next call to BounceLeft or BounceRight restores the speed reversed and mirrors the
// angle. As both share mBounced, calling the second straight after the first returned true ends
// the bounce before that move.
bool Piece::StartBounce(float overshoot)
{
    mBounceVelX = mVelX;
    mVelX = overshoot;
    if (mKind != KIND_AIM_GHOST) {
        // The aim ghost makes no burst or sound, and colours without an index of their own pass
        // -1.
        BurstAtPiece(mX, mY, mColor < 8 ? static_cast<int>(mColor) : -1);
        if (mState == PIECE_FLYING) {
            const int variant = Rand() % 3;
            const int32_t sound = variant == 0 ? SOUND_STOLB_0 : variant == 1 ? SOUND_STOLB_1 : SOUND_STOLB_2;
            if (gCurrentGame != nullptr)
                gCurrentGame->PlaySound(sound);
        }
    }
    mBounced = true;
    return true;
}

bool Piece::BounceLeft()
{
    if (mBounced) {
        mVelX = -mBounceVelX;
        mAngle = -mAngle;
        mBounced = false;
        return false;
    }
    const float wall = static_cast<float>(gPlayLeft - 8);
    if (mX + mVelX >= wall)
        return false;
    return StartBounce((mX + mVelX) - wall);
}

bool Piece::BounceRight()
{
    if (mBounced) {
        mVelX = -mBounceVelX;
        mAngle = -mAngle;
        mBounced = false;
        return false;
    }
    const float wall = static_cast<float>(gPlayRight + 35);
    if (!(mX + mVelX + 20.0f > wall))
        return false;
    return StartBounce(wall - (mX + mVelX + 20.0f));
}

// This is more than a test: each call on a flying piece outside the limits adds a lost shot and
// plays the sound, so the caller should ask once and then drop the shot. A piece still at its
// default position of -100 counts as outside.
bool Piece::IsOffScreen()
{
    if (!(mX > 800.0f || mX < -86.0f || mY > 600.0f || mY < -86.0f))
        return false;
    if (mState == PIECE_FLYING) {
        ++gStatLostShots;
        if (gCurrentGame != nullptr)
            gCurrentGame->PlaySound(SOUND_OUT_SCREEN);
    }
    return true;
}

} // namespace Kolvi
