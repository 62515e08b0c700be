// The headless play harness's own cost: the fixture level of each mode run
// for 20,000 updates (intro, bar, coin cycles) with a state digest every 500
// updates. The counter updates_per_second is of the whole run.
#include "game/foundation/GameIds.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlayScript.h"
#include "game/play/testing/PlaySession.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kUpdates = 20000;
constexpr int kCheckpoint = 500;

void PlayHarness(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    std::vector<Kolvi::ScriptEvent> script;
    std::string error;
    Kolvi::ParseScript("20 move 300 250\n260 move 420 180\n300 wheel 1\n400 down 420 180 1\n402 up 420 180 1\n",
        script, error);
    uint64_t sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Kolvi::PlaySession session;
        if (!session.Start(Kolvi::MakeFixtureLevel(mode), mode, 7, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        session.SetScript(script);
        state.ResumeTiming();
        for (int update = 1; update <= kUpdates; ++update) {
            session.Step();
            if (update % kCheckpoint == 0)
                sink ^= session.Digest();
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["updates_per_second"]
        = benchmark::Counter(static_cast<double>(kUpdates) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(PlayHarness)->Arg(Kolvi::MODE_ADVENTURE)->Arg(Kolvi::MODE_ARCADE)->Arg(Kolvi::MODE_ACTION)->Unit(benchmark::kMillisecond);
