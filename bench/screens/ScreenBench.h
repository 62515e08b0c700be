#pragma once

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

#include <filesystem>
#include <memory>
#include <vector>

// One screen of the game over the generated data set: one update and one draw
// of the screen onto the 800 x 600 screen surface of the fake display,
// software path. The counter median_ms is the median thread CPU time of one
// frame, per_synthetic its ratio to bench/frame's synthetic frame when that
// ran first. The profiles given are the player files in force (the first is
// current); warmUpdates updates run after the slide has stopped, before the
// frames measured.
inline void RunScreenBench(benchmark::State& state, const Kolvi::DDPixelFormat& format, Kolvi::ScreenId screenId,
    int extra, const std::vector<Kolvi::PlayerProfile>& profiles, int mode, int warmUpdates)
{
    using namespace Kolvi;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(GameBenchDataFolder());
    {
        ScopedFakePlatform platform;
        platform.Get().GetGraphics().GetConfig().mDesktopFormat = format;
        auto app = std::make_unique<BenchGameApp>();
        app->Init();
        app->LoadingThreadProc();
        app->HideCompanyLogo();
        gProfiles.assign(profiles.begin(), profiles.end());
        gCurrentProfile = gProfiles.begin();
        gGameMode = mode;
        CBaseMenu* screen = nullptr;
        if (app->ShowScreen(screenId, SLIDE_LEFT, extra))
            screen = app->GetScreen(screenId);
        Image* target = app->mDDInterface != nullptr ? app->mDDInterface->GetScreenImage() : nullptr;
        if (screen == nullptr || target == nullptr) {
            state.SkipWithError("the screen or the display did not come up");
        } else {
            while (screen->mSlideX != 0)
                screen->Update();
            for (int update = 0; update < warmUpdates; ++update)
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
