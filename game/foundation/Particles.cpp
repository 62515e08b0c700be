/*
 * Runs short-lived bursts of sprites. A caller adds an emitter to the effect, fills in its fields
 * and calls Start, which rolls each particle's position, speed and fade from those fields. From
 * then on the effect's Update moves, fades and animates the particles once per tick, and Draw only
 * reads them. Start must come after the fields are set, since later changes to the spawn values do
 * not reach particles already made.
 */
#include "game/foundation/Particles.h"

#include "framework/graphics/Graphics.h"
#include "framework/util/Random.h"

#include <algorithm>
#include <climits>

namespace Kolvi {

ParticleEffect gParticleEffect;

int32_t RandSpread(int32_t base, int32_t spread)
{
    if (spread == 0)
        return base;
    if (Rand() % 2 == 1)
        return base + Rand() % spread;
    return base - Rand() % spread;
}

float RandSpreadF(float base, float spread, bool randomSign)
{
    float sign = 1.0f;
    if (randomSign)
        sign = Rand() % 2 == 1 ? 1.0f : -1.0f;
    // Below this limit k would be 0 and the modulo a division by zero. A spread of 0.4 gives k =
    // 40, so base moves by 0 to 0.39.
    if (!(spread >= 0.01f)) // NaN too
        return sign * base;
    const float steps = spread * 100.0f;
    // Capped first, because casting a float beyond the int range is undefined.
    const int k = steps >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(steps);
    if (Rand() % 2 == 1)
        return sign * (base + static_cast<float>(Rand() % k) / 100.0f);
    return sign * (base - static_cast<float>(Rand() % k) / 100.0f);
}

void ParticleEmitter::Start(int32_t state)
{
    if (mState != EMITTER_NEW)
        return;
    // The spread can take the count below zero: count 1 with spread 3 rolls -1 to 3, and a
    // negative roll makes no particles.
    mParticles.resize(static_cast<size_t>(std::max(0, RandSpread(mCount, mCountSpread))));
    // Set before spawning, because SpawnParticle reads it: in state 2 the vertical speed gets no
    // random sign.
    mState = state;
    for (Particle& p : mParticles)
        SpawnParticle(p);
}

void ParticleEmitter::SpawnParticle(Particle& p)
{
    // Rolled around the middle of the box: left 100 and width 32 give 116 moved by up to 15, so
    // 101 to 131.
    const int32_t hw = static_cast<int32_t>(static_cast<uint32_t>(mSpawnWidth) / 2);
    p.mX = static_cast<float>(RandSpread(mSpawnX + hw, hw));
    const int32_t hh = static_cast<int32_t>(static_cast<uint32_t>(mSpawnHeight) / 2);
    p.mY = static_cast<float>(RandSpread(mSpawnY + hh, hh));
    p.mVX = RandSpreadF(mSpeedX, mSpeedXSpread, true);
    p.mVY = RandSpreadF(mSpeedY, mSpeedYSpread, mState != 2);
    p.mDrag = RandSpreadF(mDrag, mDragSpread, false);
    p.mGravity = RandSpreadF(mGravity, mGravitySpread, false);
    p.mFadeDelay = RandSpread(mFadeDelay, mFadeDelaySpread);
    p.mAlpha = RandSpread(mAlpha, mAlphaSpread);
    p.mFrame = mRandomFrame != 0 && mCelCount > 0 ? Rand() % mCelCount : 0;
    p.mAlive = 1;
}

int32_t ParticleEmitter::Update(int32_t tick)
{
    if (mState == EMITTER_FINISHED)
        return mState;
    // Tested before the countdown: a life of 100 gives 100 full updates, and the next one reports
    // the end.
    if (mLife == 0) {
        mState = EMITTER_FINISHED;
        return mState;
    }
    if (mStartTicks > 0)
        --mStartTicks;

    // The countdown has already run, so 10 start ticks give 9 straight updates; drag and gravity
    // begin with the tenth.
    const bool straight = mState == 1 && mStartTicks != 0;
    const bool moving = mState >= 1 && mState <= 3;
    // A period of 0 never steps the cels.
    const bool stepCel = mCelCount > 0 && mFramePeriod != 0 && tick % mFramePeriod == 0;
    for (Particle& p : mParticles) {
        if (moving) {
            p.mX += p.mVX;
            p.mY += p.mVY;
            if (!straight) {
                if (p.mVX > 0.01f)
                    p.mVX -= p.mDrag;
                else if (p.mVX < -0.01f)
                    p.mVX += p.mDrag;
                p.mVY += p.mGravity;
            }
        }
        // Steps of 2 stop at 1 or 0, so alpha never turns negative: 255 reaches 1 after 127 steps.
        if (mFade == 1 && p.mFadeDelay == 0 && p.mAlpha > 1)
            p.mAlpha -= 2;
        if (stepCel) {
            ++p.mFrame;
            if (p.mFrame >= mCelCount)
                p.mFrame = 0;
        }
        if (p.mFadeDelay > 0)
            --p.mFadeDelay;
    }
    --mLife;
    return mState;
}

void ParticleEmitter::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    for (const Particle& p : mParticles) {
        if (p.mAlive != 1)
            continue;
        const int x = static_cast<int>(p.mX);
        const int y = static_cast<int>(p.mY);
        if (mFade == 1) {
            g->SetColor(Color(std::min(mColor.mRed, 255), std::min(mColor.mGreen, 255),
                std::min(mColor.mBlue, 255), p.mAlpha));
            g->SetColorizeImages(true);
        }
        if (mCelCount > 0)
            g->DrawImageCel(mImage, x, y, p.mFrame);
        else
            g->DrawImage(mImage, x, y);
        if (mFade == 1)
            g->SetColorizeImages(false);
    }
}

ParticleEmitter* ParticleEffect::AddEmitter()
{
    return &mEmitters.emplace_back();
}

void ParticleEffect::Update(int32_t tick)
{
    for (auto it = mEmitters.begin(); it != mEmitters.end(); ++it) {
        if (it->Update(tick) == EMITTER_FINISHED) {
            // Erasing invalidates the iterator, so the loop cannot simply go on from here.
            mEmitters.erase(it);
            return;
        }
    }
}

void ParticleEffect::Draw(Graphics* g)
{
    for (ParticleEmitter& emitter : mEmitters)
        emitter.Draw(g);
}

} // namespace Kolvi
