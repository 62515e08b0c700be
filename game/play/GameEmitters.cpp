#include "game/play/GameEmitters.h"

#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/Particles.h"

namespace Kolvi {

namespace {

    Image* GoldDust() { return gGameImages.mGoldDust; }
    Image* SparkSleif() { return gGameImages.mSparkSleif; }
    Image* SplashSmall() { return gGameImages.mSplashSmall; }

} // namespace

// speed x, y; spreads; drag, gravity; their spreads; count, spread; fade;
// life; fade delay, spread; image; start ticks; frame period; state.
const GameEmitterPreset kFullBarFirst
    = { 1.0f, 0.3f, 0.6f, 0.6f, 0.04f, 0.02f, 0.02f, 0.02f, 70, 5, 1, 150, 30, 10, GoldDust, 0, 5, 3 };
const GameEmitterPreset kFullBarSecond
    = { 1.0f, 0.3f, 0.6f, 0.6f, 0.04f, 0.02f, 0.02f, 0.02f, 20, 5, 1, 150, 30, 10, SparkSleif, 0, 5, 3 };
const GameEmitterPreset kCoinFirst
    = { 0.8f, 0.8f, 0.8f, 0.8f, 0.03f, 0.04f, 0.02f, 0.02f, 70, 0, 1, 100, 70, 0, GoldDust, 6, 5, 1 };
const GameEmitterPreset kCoinSecond
    = { 0.8f, 0.8f, 0.6f, 0.6f, 0.01f, 0.04f, 0.02f, 0.02f, 5, 2, 0, 150, 150, 0, SparkSleif, 6, 5, 1 };
const GameEmitterPreset kGemTrail
    = { 1.0f, 0.3f, 0.6f, 0.6f, 0.04f, 0.02f, 0.02f, 0.02f, 2, 0, 1, 60, 10, 0, SparkSleif, 0, 5, 3 };
const GameEmitterPreset kGemCaught
    = { 2.3f, 1.0f, 1.0f, 0.5f, 0.04f, 0.04f, 0.03f, 0.03f, 3, 2, 1, 200, 150, 0, SplashSmall, 10, 7, 1 };

void EmitPreset(const GameEmitterPreset& preset, int32_t x, int32_t width, int32_t y, int32_t height,
    const Color& colour)
{
    ParticleEmitter* e = gParticleEffect.AddEmitter();
    e->mSpawnX = x;
    e->mSpawnWidth = width;
    e->mSpawnY = y;
    e->mSpawnHeight = height;
    e->mSpeedX = preset.mSpeedX;
    e->mSpeedY = preset.mSpeedY;
    e->mSpeedXSpread = preset.mSpeedXSpread;
    e->mSpeedYSpread = preset.mSpeedYSpread;
    e->mDrag = preset.mDrag;
    e->mGravity = preset.mGravity;
    e->mDragSpread = preset.mDragSpread;
    e->mGravitySpread = preset.mGravitySpread;
    e->mCount = preset.mCount;
    e->mCountSpread = preset.mCountSpread;
    e->mFade = preset.mFade;
    e->mLife = preset.mLife;
    e->mFadeDelay = preset.mFadeDelay;
    e->mFadeDelaySpread = preset.mFadeDelaySpread;
    Image* image = preset.mImage();
    e->mImage = image;
    // A missing image draws nothing and cycles no cels.
    e->mCelCount = image != nullptr ? CelRowCount(image) : 0;
    e->mAlpha = 255;
    e->mColor = colour;
    e->mStartTicks = preset.mStartTicks;
    e->mFramePeriod = preset.mFramePeriod;
    e->mRandomFrame = 1;
    e->Start(preset.mState);
}

Color GemSparkColor(int32_t kind)
{
    switch (kind) {
    case 1:
        return Color(255, 107, 225);
    case 2:
        return Color(255, 0, 0);
    case 3:
        return Color(0, 255, 0);
    default:
        return Color(255, 255, 255);
    }
}

} // namespace Kolvi
