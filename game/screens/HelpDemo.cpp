/*
 * Runs and draws a scripted two-gun scene without any player input. Start sets the pieces and
 * timers, then Step moves everything on by one tick and DrawDemoGuns paints the result, shifted by
 * the screen's slide. Gun 1 goes through a cycle of sweeping, firing and waiting for its
 * animation, with mFiring deciding which part runs; its shot lives on as a separate piece in
 * mPieces. Aiming goes through the global gAimDir, so a loaded piece's position and velocity are
 * taken from it before the other gun aims.
 */
#include "game/screens/HelpDemo.h"

#include "framework/geometry/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/util/Random.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/MotionCopy.h"
#include "game/play/PlayGlobals.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Kolvi {

namespace {

constexpr int kDemoColours = 7;
constexpr int kPivotX = 21;
constexpr int kPivotY = 50;
constexpr float kMaxAim = 1.32f;
constexpr int kSweepStep = 4;
constexpr int kSweepFar = 400;
constexpr int kGunFramePeriod = 10;
constexpr float kWallX = 74;

VornColourImages* ColourImages(uint32_t colour)
{
    return colour < kPieceColours ? &gGameImages.mColours[colour] : nullptr;
}

} // namespace

int CelRowsOrOne(const Image* image)
{
    return image != nullptr ? std::max(image->GetCelRows(), 1) : 1;
}

void HelpDemo::Start(GameContext* app, int gun1X, int gun1Y, int gun2X, int gun2Y)
{
    mApp = app;
    mGunPos[0][0] = gun1X;
    mGunPos[0][1] = gun1Y;
    mGunPos[1][0] = gun2X;
    mGunPos[1][1] = gun2Y;
    mGunFrame = 0;
    // The shot, piece 4, is left out: DemoFire fills it with a copy of the loaded piece.
    for (int i = 0; i < 4; ++i) {
        Piece& piece = mPieces[i];
        piece.mColor = static_cast<uint32_t>(Rand() % kDemoColours);
        piece.mAngle = 0;
        piece.mState = PIECE_IN_GUN;
    }
    mGunAngle[0] = mGunAngle[1] = 0;
    mPieces[PIECE_GUN1_LOADED].mArmed = true;
    mPieces[PIECE_GUN2_LOADED].mArmed = true;
    mPieces[PIECE_GUN1_RACK].mX = static_cast<float>(gun1X + 5);
    mPieces[PIECE_GUN1_RACK].mY = static_cast<float>(gun1Y + 55);
    mPieces[PIECE_GUN2_RACK].mX = static_cast<float>(gun2X + 5);
    mPieces[PIECE_GUN2_RACK].mY = static_cast<float>(gun2Y + 55);

    mFiring = false;
    mSweepX = 200;
    mTargetX2 = 540;
    AimDemoGun(0, 200, 10);
    AimDemoGun(1, 540, 10);
    mSweepBack = true;
    mSwapTimer = { 100, 0 };
    mPieces[PIECE_SHOT].mState = PIECE_NONE;
    mFireTimer = { 130, 0 };
}

void HelpDemo::PlaySound(int id)
{
    if (mApp != nullptr)
        mApp->PlaySoundEffect(id);
}

void HelpDemo::AimDemoGun(int gun, int targetX, int targetY)
{
    // Needed in the tick that fires: Step aims again right after DemoFire, and the gun has to hold
    // its angle until the animation ends.
    if (gun == 0 && mFiring)
        return;
    const int px = mGunPos[gun][0] + kPivotX;
    const int py = mGunPos[gun][1] + kPivotY;
    // Targets level with or below the pivot are ignored, which also keeps dy above zero for the
    // division.
    if (targetY >= py)
        return;
    Piece& loaded = mPieces[gun == 0 ? PIECE_GUN1_LOADED : PIECE_GUN2_LOADED];
    const float dx = static_cast<float>(targetX - px);
    const float dy = static_cast<float>(py - targetY);
    // Zero points straight up and a target to the left gives a positive angle: dx -300 and dy 300
    // make atan(1), about 0.785.
    const float angle = std::atan(-dx / dy);
    // A target more than about 3.9 times as far sideways as it is high is refused, and the gun
    // keeps its last angle.
    const bool accepted = dx > 0 ? angle > -kMaxAim : angle < kMaxAim;
    if (accepted) {
        gAimDir[0] = dx;
        gAimDir[1] = -dy;
        ScaleVector(gAimDir, 1.0f);
        mGunAngle[gun] = angle;
        // With gAimDir scaled to length 1, the piece sits 45 pixels from the pivot along the aim;
        // 23 matches the pivot DrawDemoPiece uses. The velocity is stored now, ready for DemoFire
        // to copy into the shot.
        loaded.mX = static_cast<float>(px - 23) + 45.0f * gAimDir[0];
        loaded.mY = static_cast<float>(py - 23) + 45.0f * gAimDir[1];
        loaded.mVelX = 8.0f * gAimDir[0];
        loaded.mVelY = 8.0f * gAimDir[1];
    }
    loaded.mAngle = static_cast<float>(mGunAngle[gun]);
}

void HelpDemo::DemoFire()
{
    mFiring = true;
    mFireTimer.Start();
    Piece& loaded = mPieces[PIECE_GUN1_LOADED];
    Piece& rack = mPieces[PIECE_GUN1_RACK];
    loaded.mState = PIECE_FLYING;
    loaded.StartResize(0.5f, 1.6f, 1.0f, 0);
    // The copy has to be taken before loaded is overwritten with the rack piece below.
    mPieces[PIECE_SHOT] = loaded;

    // The rack piece moves up into the gun, where the shot left.
    Piece reloaded = rack;
    CopyMotion(reloaded, loaded);
    reloaded.mWidth = reloaded.mHeight = 0;
    reloaded.mAngle = static_cast<float>(mGunAngle[0]);
    reloaded.mArmed = true;
    reloaded.ResetSize(1.0f);
    loaded = reloaded;

    rack.mWidth = rack.mHeight = 0;
    rack.mColor = static_cast<uint32_t>(Rand() % kDemoColours);
    rack.ResetSize(1.0f);
}

void HelpDemo::ResizeStep(Piece& piece)
{
    piece.StepSize();
}

// The bounce takes two calls. The first saves the velocity, replaces it for one step with the
// distance past the wall and sets mBounced; the next restores the saved velocity with its sign
// turned and mirrors the angle. With x 80 and velocity -8, a is 72, so the next step moves by -2
// and the one after by 8.
bool HelpDemo::BounceLeft(Piece& piece)
{
    const float a = piece.mX + piece.mVelX;
    if (a - 4 < 70 && !piece.mBounced) {
        piece.mBounceVelX = piece.mVelX;
        piece.mVelX = a - kWallX;
        // Step also calls this for a shot that has left, so the sound is tied to the flying state.
        if (piece.mState == PIECE_FLYING) {
            const int variant = Rand() % 3;
            PlaySound(variant == 0 ? SOUND_STOLB_0 : variant == 1 ? SOUND_STOLB_1 : SOUND_STOLB_2);
        }
        piece.mBounced = true;
        return true;
    }
    if (piece.mBounced) {
        piece.mBounced = false;
        piece.mVelX = -piece.mBounceVelX;
        piece.mAngle = -piece.mAngle;
    }
    return false;
}

bool HelpDemo::IsOffScreen(Piece& piece)
{
    if (!(piece.mX > 800 || piece.mX < -86 || piece.mY > 600 || piece.mY < -86))
        return false;
    if (piece.mState == PIECE_FLYING)
        PlaySound(SOUND_OUT_SCREEN);
    return true;
}

void HelpDemo::Step(int tick)
{
    if (!mFiring) {
        if (!mSweepBack) {
            mSweepX += kSweepStep;
            if (mSweepX >= kSweepFar)
                mSweepBack = true;
        } else {
            // From 200 in steps of 4, zero is reached and the gun fires in the 50th tick. Each
            // later round sweeps 100 ticks out to 400 and 100 back.
            if (mSweepX > 0)
                mSweepX -= kSweepStep;
            if (mSweepX <= 0) {
                mSweepBack = false;
                DemoFire();
            }
        }
        AimDemoGun(0, mSweepX, 10);
    }
    AimDemoGun(1, mTargetX2, 10);

    if (!mSwapTimer.IsRunning()) {
        mSwapTimer.Start();
        std::swap(mPieces[PIECE_GUN2_LOADED].mColor, mPieces[PIECE_GUN2_RACK].mColor);
    }
    mSwapTimer.CountDown();

    Piece& shot = mPieces[PIECE_SHOT];
    if (shot.mState == PIECE_FLYING) {
        shot.mX += shot.mVelX;
        shot.mY += shot.mVelY;
    }

    // One cel row every 10 ticks. Passing the last row ends the firing phase, and the sweep goes
    // on from the next tick. The rows are counted on index 0's gun, whichever colour is loaded.
    if (mFireTimer.IsRunning() && tick % kGunFramePeriod == 0) {
        ++mGunFrame;
        if (mGunFrame >= CelRowsOrOne(gGameImages.mIndexes[0].mGun)) {
            mFireTimer.mRemaining = 0;
            mGunFrame = 0;
            mFiring = false;
        }
    }
    mFireTimer.CountDown();
    // A gun picture with more frames than the timer shows still ends the
    // shot, so the demo never stands still.
    if (mFiring && !mFireTimer.IsRunning()) {
        mGunFrame = 0;
        mFiring = false;
    }

    ResizeStep(mPieces[PIECE_GUN1_LOADED]);
    ResizeStep(mPieces[PIECE_GUN1_RACK]);
    ResizeStep(shot);
    BounceLeft(shot);
    if (IsOffScreen(shot))
        shot.mState = PIECE_NONE;
}

void HelpDemo::DrawDemoGuns(Graphics* g, int slideX)
{
    // The order is back to front, ending with the shot, which therefore passes over both guns.
    for (int gun = 0; gun < 2; ++gun) {
        const Piece& loaded = mPieces[gun == 0 ? PIECE_GUN1_LOADED : PIECE_GUN2_LOADED];
        Image* body = loaded.mColor < kPieceIndexes ? gGameImages.mIndexes[loaded.mColor].mGun : nullptr;
        if (body != nullptr) {
            g->DrawImageRotatedCel(body, mGunPos[gun][0] + slideX, mGunPos[gun][1], 0, gun == 0 ? mGunFrame : 0,
                mGunAngle[gun], kPivotX, kPivotY);
        }
    }
    DrawDemoPiece(mPieces[PIECE_GUN1_LOADED], g, slideX);
    DrawDemoPiece(mPieces[PIECE_GUN2_LOADED], g, slideX);
    for (int rack : { PIECE_GUN1_RACK, PIECE_GUN2_RACK }) {
        const Piece& r = mPieces[rack];
        if (gGameImages.mTileGun != nullptr)
            g->DrawImage(gGameImages.mTileGun, static_cast<int>(r.mX) - 6 + slideX, static_cast<int>(r.mY) - 4);
    }
    DrawDemoPiece(mPieces[PIECE_GUN1_RACK], g, slideX);
    DrawDemoPiece(mPieces[PIECE_GUN2_RACK], g, slideX);
    for (int rack : { PIECE_GUN1_RACK, PIECE_GUN2_RACK }) {
        const Piece& r = mPieces[rack];
        if (gGameImages.mBlick != nullptr)
            g->DrawImage(gGameImages.mBlick, static_cast<int>(r.mX) + 4 + slideX, static_cast<int>(r.mY));
    }
    for (int gun = 0; gun < 2; ++gun) {
        if (gGameImages.mMainGun != nullptr)
            g->DrawImage(gGameImages.mMainGun, mGunPos[gun][0] - 13 + slideX, mGunPos[gun][1] + 38);
    }
    DrawDemoPiece(mPieces[PIECE_SHOT], g, slideX);
}

void HelpDemo::DrawDemoPiece(const Piece& piece, Graphics* g, int slideX)
{
    const VornColourImages* images = ColourImages(piece.mColor);
    if (images == nullptr)
        return;
    Image* image = piece.mArmed ? images->mFlightLook : images->mBody;
    if (image == nullptr)
        return;
    const float x = piece.mX + static_cast<float>(slideX);
    const bool resizingInGun = piece.mResizeDir != 0 && piece.mState == PIECE_IN_GUN;
    if (resizingInGun || piece.mState == PIECE_FLYING) {
        Transform2D t;
        t.Scale(piece.mWidth / 36.0f, piece.mHeight / 36.0f);
        t.RotateRad(piece.mAngle);
        // The centre moves down as the piece shrinks, so its bottom edge stays at mY + 36: at
        // height 18 the centre is at mY + 27.
        if (!piece.mArmed)
            g->DrawImageTransformed(
                image, t, x + 18.0f, piece.mY - static_cast<float>(static_cast<int>(piece.mHeight) / 2) + 36.0f);
        else
            g->DrawImageTransformedCel(image, x + 23.0f, piece.mY + 23.0f, 0, piece.mFlyFrame, t);
        return;
    }
    if (piece.mState != PIECE_IN_GUN)
        return;
    if (!piece.mArmed) {
        // Centred sideways and standing on the same bottom line: width and height 20 give offsets
        // of 8 and 16.
        const float left = x + static_cast<float>((36 - static_cast<int>(piece.mWidth)) / 2);
        const float top = piece.mY + static_cast<float>(36 - static_cast<int>(piece.mHeight));
        g->DrawImageRotated(image, left, top, piece.mAngle);
    } else {
        g->DrawImageRotatedCel(image, x, piece.mY, 0, piece.mFlyFrame, piece.mAngle, 23, 23);
    }
}

} // namespace Kolvi
