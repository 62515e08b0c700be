#pragma once

#include "framework/geometry/Color.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

class Graphics;
class Image;

// base, moved by up to spread - 1 either way (one Rand for the side, one for
// the amount); spread 0 gives base and draws nothing.
int32_t RandSpread(int32_t base, int32_t spread);
// base (sign chosen by one Rand with randomSign) moved by up to spread
// either way in steps of 0.01; a spread below 0.01 moves nothing. In single
// precision: the steps are spread x 100 truncated.
float RandSpreadF(float base, float spread, bool randomSign);

struct Particle {
    float mX = 0;
    float mY = 0;
    float mVX = 0; // pixels per tick
    float mVY = 0;
    float mDrag = 0; // taken off the horizontal speed each tick
    float mGravity = 0; // added to the vertical speed each tick
    int32_t mFadeDelay = 0; // ticks before fading starts
    int32_t mAlpha = 0;
    int32_t mAlive = 0; // 1 once spawned; drawn only then
    int32_t mFrame = 0; // current cel
};

enum EmitterState : int32_t {
    EMITTER_NEW = 0,
    EMITTER_FINISHED = 4, // 1 to 3 run
};

// One burst of particles. Its caller sets the fields, starts it once, and the
// effect updates it until its life has run out.
class ParticleEmitter {
public:
    std::vector<Particle> mParticles;
    int32_t mSpawnX = 0; // spawn box: left, width, top, height
    int32_t mSpawnWidth = 0;
    int32_t mSpawnY = 0;
    int32_t mSpawnHeight = 0;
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
    int32_t mState = EMITTER_NEW;
    int32_t mFade = 0; // 1: particles fade out and are drawn tinted
    int32_t mLife = 0; // ticks left
    int32_t mFadeDelay = 0;
    int32_t mFadeDelaySpread = 0;
    Image* mImage = nullptr; // not owned; null draws nothing
    int32_t mAlpha = 0;
    int32_t mAlphaSpread = 0;
    int32_t mCelCount = 0; // cels to cycle; 0 draws the whole image
    Color mColor { 255, 255, 255, 255 };
    int32_t mStartTicks = 0; // length of state 1's straight start
    int32_t mFramePeriod = 0; // ticks per cel; 0 never steps
    int32_t mRandomFrame = 0; // 1: every particle starts on a random cel

    // Makes the particles and enters the state (1 to 3); only once.
    void Start(int32_t state);
    void SpawnParticle(Particle& p);
    // One tick; the state after it.
    int32_t Update(int32_t tick);
    void Draw(Graphics* g);
};

// The running emitters, in the order they were added.
class ParticleEffect {
public:
    std::vector<ParticleEmitter> mEmitters;

    // A fresh emitter at the end; the pointer holds only until the next one
    // is added.
    ParticleEmitter* AddEmitter();
    // Updates the emitters in order; the first one that finishes is removed
    // and ends the update for this tick.
    void Update(int32_t tick);
    void Draw(Graphics* g);
};

// The one effect of the menus and the game.
extern ParticleEffect gParticleEffect;

} // namespace Kolvi
