#include "game/app/GameApp.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "platform/fake/FakePlatform.h"
#include "app/GameBenchData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The game's start-up with the generated data set: the loading body, one
// stage's art, a stage change on the main thread.

using namespace Kolvi;

namespace {

// The working folder set to the data set for the length of a case.
class InDataFolder {
public:
    InDataFolder()
        : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(GameBenchDataFolder());
    }
    ~InDataFolder()
    {
        gProfiles.clear();
        gCurrentProfile = gProfiles.end();
        std::filesystem::current_path(mOld);
    }

private:
    std::filesystem::path mOld;
};

} // namespace

// From construction to gLoadingComplete: Init (company logo, stage 0's art)
// and the loading body with the "Game" group item by item.
static void GameStartToLoadingComplete(benchmark::State& state)
{
    InDataFolder folder;
    ScopedFakePlatform platform;
    int64_t items = 0;
    for (auto _ : state) {
        gLoadingComplete = false;
        auto app = std::make_unique<BenchGameApp>();
        app->Init();
        app->LoadingThreadProc();
        benchmark::DoNotOptimize(IsLoadingComplete());
        items += app->mCompletedLoadingThreadTasks.load();
        state.PauseTiming();
        app->mLoadingThreadCompleted = true;
        app.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(items);
}
BENCHMARK(GameStartToLoadingComplete)->Unit(benchmark::kMillisecond)->Iterations(3);

// One stage's 57 required images and its palms, each palettized.
static void GameLoadStageArt(benchmark::State& state)
{
    InDataFolder folder;
    ScopedFakePlatform platform;
    auto app = std::make_unique<BenchGameApp>();
    app->Init();
    for (auto _ : state) {
        benchmark::DoNotOptimize(app->LoadStageArt(3));
        state.PauseTiming();
        app->FreeStageArt(3);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 61);
    app->mLoadingThreadCompleted = true;
}
BENCHMARK(GameLoadStageArt)->Unit(benchmark::kMillisecond);

// What a stage change costs the main thread at once: the new art and the
// landscape's snapshot.
static void GameStageChangeHitch(benchmark::State& state)
{
    InDataFolder folder;
    ScopedFakePlatform platform;
    auto app = std::make_unique<BenchGameApp>();
    app->Init();
    int stage = 1;
    for (auto _ : state) {
        app->ChangeStage(stage);
        state.PauseTiming();
        app->mDecor->FinishStageFade();
        stage = stage == 1 ? 0 : 1;
        state.ResumeTiming();
    }
    app->mLoadingThreadCompleted = true;
}
BENCHMARK(GameStageChangeHitch)->Unit(benchmark::kMillisecond);
