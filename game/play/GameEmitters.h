#pragma once

#include "framework/geometry/Color.h"
#include "game/foundation/ParticlePresets.h"

#include <cstdint>

namespace Kolvi {

class Image;

// The particle bursts of the level: the full bar, a collected coin, a falling
// gem's trail and a caught gem, each with the image it draws.
struct GameEmitterPreset {
    EmitterPreset mPreset;
    Image* (*mImage)();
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
