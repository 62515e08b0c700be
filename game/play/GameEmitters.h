#pragma once

#include "framework/geometry/Color.h"

#include <cstdint>

namespace Kolvi {

class Image;

// The particle bursts of the level: the full bar, a collected coin, a falling
// gem's trail and a caught gem. Fields not named keep the emitter's defaults.
struct GameEmitterPreset {
    float mSpeedX;
    float mSpeedY;
    float mSpeedXSpread;
    float mSpeedYSpread;
    float mDrag;
    float mGravity;
    float mDragSpread;
    float mGravitySpread;
    int32_t mCount;
    int32_t mCountSpread;
    int32_t mFade;
    int32_t mLife;
    int32_t mFadeDelay;
    int32_t mFadeDelaySpread;
    Image* (*mImage)();
    int32_t mStartTicks;
    int32_t mFramePeriod;
    int32_t mState; // started with
};

extern const GameEmitterPreset kFullBarFirst;
extern const GameEmitterPreset kFullBarSecond;
extern const GameEmitterPreset kCoinFirst;
extern const GameEmitterPreset kCoinSecond;
extern const GameEmitterPreset kGemTrail;
extern const GameEmitterPreset kGemCaught;

// Adds the emitter to gParticleEffect with the spawn box (x, width, y,
// height) and the colour, and starts it.
void EmitPreset(const GameEmitterPreset& preset, int32_t x, int32_t width, int32_t y, int32_t height,
    const Color& colour);
// The tint of a gem's sparks by its kind; white for kind 0 and any other.
Color GemSparkColor(int32_t kind);

} // namespace Kolvi
