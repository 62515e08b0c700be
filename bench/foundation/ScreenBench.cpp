// The screen base's shared drawing in the software path: the particle effect
// and the poles with their palms, into an 800 x 600 memory image.
#include "NoiseImage.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/util/Random.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Kolvi;

namespace {

// A sprite with a soft round edge: clear corners, translucent rim, opaque
// middle, so every blend path is taken.
std::unique_ptr<MemoryImage> Sprite(int width, int height, uint32_t seed)
{
    return KolviBench::NoiseImage(width, height, seed, [&](int x, int y) -> uint32_t {
        const double dx = (x + 0.5) / width * 2 - 1;
        const double dy = (y + 0.5) / height * 2 - 1;
        const double d = dx * dx + dy * dy;
        return d > 1 ? 0 : d > 0.7 ? 128 : 255;
    });
}

std::unique_ptr<MemoryImage> Screen()
{
    auto screen = std::make_unique<MemoryImage>();
    screen->Create(800, 600);
    return screen;
}

// 50 emitters of 20 fading particles over the whole screen, each cycling the
// four cels of a 16 x 16 strip.
void FillEffect(ParticleEffect& effect, MemoryImage* strip)
{
    SeedRandom(5);
    for (int i = 0; i < 50; ++i) {
        ParticleEmitter* e = effect.AddEmitter();
        e->mSpawnX = (i % 10) * 76;
        e->mSpawnY = (i / 10) * 110;
        e->mSpawnWidth = 64;
        e->mSpawnHeight = 64;
        e->mSpeedX = 0.4f;
        e->mSpeedXSpread = 0.4f;
        e->mSpeedY = 0.1f;
        e->mSpeedYSpread = 0.1f;
        e->mCount = 20;
        e->mFade = 1;
        e->mFadeDelay = 1000000; // stays opaque: every draw is the tinted one
        e->mAlpha = 255;
        e->mLife = 1000000000;
        e->mImage = strip;
        e->mCelCount = 4;
        e->mFramePeriod = 5;
        e->mRandomFrame = 1;
        e->mColor = Color(255, 200, 60);
        e->Start(3);
        for (Particle& p : e->mParticles) {
            p.mVX = 0; // the particles stay on screen however long the run
            p.mVY = 0;
        }
    }
}

void BM_ParticleEffectUpdateAndDraw(benchmark::State& state)
{
    std::unique_ptr<MemoryImage> strip = Sprite(16, 64, 3);
    strip->mRows = 4;
    std::unique_ptr<MemoryImage> screen = Screen();
    ParticleEffect effect;
    FillEffect(effect, strip.get());
    Graphics g(screen.get());
    int tick = 0;
    for (auto _ : state) {
        effect.Update(tick++);
        effect.Draw(&g);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ParticleEffectUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_ParticleEffectUpdate(benchmark::State& state)
{
    std::unique_ptr<MemoryImage> strip = Sprite(16, 64, 3);
    strip->mRows = 4;
    ParticleEffect effect;
    FillEffect(effect, strip.get());
    int tick = 0;
    for (auto _ : state) {
        effect.Update(tick++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ParticleEffectUpdate)->Unit(benchmark::kMicrosecond);

// The stage art of one stage at the sizes the screens show it.
class PoleContext : public GameContext {
public:
    PoleContext()
    {
        mStage = 1;
        mShadow = Sprite(220, 60, 11);
        mBack = Sprite(260, 200, 12);
        mFront = Sprite(240, 190, 13);
        mLeaf = Sprite(180, 140, 14);
        mPole = Sprite(60, 500, 15);
        mPalmShadow[1] = mShadow.get();
        mPalmLeafsBack[1] = mBack.get();
        mPalmLeafsFront[1] = mFront.get();
        mPalmLeaf[1] = mLeaf.get();
        mStagePoles[1][0] = mPole.get();
    }
    int GetWindowWidth() const override { return 800; }
    int GetWindowHeight() const override { return 600; }

    std::unique_ptr<MemoryImage> mShadow, mBack, mFront, mLeaf, mPole;
};

// Arg 1: acceleration on, the six palm images drawn turned by their swings.
void BM_ScreenBaseDrawPoles(benchmark::State& state)
{
    PoleContext app;
    // Drawn as without any profile (pole 0, no offsets); the list comes back after.
    const bool hadCurrent = HasCurrentProfile();
    const ProfileList::iterator current = gCurrentProfile;
    ProfileList profiles;
    profiles.swap(gProfiles); // the elements, and current, move along
    gCurrentProfile = gProfiles.end();
    std::unique_ptr<MemoryImage> screen = Screen();
    const uint8_t oldAcceleration = gOptionAcceleration;
    gOptionAcceleration = state.range(0) != 0 ? 1 : 0;
    CBaseMenu menu;
    menu.mApp = &app;
    menu.mSlideWidth = 800;
    menu.mPoleLeft = { 40, 60, 60, 500 };
    menu.mPoleRight = { 700, 60, 60, 500 };
    menu.mLeafSwing[0] = 0.12f;
    menu.mLeafSwing[1] = -0.2f;
    menu.mFrontSwing[0] = 0.02f;
    menu.mFrontSwing[1] = -0.01f;
    menu.mBackSwing[0] = 0.015f;
    menu.mBackSwing[1] = -0.01f;
    Graphics g(screen.get());
    for (auto _ : state) {
        menu.Draw(&g);
        benchmark::ClobberMemory();
    }
    gOptionAcceleration = oldAcceleration;
    gProfiles.swap(profiles);
    gCurrentProfile = hadCurrent ? current : gProfiles.end();
}
BENCHMARK(BM_ScreenBaseDrawPoles)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
