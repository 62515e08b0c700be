#include "app/GameBenchData.h"
#include "game/app/GameApp.h"
#include "game/app/RunGame.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameIds.h"
#include "platform/fake/FakePlatform.h"
#include "platform/posix/PosixClock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The game's first start from its entry, on the generated data set with no
// player files. Each boot runs in a fresh process (this program again, with
// only the child case registered), so the game's globals start as in the
// real program: on the manual clock the whole boot to the main menu, as fast
// as the machine runs its updates and draws; on the system's clock the time
// from the process start to gLoadingComplete while the logos run, against
// the company logo's fade-in (one alpha step per update at 100 updates/s).

using namespace Kolvi;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr double kLogoFadeInSeconds = 2.55;
// Ends a boot that never reaches its goal (two minutes of game time).
constexpr int kUpdateLimit = 12000;
// "<goal> <data folder> <result file>" in the child.
const char kChildVariable[] = "KOLVI_BOOT_BENCH_CHILD";

enum BootGoal { GOAL_MAIN_MENU = 0, GOAL_LOADING_COMPLETE = 1 };

// What one boot found.
struct BootResult {
    int mReached = 0;
    int mUpdates = 0;
    int mDraws = 0;
    double mWallSeconds = 0; // the entry's run, in the child
    int64_t mLoadedAt = 0; // steady clock nanoseconds of gLoadingComplete; 0: never
};

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// Ends its run once the main menu has slid in, or once loading is complete.
class BootApp : public BenchGameApp {
public:
    BootApp(BootGoal goal, BootResult& result)
        : mGoal(goal)
        , mResult(result)
    {
    }

    void UpdateTick() override
    {
        BenchGameApp::UpdateTick();
        if (mShutdown)
            return;
        if (mGoal == GOAL_MAIN_MENU ? MainMenuInView() : mLoadedAt.load() != 0)
            Finish();
        else if (mUpdateCount >= kUpdateLimit)
            Shutdown();
    }

    void LoadingThreadProc() override
    {
        BenchGameApp::LoadingThreadProc();
        if (IsLoadingComplete())
            mLoadedAt = SteadyNanoseconds();
    }

    ~BootApp() override { mResult.mLoadedAt = mLoadedAt.load(); }

private:
    bool MainMenuInView()
    {
        CBaseMenu* menu = GetScreen(SCREEN_MAIN_MENU);
        return menu != nullptr && menu->mSlideX == 0 && menu->mSlideMode == SLIDE_NONE;
    }
    void Finish()
    {
        mResult.mReached = 1;
        mResult.mUpdates = mUpdateCount;
        mResult.mDraws = mDrawCount.load();
        Shutdown();
    }

    BootGoal mGoal;
    BootResult& mResult;
    std::atomic<int64_t> mLoadedAt { 0 }; // written by the loading thread
};

// The fake back end with the system's clock: the main loop waits for real
// between updates and the loading thread runs beside it as in the program.
class SystemClockPlatform : public FakePlatform {
public:
    SystemClockPlatform() { mClock = std::make_unique<PosixClock>(); }
};

// The child's one case: a boot from the entry, its result written to a file.
void BootChild(benchmark::State& state)
{
    std::istringstream arguments(std::getenv(kChildVariable));
    int goal = 0;
    std::string folder;
    std::string resultFile;
    arguments >> goal >> folder >> resultFile;
    BootResult result;
    for (auto _ : state) {
        // The fake process only notes the folder change; the files are read
        // from the working folder.
        fs::current_path(folder);
        std::unique_ptr<FakePlatform> platform;
        if (goal == GOAL_MAIN_MENU)
            platform = std::make_unique<FakePlatform>();
        else
            platform = std::make_unique<SystemClockPlatform>();
        RunGameOptions options;
        options.mProgramFolder = folder;
        options.mPlatform = platform.get();
        options.mMakeApp = [&]() { return std::make_unique<BootApp>(static_cast<BootGoal>(goal), result); };
        const SteadyClock::time_point start = SteadyClock::now();
        RunGame(options);
        result.mWallSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    }
    std::ofstream(resultFile) << result.mReached << ' ' << result.mUpdates << ' ' << result.mDraws << ' '
                              << result.mWallSeconds << ' ' << result.mLoadedAt << '\n';
}

const bool gChildRegistered = [] {
    if (std::getenv(kChildVariable) != nullptr)
        benchmark::RegisterBenchmark("GameBootChild", BootChild)->Iterations(1);
    return true;
}();

// What a boot leaves in the shared data folder goes, so that every boot is a
// first start and the other cases find the folder as generated.
void RemovePlayerFiles(const fs::path& folder)
{
    for (const char* written : { "profile.dat", "highscore.dat", "save", "cached" })
        fs::remove_all(folder / written);
}

// One boot in a fresh process; the process's start time in startedAt.
bool SpawnBoot(BootGoal goal, BootResult& result, int64_t& startedAt)
{
    const fs::path folder = GameBenchDataFolder();
    RemovePlayerFiles(folder);
    const std::string resultFile = folder.string() + "/boot-result.txt";
    fs::remove(resultFile);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + std::to_string(goal) + " " + folder.string() + " "
        + resultFile);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--benchmark_filter=^GameBootChild/";
    char* argv[] = { program.data(), filter.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    startedAt = SteadyNanoseconds();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool ended = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
    std::ifstream in(resultFile);
    const bool read = static_cast<bool>(in >> result.mReached >> result.mUpdates >> result.mDraws
        >> result.mWallSeconds >> result.mLoadedAt);
    RemovePlayerFiles(folder);
    fs::remove(resultFile);
    return ended && read && result.mReached != 0;
}

} // namespace

// The first-run boot on the manual clock, entry to main menu: construction,
// company and game logo, the two slides, with the loading thread and every
// frame the main loop draws.
static void GameBootToMainMenu(benchmark::State& state)
{
    double updates = 0;
    double draws = 0;
    double seconds = 0;
    for (auto _ : state) {
        BootResult result;
        int64_t startedAt = 0;
        if (!SpawnBoot(GOAL_MAIN_MENU, result, startedAt)) {
            state.SkipWithError("the main menu never came into view");
            return;
        }
        state.SetIterationTime(result.mWallSeconds);
        updates += result.mUpdates;
        draws += result.mDraws;
        seconds += result.mWallSeconds;
    }
    // How many updates the boot takes depends on how far the loading thread
    // got while the manual clock ran ahead.
    state.counters["updates"] = benchmark::Counter(updates, benchmark::Counter::kAvgIterations);
    state.counters["draws"] = benchmark::Counter(draws, benchmark::Counter::kAvgIterations);
    state.counters["updates_per_s"] = updates / seconds;
}
BENCHMARK(GameBootToMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// On the system's clock: from the process start to gLoadingComplete while
// the company logo runs, beside the 2.55 s its fade-in takes.
static void GameBootLoadingOnSystemClock(benchmark::State& state)
{
    double loaded = 0;
    for (auto _ : state) {
        BootResult result;
        int64_t startedAt = 0;
        if (!SpawnBoot(GOAL_LOADING_COMPLETE, result, startedAt) || result.mLoadedAt == 0) {
            state.SkipWithError("loading never completed");
            return;
        }
        const double seconds = static_cast<double>(result.mLoadedAt - startedAt) / 1e9;
        state.SetIterationTime(seconds);
        loaded += seconds;
    }
    state.counters["loaded_s"] = benchmark::Counter(loaded, benchmark::Counter::kAvgIterations);
    state.counters["logo_fade_in_s"] = kLogoFadeInSeconds;
    state.counters["share_of_fade_in"]
        = benchmark::Counter(loaded / kLogoFadeInSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(GameBootLoadingOnSystemClock)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
