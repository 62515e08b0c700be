// The map screen (page 4 with its 50 markers, sparks and flock) and the help
// screen with its demo: one update and one draw onto the 800 x 600 screen
// surface of the fake display, software path, 32-bit and 565. The counter
// median_ms is the median thread CPU time of one frame, per_synthetic its
// ratio to bench/frame's synthetic frame when that ran first. Each should
// stay well inside the 10 ms tick.
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "platform/fake/FakePlatform.h"
#include "app/GameBenchData.h"
#include "frame/FrameTiming.h"
#include "frame/SyntheticFrameTime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

// A profile that has reached the last page with every level.
PlayerProfile LastPageProfile()
{
    PlayerProfile profile;
    std::snprintf(profile.mName, sizeof(profile.mName), "bench");
    for (int mode = 0; mode < kModeCount; ++mode) {
        profile.mPass[mode] = 4;
        profile.mMaxPass[mode] = 4;
        profile.mStage[mode] = 5;
        profile.mLevel[mode] = 10;
        profile.mMaxStage[mode] = 5;
        profile.mMaxLevel[mode] = 10;
    }
    return profile;
}

void RunScreen(benchmark::State& state, const DDPixelFormat& format, ScreenId screenId, int extra)
{
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(GameBenchDataFolder());
    {
        ScopedFakePlatform platform;
        platform.Get().GetGraphics().GetConfig().mDesktopFormat = format;
        auto app = std::make_unique<BenchGameApp>();
        app->Init();
        app->LoadingThreadProc();
        app->HideCompanyLogo();
        gProfiles.assign(1, LastPageProfile());
        gCurrentProfile = gProfiles.begin();
        gGameMode = 0;
        CBaseMenu* screen = nullptr;
        if (app->ShowScreen(screenId, SLIDE_LEFT, extra))
            screen = app->GetScreen(screenId);
        Image* target = app->mDDInterface != nullptr ? app->mDDInterface->GetScreenImage() : nullptr;
        if (screen == nullptr || target == nullptr) {
            state.SkipWithError("the screen or the display did not come up");
        } else {
            while (screen->mSlideX != 0)
                screen->Update();
            std::vector<double> cpu;
            for (auto _ : state) {
                const double start = ThreadMilliseconds();
                screen->Update();
                Graphics g(target);
                screen->Draw(&g);
                cpu.push_back(ThreadMilliseconds() - start);
            }
            const double median = Median(cpu);
            state.counters["median_ms"] = median;
            state.counters["per_synthetic"]
                = KolviBench::gSyntheticFrameMs > 0 ? median / KolviBench::gSyntheticFrameMs : 0.0;
        }
        app->mLoadingThreadCompleted = true;
        app.reset();
        gProfiles.clear();
        gCurrentProfile = gProfiles.end();
        gLoadingComplete = false;
    }
    std::filesystem::current_path(old);
}

void BM_MapScreen_32(benchmark::State& state)
{
    RunScreen(state, DDPixelFormat::X8R8G8B8(), SCREEN_MAP, -1);
}
void BM_MapScreen_565(benchmark::State& state)
{
    RunScreen(state, DDPixelFormat::R5G6B5(), SCREEN_MAP, -1);
}
void BM_HelpScreen_32(benchmark::State& state)
{
    RunScreen(state, DDPixelFormat::X8R8G8B8(), SCREEN_HELP, 100);
}
void BM_HelpScreen_565(benchmark::State& state)
{
    RunScreen(state, DDPixelFormat::R5G6B5(), SCREEN_HELP, 100);
}

} // namespace

BENCHMARK(BM_MapScreen_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MapScreen_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HelpScreen_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HelpScreen_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
