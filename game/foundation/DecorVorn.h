#pragma once

#include "game/foundation/DataRecords.h"
#include "game/foundation/TickTimer.h"

#include <cstdint>

namespace Kolvi {

class Graphics;
class Image;

// What a decorative vorn is doing.
enum DecorVornState : int32_t {
    DVORN_NONE = 0, // not drawn
    DVORN_SETTLING = 1, // frames count down
    DVORN_GETTING_UP = 2, // frames count up
    DVORN_PERCHED = 3, // frame 0
    DVORN_RESTING = 4, // frame 2, long rest
    DVORN_HAPPY = 5, // 5 random frames
    DVORN_SAD = 6, // 5 random frames
    DVORN_YAWNING = 7,
    DVORN_SLEEPING = 8,
    DVORN_WALK_LEFT = 9,
    DVORN_WALK_RIGHT = 10, // frames backwards
    DVORN_CHEER_UP = 11,
    DVORN_CHEER_DOWN = 12,
    DVORN_CHEER_MIDDLE = 13,
    DVORN_TAKEOFF_LEFT = 14,
    DVORN_TAKEOFF_RIGHT = 15,
};

constexpr int kDecorVornKinds = 4;
constexpr int kDecorVornSize = 36; // the hit box is 36 x 36

// One small vorn perched on a screen's wire. Its images are the per-colour
// images of its kind in gGameImages; a missing image draws nothing and counts
// as one cel row.
struct DecorVorn {
    int32_t mKind = 0; // colour 0-3
    int32_t mState = DVORN_NONE;
    float mX = 0; // top-left
    float mY = 0;
    int32_t mFrame = 0; // cel row
    TickTimer mTimer;
    int32_t mCount = 0; // random frames shown in states 5 and 6
    bool mWalkLeftPending = false; // after getting up
    bool mWalkRightPending = false;
    bool mTriedLeft = false; // shoo guards: each side is tried once
    bool mTriedRight = false;
    uint8_t mLeave = 0; // 0 stays, 1 leaves to the left, 2 to the right
    LayoutRect mRow; // the rectangle of its row

    // Starts in state 3 or 4 (draws Rand).
    DecorVorn();

    void NextState();
    void RestartTimer();
    void Update(int tick);
    void Draw(Graphics* g, float dx) const;
    // 0 outside, 1 on the right half, 2 on the left half.
    int HitTest(int px, int py) const;
    void StartWalkLeft();
    void StartWalkRight();

    // The image of a state for a kind; null when missing or out of range.
    static Image* StateImage(int kind, int state);
    // Cel rows of that image, 1 when missing.
    static int CelRows(int kind, int state);
    int CelRows() const { return CelRows(mKind, mState); }
};

} // namespace Kolvi
