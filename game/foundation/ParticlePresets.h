#pragma once

#include "framework/geometry/Color.h"

#include <cstdint>

namespace Kolvi {

class Image;

// The eight piece colours, opaque: white, red, yellow, green, light blue,
// blue, pink, near-black.
extern const Color gPieceColors[8];

// The numbers of a particle burst; its spawn box, colour and image are the
// caller's. Fields the game sets on no burst keep the emitter's defaults.
struct EmitterPreset {
    float mSpeedX = 0;
    float mSpeedY = 0;
    float mSpeedXSpread = 0;
    float mSpeedYSpread = 0;
    float mDrag = 0;
    float mGravity = 0;
    float mDragSpread = 0;
    float mGravitySpread = 0;
    int32_t mCount = 0;
    int32_t mCountSpread = 0;
    int32_t mFade = 0;
    int32_t mLife = 0;
    int32_t mFadeDelay = 0;
    int32_t mFadeDelaySpread = 0;
    int32_t mStartTicks = 0;
    int32_t mFramePeriod = 0;
    int32_t mState = 1; // started with
};

// Adds an emitter to gParticleEffect with the preset, the spawn box (x,
// width, y, height), the colour at full alpha and the image (null draws
// nothing), every particle on a random cel, and starts it.
void EmitPreset(const EmitterPreset& preset, int32_t x, int32_t width, int32_t y, int32_t height,
    const Color& colour, Image* image);

// Petals in the piece colour at (x, y) (a 32 x 32 spawn box there): 1 to 3
// small ones, or exactly 2 big ones. Each adds one started emitter to
// gParticleEffect; a colour outside 0-7 is white.
void BurstAtPiece(float x, float y, int colour);
void BigBurstAtPiece(float x, float y, int colour);
// A collected coin: 20 specks of gold dust and 3 sparks at (x, y).
void CoinPuffAt(int x, int y);

} // namespace Kolvi
