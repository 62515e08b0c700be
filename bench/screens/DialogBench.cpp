// The game's dialogs in a frame of the running application (software path,
// fake display, 800 x 600 windowed at 32-bit or 565): a confirmation with its
// full veil over the landscape, and the loading dialog with its veil half up
// over the game screen of a started level. One frame is the widget manager's
// update and a full redraw; median_ms is the median thread CPU time of one
// frame, to be read beside bench/frame's synthetic frame.
#include "app/GameBenchData.h"
#include "game/foundation/Profiles.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/play/Game.h"
#include "game/screens/DialogLoading.h"
#include "game/screens/GameDialogs.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDAdapter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

using namespace Kolvi;

namespace {

double ThreadMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

enum class Scene { CONFIRM, LOADING };

void RunDialogFrame(benchmark::State& state, const DDPixelFormat& format, Scene scene)
{
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(GameBenchDataFolder());
    ScopedFakePlatform platform;
    platform->GetGraphics().GetConfig().mDesktopFormat = format;
    auto app = std::make_unique<BenchGameApp>();
    app->Init();
    app->LoadingThreadProc();
    app->UpdateTick();
    app->HideCompanyLogo();

    if (scene == Scene::CONFIRM) {
        auto* dialog = new CDialogExit("Exit", "Do you really want to leave the game?", app.get());
        AddCentredDialog(*app, dialog, DIALOG_CONFIRM);
        for (int i = 0; i < 25; ++i)
            app->UpdateTick();
    } else {
        gGameMode = MODE_ADVENTURE;
        app->ChangeScreen(1, SCREEN_GAME, SCREEN_NONE, -1);
        // Up to the level's start and a little of the fade-out, then held.
        for (int i = 0; i < 38; ++i)
            app->UpdateTick();
        gLoadingDialogPhase = 2;
    }
    if (app->GetDialog(scene == Scene::CONFIRM ? DIALOG_CONFIRM : DIALOG_LOADING) == nullptr) {
        state.SkipWithError("the dialog did not open");
        app->mLoadingThreadCompleted = true;
        app.reset();
        std::filesystem::current_path(oldFolder);
        return;
    }

    WidgetManager& manager = *app->mWidgetManager;
    std::vector<double> cpu;
    for (auto _ : state) {
        const double start = ThreadMilliseconds();
        manager.UpdateFrame();
        manager.MarkDirty();
        manager.DrawScreen();
        cpu.push_back(ThreadMilliseconds() - start);
    }
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    app->mLoadingThreadCompleted = true;
    app.reset();
    gProfiles.clear();
    gCurrentProfile = gProfiles.end();
    std::filesystem::current_path(oldFolder);
}

void BM_ConfirmDialogFrame_32(benchmark::State& state)
{
    RunDialogFrame(state, DDPixelFormat::X8R8G8B8(), Scene::CONFIRM);
}
void BM_ConfirmDialogFrame_565(benchmark::State& state)
{
    RunDialogFrame(state, DDPixelFormat::R5G6B5(), Scene::CONFIRM);
}
void BM_LoadingDialogFrame_32(benchmark::State& state)
{
    RunDialogFrame(state, DDPixelFormat::X8R8G8B8(), Scene::LOADING);
}
void BM_LoadingDialogFrame_565(benchmark::State& state)
{
    RunDialogFrame(state, DDPixelFormat::R5G6B5(), Scene::LOADING);
}

} // namespace

BENCHMARK(BM_ConfirmDialogFrame_32)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ConfirmDialogFrame_565)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LoadingDialogFrame_32)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LoadingDialogFrame_565)->Unit(benchmark::kMillisecond)->MinTime(0.5);
