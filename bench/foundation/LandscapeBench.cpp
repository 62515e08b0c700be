// The landscape behind every screen and the main menu's flock, drawn in the
// software path into an 800 x 600 memory image. share_of_tick is the time of
// one iteration over the 10 ms update tick (compare BM_Frame_32 of bench/frame).
#include "NoiseImage.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/util/Random.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/SoftwareCursor.h"
#include "game/foundation/VornFlock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

using namespace Kolvi;

namespace {

// Noise with an alpha pattern: opaque, or clear and translucent bands.
std::unique_ptr<MemoryImage> Picture(int width, int height, uint32_t seed, bool opaque)
{
    return KolviBench::NoiseImage(width, height, seed, [opaque](int x, int y) -> uint32_t {
        return opaque ? 255 : (x / 24 + y / 16) % 4 == 0 ? 0 : 90 + (x + y) % 165;
    });
}

// The sky: opaque noise down to the horizon, clear below it (the lake stages
// show their water there).
std::unique_ptr<MemoryImage> Sky(int stage, uint32_t seed)
{
    const int horizon = stage == 1 ? 280 : stage == 3 ? 314 : 600;
    return KolviBench::NoiseImage(
        800, 600, seed, [horizon](int, int y) -> uint32_t { return y < horizon ? 255 : 0; });
}

// Wall time of one iteration over the 10 ms update tick.
void ReportTickShare(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["share_of_tick"] = seconds / iterations / 0.010;
}

// Stage art of the game's sizes (tools/datagen): an 800 x 600 sky, a middle
// layer 400 wide (326 high on stage 1, 800 x 290 on stage 3) and a front layer
// 400 x 135, drawn as copies 400 apart; 64 x 64 water sprites, the water bands
// and the islands. The pictures are noise, the water sprites' included, so
// that every pixel costs what the rules make it cost.
class LandscapeArt : public GameContext {
public:
    LandscapeArt()
    {
        for (int stage = 1; stage <= 5; ++stage) {
            const uint32_t seed = 10 * static_cast<uint32_t>(stage);
            mLayers.push_back(Sky(stage, seed));
            mStageLayers[stage][0] = mLayers.back().get();
            const int middleWidth = stage == 3 ? 800 : 400;
            const int middleHeight = stage == 1 ? 326 : stage == 3 ? 290 : 300;
            mLayers.push_back(Picture(middleWidth, middleHeight, seed + 1, false));
            mStageLayers[stage][1] = mLayers.back().get();
            mLayers.push_back(Picture(400, 135, seed + 2, false));
            mStageLayers[stage][2] = mLayers.back().get();
        }
        auto own = [this](int width, int height, uint32_t seed) {
            mImages.push_back(Picture(width, height, seed, false));
            return mImages.back().get();
        };
        gGameImages.mWater0 = own(64, 64, 40);
        gGameImages.mWater1 = own(64, 64, 41);
        gGameImages.mWater2 = own(64, 64, 45);
        gGameImages.mWater3 = own(64, 64, 46);
        gGameImages.mWaterAlpha = own(400, 120, 42);
        gGameImages.mWaterAlpha2 = own(800, 120, 47);
        gGameImages.mIslandLeft = own(150, 70, 43);
        gGameImages.mIslandRight = own(143, 70, 44);
        DecorEntry entry;
        std::strcpy(entry.mImageKey, "dekor");
        for (int i = 0; i < 6; ++i) {
            entry.mX = i * 130;
            entry.mY = 380 + (i % 3) * 40;
            entry.mMirrored = static_cast<uint8_t>(i % 2);
            gDecorBack.Add(own(100, 80, 50 + i), entry, &gFrontLayerShift);
            gDecorFront.Add(own(90, 70, 60 + i), entry, &gFrontLayerShift);
        }
        mLoaded = IsLoadingComplete();
        MarkLoadingComplete();
        gDecorState.store(DECOR_IN_PLACE);
    }
    ~LandscapeArt() override
    {
        ClearGameImages();
        gDecorBack.Clear();
        gDecorFront.Clear();
        gDecorState.store(DECOR_UNSET);
        gLoadingComplete.store(mLoaded);
    }

    std::vector<std::unique_ptr<MemoryImage>> mLayers, mImages;
    bool mLoaded = false;
};

// Args: the stage, 1 to 5 (1 and 3 have water, 1 islands too);
// acceleration (the water sprites, 2 x 84 transformed draws, come only with
// it). The screen starts opaque black and keeps the last iteration's
// picture, as a window does.
void BM_LandscapeDraw(benchmark::State& state)
{
    LandscapeArt app;
    app.mStage = static_cast<int>(state.range(0));
    const uint8_t acceleration = gOptionAcceleration;
    gOptionAcceleration = state.range(1) != 0 ? 1 : 0;
    CDecorParallax landscape(&app, app.mStage);
    landscape.UpdateWater();
    landscape.UpdateWater();
    auto screen = std::make_unique<MemoryImage>();
    screen->Create(800, 600);
    Graphics g(screen.get());
    // A window's picture is opaque.
    g.SetColor(Color::Black);
    g.FillRect(0, 0, 800, 600);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        landscape.Draw(&g);
        benchmark::ClobberMemory();
    }
    ReportTickShare(state, start);
    gOptionAcceleration = acceleration;
}
BENCHMARK(BM_LandscapeDraw)
    ->Args({ 1, 1 })
    ->Args({ 1, 0 })
    ->Args({ 2, 1 })
    ->Args({ 3, 1 })
    ->Args({ 3, 0 })
    ->Args({ 4, 1 })
    ->Args({ 5, 1 })
    ->Unit(benchmark::kMillisecond);

// The main menu's six rows, updated and drawn once per iteration.
void BM_MainMenuFlock(benchmark::State& state)
{
    std::vector<std::unique_ptr<MemoryImage>> strips;
    auto strip = [&](int rows, uint32_t seed) {
        strips.push_back(Picture(36, 36 * rows, seed, false));
        strips.back()->mRows = rows;
        return strips.back().get();
    };
    for (int kind = 0; kind < kDecorVornKinds; ++kind) {
        VornColourImages& c = gGameImages.mColours[kind];
        c.mFlightLook = strip(5, 70 + kind);
        c.mHappy = strip(19, 74 + kind);
        c.mSad = strip(18, 78 + kind);
        c.mYawn = strip(6, 82 + kind);
        c.mWalk = strip(8, 86 + kind);
        gGameImages.mIndexes[kind].mSleeping = strip(4, 90 + kind);
    }
    SeedRandom(7);
    VornFlock flock;
    flock.FillMainMenuRows();
    gMouseX = -100; // away from the wires
    auto screen = std::make_unique<MemoryImage>();
    screen->Create(800, 600);
    Graphics g(screen.get());
    int tick = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        flock.Update(tick++);
        flock.Draw(&g, 0);
        benchmark::ClobberMemory();
    }
    ReportTickShare(state, start);
    gMouseX = 0;
    ClearGameImages();
}
BENCHMARK(BM_MainMenuFlock)->Unit(benchmark::kMicrosecond);

} // namespace
