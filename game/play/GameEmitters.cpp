/*
 * Pairs the number set of a particle burst with the image it draws, and starts a burst from such a
 * pair. The image is held as a function, so gGameImages is read when EmitPreset runs and not when
 * these constants are built. GemSparkColor supplies a tint that can be passed as the colour.
 */
#include "game/play/GameEmitters.h"

#include "game/foundation/GameImages.h"

namespace Kolvi {

namespace {

    Image* GoldDust() { return gGameImages.mGoldDust; }
    Image* SparkSleif() { return gGameImages.mSparkSleif; }
    Image* SplashSmall() { return gGameImages.mSplashSmall; }

} // namespace

// speed x, y; spreads; drag, gravity; their spreads; count, spread; fade;
// life; fade delay, spread; start ticks; frame period; state; and the image.
const GameEmitterPreset kFullBarFirst
    = { { 1.0f, 0.3f, 0.6f, 0.6f, 0.04f, 0.02f, 0.02f, 0.02f, 70, 5, 1, 150, 30, 10, 0, 5, 3 }, GoldDust };
const GameEmitterPreset kFullBarSecond
    = { { 1.0f, 0.3f, 0.6f, 0.6f, 0.04f, 0.02f, 0.02f, 0.02f, 20, 5, 1, 150, 30, 10, 0, 5, 3 }, SparkSleif };
const GameEmitterPreset kCoinFirst
    = { { 0.8f, 0.8f, 0.8f, 0.8f, 0.03f, 0.04f, 0.02f, 0.02f, 70, 0, 1, 100, 70, 0, 6, 5, 1 }, GoldDust };
const GameEmitterPreset kCoinSecond
    = { { 0.8f, 0.8f, 0.6f, 0.6f, 0.01f, 0.04f, 0.02f, 0.02f, 5, 2, 0, 150, 150, 0, 6, 5, 1 }, SparkSleif };
// Moves like the full bar's bursts, with the same first eight numbers, but has a count of 2
// without spread and a life of 60 instead of 150.
const GameEmitterPreset kGemTrail
    = { { 1.0f, 0.3f, 0.6f, 0.6f, 0.04f, 0.02f, 0.02f, 0.02f, 2, 0, 1, 60, 10, 0, 0, 5, 3 }, SparkSleif };
const GameEmitterPreset kGemCaught
    = { { 2.3f, 1.0f, 1.0f, 0.5f, 0.04f, 0.04f, 0.03f, 0.03f, 3, 2, 1, 200, 150, 0, 10, 7, 1 }, SplashSmall };

void EmitPreset(const GameEmitterPreset& preset, int32_t x, int32_t width, int32_t y, int32_t height,
    const Color& colour)
{
    // This call has seven arguments, so it goes to the overload for bare numbers and an image and
    // does not recurse.
    EmitPreset(preset.mPreset, x, width, y, height, colour, preset.mImage());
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
