#pragma once

#include "framework/geometry/Color.h"

#include <cstdint>
#include <list>

namespace Kolvi {

class Graphics;
struct TrackData;

enum PieceKind : int32_t {
    KIND_PLAIN = 0,
    KIND_BONUS_PAUSE = 1,
    KIND_BONUS_SLOW = 2,
    KIND_BONUS_BACK = 3,
    KIND_BONUS_GUIDE = 4,
    KIND_BONUS_UP = 5,
    KIND_BONUS_RAINBOW = 6,
    KIND_BONUS_BOMB = 7,
    KIND_BONUS_ROCKET = 8,
    KIND_BONUS_FENIX = 9,
    KIND_BONUS_COLOR_BOMB = 10,
    KIND_UNUSED_11 = 11, // no meaning and no image
    KIND_BONUS_ROCKET_BOMB = 12,
    KIND_BONUS_NINJA = 13,
    KIND_BONUS_TRIPLE_ROCKET = 14,
    KIND_BONUS_RECOLOR_FENIX = 15,
    KIND_GRID_COIN = 16,
    KIND_FENIX = 17,
    KIND_RECOLOR_FENIX = 18,
    KIND_AIM_GHOST = 19,
    KIND_BOMB = 20,
    KIND_ROCKET = 21,
    KIND_RAINBOW = 22,
    KIND_TRIPLE_ROCKET = 23,
    KIND_NINJA = 24,
    KIND_DRUNK_BOMB = 25,
    KIND_ROCKET_BOMB = 26,
    KIND_COLOR_BOMB = 27,
};
constexpr int kPieceKindCount = 28;

enum PieceState : int32_t {
    PIECE_NONE = 0,
    PIECE_IN_GUN = 1,
    PIECE_PLACED = 2,
    PIECE_INSERTING = 3,
    PIECE_FLYING = 4,
    PIECE_FALLING = 5,
    PIECE_GONE = 6,
};

constexpr uint32_t FINAL_COLOR = 8;

// The image-table keys of the pieces: per-colour formats take "vorn" and the
// colour; kind images by PieceKind (null where a kind has none).
extern const char* const kPieceKindImageKeys[kPieceKindCount];
extern const char* const kSpecialGunLookKeys[8]; // kinds 20-27

// One row of the bonus ring's pulse table (colours 0-7).
struct PulseRow {
    int32_t mHue;
    int32_t mSaturation;
    int32_t mLow;
    int32_t mHigh;
};
extern const PulseRow kBonusPulseTable[8];

struct Piece;
using PieceList = std::list<Piece>;
using PiecePos = std::list<Piece>::iterator;

// Every ball-shaped thing the game moves: chain and grid pieces, gun pieces,
// shots, runners and the aim ghost. A plain value record; it owns nothing.
struct Piece {
    float mX = -100;
    float mY = -100;
    float mTrackPos = 0;
    float mSpeed = 0;
    uint32_t mColor = 0; // 0-7, FINAL_COLOR; a rocket shot's collected count
    const TrackData* mTrackData = nullptr;
    int32_t mTrack = 0;
    PiecePos mFront {}; // valid only while mHasFront
    PiecePos mBack {}; // valid only while mHasBack
    float mWidth = 36;
    float mHeight = 36;
    float mAngle = 0;
    float mVelX = 0;
    float mVelY = 0;
    float mBounceVelX = 0;
    int32_t mAlpha = 0;
    int32_t mFrame = 0;
    int32_t mMood = 0;
    int32_t mFlyFrame = 0;
    int32_t mMoodFrame = 0;
    int32_t mIdleTicks = 0;
    int32_t mBackTicks = 0;
    float mShiftTotal = 0;
    float mShiftLeft = 0;
    float mTargetWidth = 36;
    float mTargetHeight = 36;
    float mResizeStep = 0;
    uint32_t mBonusLife = 0;
    uint32_t mKindFrameDelay = 10;
    int32_t mKindFrame = 0;
    int32_t mStretch = -1;
    int32_t mKind = KIND_PLAIN;
    int32_t mState = PIECE_NONE;
    int8_t mDirection = 1;
    bool mResetting = false;
    int8_t mShiftDir = 0;
    uint8_t mResizeDir = 0;
    bool mHasFront = false;
    bool mHasBack = false;
    bool mPushed = false;
    bool mMatchedBack = false;
    bool mArmed = false;
    bool mBounced = false;
    bool mPulseDown = false;
    uint8_t mPulse = 100;
    Color mTint;
    // A rocket's or fenix runner's copy of what it took, in the game's
    // carried list; absent after a continued game.
    bool mCarrying = false;
    PiecePos mCarried {};

    void Update();
    void StartResize(float factorX, float factorY, float step, int8_t shift);
    void ResetSize(float step);
    bool ResizeDone() const { return mWidth == mTargetWidth && mHeight == mTargetHeight; }
    // One step of a size change towards the target size.
    void StepSize();
    bool BounceLeft();
    bool BounceRight();
    bool IsOffScreen();

    // Contact with the neighbour ahead or behind along the track: -1 none,
    // 2 overlap, 1 touching, 0 gap. The match forms use the wider reach of
    // the same-colour count.
    int32_t FrontSpacing() const;
    int32_t BackSpacing() const;
    int32_t FrontMatchSpacing() const;
    int32_t BackMatchSpacing() const;

    // The bonus ring colour and its pulse, one tick; colours outside 0-7 have
    // no row and leave both alone.
    void StepPulse();

    // Draws the piece with its transforms (the acceleration option, and
    // always for the gun and shots), or without rotation (the cheaper path,
    // and the arcade grid; shots and gun pieces draw nothing). Both change
    // nothing.
    void Draw(Graphics& g) const;
    void DrawSimple(Graphics& g) const;

private:
    void DrawRunner(Graphics& g, bool simple) const;
    void DrawFlightOrGun(Graphics& g) const;
    void DrawOnTrack(Graphics& g, bool simple) const;
    void DrawInGrid(Graphics& g) const;
    void DrawOverlays(Graphics& g, bool simple) const;
    void StepFlightAndFall();
    void StepShift();
    void StepTrackFace(int32_t tick);
    void StepGridFace(int32_t tick);
    void StepKindFrame(int32_t tick);
    bool StartBounce(float overshoot);
};

} // namespace Kolvi
