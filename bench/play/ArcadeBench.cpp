// The arcade grid at work, headless without drawing: 19 columns descending
// slowly with many rows, a shot at every cooldown from a sweeping aim and the
// released pieces flying off. 20,000 updates; besides updates per second it
// reports the 50th and 99th percentile of one update in microseconds.
#include "play/TimedPlay.h"

#include "game/foundation/GameIds.h"
#include "game/play/testing/LevelFixtures.h"

#include <string>
#include <vector>

namespace {

constexpr int kUpdates = 20000;

void FullArcadeGrid(benchmark::State& state)
{
    Kolvi::LevelData level = Kolvi::MakeFixtureLevel(Kolvi::MODE_ARCADE);
    // Slow enough that the field fills the window before it reaches the line.
    level.mTracks[0].mBaseSpeed = 3;
    level.mTracks[0].mSpeed = 0.03f;
    for (Kolvi::LevelVariant& v : level.mVariants) {
        v.mChainLength = 19;
        v.mScoreTarget = 100000000;
    }
    std::string text;
    for (int update = 300; update < kUpdates; update += 131) {
        const int x = 120 + (update * 7) % 560;
        const int y = 120 + (update * 3) % 220;
        text += std::to_string(update) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        text += std::to_string(update) + " down " + std::to_string(x) + " " + std::to_string(y) + " 1\n";
        text += std::to_string(update + 1) + " up " + std::to_string(x) + " " + std::to_string(y) + " 1\n";
    }
    std::vector<Kolvi::ScriptEvent> script;
    std::string error;
    Kolvi::ParseScript(text, script, error);
    Kolvi::SessionProfile profile;
    profile.mLives = 1000;
    RunTimedPlay(state, Kolvi::MODE_ARCADE, level, script, kUpdates, profile);
}

} // namespace

BENCHMARK(FullArcadeGrid)->Unit(benchmark::kMillisecond)->Iterations(1);
