#include "app/GameBenchData.h"
#include "game/app/GameApp.h"
#include "game/app/RunGame.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/Profiles.h"
#include "platform/fake/FakePlatform.h"
#include "platform/posix/PosixClock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

// The game's first start from its entry, on the generated data set with no
// player files: the whole boot to the main menu on the manual clock (as fast
// as the machine runs the updates and draws), and on the system's clock the
// time the loading thread needs beside the running logos, against the
// company logo's fade-in (one alpha step per update at 100 updates/s).

using namespace Kolvi;

namespace {

constexpr double kLogoFadeInSeconds = 2.55;
// Bounds a boot that never reaches its goal (2 minutes of game time).
constexpr int kUpdateLimit = 12000;

using Clock = std::chrono::steady_clock;

// A fresh program folder per run: the data set's files and nothing a
// previous run wrote.
class BootFolder {
public:
    BootFolder()
        : mOld(std::filesystem::current_path())
    {
        for (const char* written : { "profile.dat", "highscore.dat", "save", "cached" })
            std::filesystem::remove_all(std::filesystem::path(GameBenchDataFolder()) / written);
        gProfiles.clear();
        gCurrentProfile = gProfiles.end();
        gHighScores.clear();
        gLoadingComplete = false;
        gLoadingCompleteLogo = false;
    }
    ~BootFolder()
    {
        gProfiles.clear();
        gCurrentProfile = gProfiles.end();
        std::filesystem::current_path(mOld);
    }
    BootFolder(const BootFolder&) = delete;
    BootFolder& operator=(const BootFolder&) = delete;

private:
    std::filesystem::path mOld;
};

// What one run of the entry found; the application writes it before it goes.
struct BootResult {
    bool mReached = false;
    int mUpdates = 0;
    int mDraws = 0;
    double mLoadedSeconds = -1; // from the entry to gLoadingComplete
    double mWallSeconds = 0; // the whole run of the entry
};

// Ends its run once the main menu has slid in, or once loading is complete.
class BootApp : public BenchGameApp {
public:
    enum Goal { GOAL_MAIN_MENU, GOAL_LOADING_COMPLETE };
    BootApp(Goal goal, Clock::time_point start, BootResult& result)
        : mGoal(goal)
        , mStart(start)
        , mResult(result)
    {
    }

    void UpdateTick() override
    {
        BenchGameApp::UpdateTick();
        if (mShutdown)
            return;
        if (mGoal == GOAL_MAIN_MENU ? MainMenuInView() : mLoadedSeconds.load() >= 0)
            Finish();
        else if (mUpdateCount >= kUpdateLimit)
            Shutdown();
    }

    void LoadingThreadProc() override
    {
        BenchGameApp::LoadingThreadProc();
        if (IsLoadingComplete())
            mLoadedSeconds = std::chrono::duration<double>(Clock::now() - mStart).count();
    }

private:
    bool MainMenuInView()
    {
        CBaseMenu* menu = GetScreen(SCREEN_MAIN_MENU);
        return menu != nullptr && menu->mSlideX == 0 && menu->mSlideMode == SLIDE_NONE;
    }
    void Finish()
    {
        mResult.mReached = true;
        mResult.mUpdates = mUpdateCount;
        mResult.mDraws = mDrawCount.load();
        mResult.mLoadedSeconds = mLoadedSeconds.load();
        Shutdown();
    }

    Goal mGoal;
    Clock::time_point mStart;
    BootResult& mResult;
    // Written by the loading thread.
    std::atomic<double> mLoadedSeconds { -1 };
};

// The fake back end with the system's clock: the main loop waits for real
// between updates and the loading thread runs beside it as in the program.
class SystemClockPlatform : public FakePlatform {
public:
    SystemClockPlatform() { mClock = std::make_unique<PosixClock>(); }
};

BootResult RunBoot(Platform& platform, BootApp::Goal goal)
{
    BootFolder folder;
    BootResult result;
    RunGameOptions options;
    options.mProgramFolder = GameBenchDataFolder();
    options.mPlatform = &platform;
    const Clock::time_point start = Clock::now();
    options.mMakeApp = [&]() { return std::make_unique<BootApp>(goal, start, result); };
    RunGame(options);
    result.mWallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

} // namespace

// The first-run boot on the manual clock, entry to main menu: construction,
// company and game logo, the two slides, with the loading thread and every
// frame the main loop draws.
static void GameBootToMainMenu(benchmark::State& state)
{
    BootResult last;
    for (auto _ : state) {
        FakePlatform platform;
        last = RunBoot(platform, BootApp::GOAL_MAIN_MENU);
        state.SetIterationTime(last.mWallSeconds);
        if (!last.mReached) {
            state.SkipWithError("the main menu never came into view");
            return;
        }
    }
    state.counters["updates"] = last.mUpdates;
    state.counters["draws"] = last.mDraws;
    state.counters["updates_per_s"] = last.mUpdates / last.mWallSeconds;
}
BENCHMARK(GameBootToMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// On the system's clock: from the entry to gLoadingComplete while the
// company logo runs, beside the 2.55 s its fade-in takes.
static void GameBootLoadingOnSystemClock(benchmark::State& state)
{
    BootResult last;
    for (auto _ : state) {
        SystemClockPlatform platform;
        last = RunBoot(platform, BootApp::GOAL_LOADING_COMPLETE);
        if (!last.mReached) {
            state.SkipWithError("loading never completed");
            return;
        }
        state.SetIterationTime(last.mLoadedSeconds);
    }
    state.counters["loaded_s"] = last.mLoadedSeconds;
    state.counters["logo_fade_in_s"] = kLogoFadeInSeconds;
    state.counters["share_of_fade_in"] = last.mLoadedSeconds / kLogoFadeInSeconds;
}
BENCHMARK(GameBootLoadingOnSystemClock)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
