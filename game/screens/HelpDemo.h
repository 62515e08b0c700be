#pragma once

#include "game/foundation/TickTimer.h"
#include "game/play/Vorn.h"

namespace Kolvi {

class GameContext;
class Graphics;
class Image;

// Cel rows of an image for a frame counter to wrap at; a missing image
// counts as one (its frame stays 0 and nothing is drawn).
int CelRowsOrOne(const Image* image);

// The help screen's small self-running demonstration: gun 1 sweeps its aim
// to the left, fires and reloads; the shot bounces off the left wall and
// flies off; gun 2 aims still and its two pieces trade colours.
class HelpDemo {
public:
    enum { PIECE_GUN1_LOADED = 0, PIECE_GUN1_RACK = 1, PIECE_GUN2_LOADED = 2, PIECE_GUN2_RACK = 3, PIECE_SHOT = 4 };

    int mGunPos[2][2] = {}; // x and y of each gun
    double mGunAngle[2] = {}; // radians
    int mGunFrame = 0; // gun 1's fire-animation cel row
    Piece mPieces[5];
    bool mFiring = false;
    int mSweepX = 200; // gun 1's aim target x
    int mTargetX2 = 540; // gun 2's
    bool mSweepBack = true;
    TickTimer mSwapTimer { 100, 0 };
    TickTimer mFireTimer { 130, 0 };
    GameContext* mApp = nullptr; // plays the sounds; may be null

    // The guns at their layout places; draws the four piece colours.
    void Start(GameContext* app, int gun1X, int gun1Y, int gun2X, int gun2Y);
    // One tick of aiming, firing, swapping and the shot's flight (tick: the
    // screen's update count).
    void Step(int tick);

    void AimDemoGun(int gun, int targetX, int targetY);
    void DemoFire();
    void ResizeStep(Piece& piece);
    bool BounceLeft(Piece& piece);
    bool IsOffScreen(Piece& piece);
    void DrawDemoGuns(Graphics* g, int slideX);
    void DrawDemoPiece(const Piece& piece, Graphics* g, int slideX);

private:
    void PlaySound(int id);
};

} // namespace Kolvi
