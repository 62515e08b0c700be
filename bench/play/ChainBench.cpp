// Chains at work, headless without drawing: a busy action level (three long
// tracks fed without end, a shot at every chance from a sweeping aim, a bonus
// every 200 updates) and an adventure level whose back, slow and stop bonuses
// keep firing. Each run is 20,000 updates; besides updates per second it
// reports the 50th and 99th percentile of one update in microseconds.
#include "play/TimedPlay.h"

#include "game/foundation/GameIds.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlayScript.h"
#include "game/play/testing/PlaySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kUpdates = 20000;

// The fixture level with tracks copies of its track, each lengthened by a
// straight run back across the window.
Kolvi::LevelData LongLevel(int mode, int tracks, int32_t chainLength, int32_t bonusInterval,
    std::initializer_list<int> bonusKinds)
{
    Kolvi::LevelData level = Kolvi::MakeFixtureLevel(mode);
    Kolvi::TrackData track = level.mTracks[0];
    const Kolvi::TrackPoint end = track.mPoints.back();
    for (int i = 1; i <= 20; ++i)
        track.mPoints.push_back({ end.mX, end.mY + 4.0f * static_cast<float>(i) });
    for (int i = 1; i <= 125; ++i)
        track.mPoints.push_back({ end.mX - 4.0f * static_cast<float>(i), end.mY + 80.0f });
    track.mEndX = static_cast<int32_t>(track.mPoints.back().mX);
    track.mEndY = static_cast<int32_t>(track.mPoints.back().mY);
    track.mFirstMark = static_cast<float>(track.mPoints.size()) * 0.5f;
    track.mSecondMark = static_cast<float>(track.mPoints.size()) * 0.75f;
    level.mTracks.assign(static_cast<size_t>(tracks), track);
    for (int t = 0; t < tracks; ++t)
        level.mTracks[static_cast<size_t>(t)].mIndex = t;
    for (Kolvi::LevelVariant& v : level.mVariants) {
        v.mTrackCount = static_cast<uint32_t>(tracks);
        v.mChainLength = chainLength;
        v.mBonusInterval = bonusInterval;
        v.mScoreTarget = 100000000;
        std::fill(std::begin(v.mBonusFlags), std::end(v.mBonusFlags), 0);
        for (int kind : bonusKinds)
            v.mBonusFlags[kind - 1] = 1;
    }
    return level;
}

// The aim sweeps across the upper half; a click every 25 updates.
std::vector<Kolvi::ScriptEvent> Sweep()
{
    std::string text;
    for (int update = 300; update < kUpdates; update += 25) {
        const int x = 120 + (update * 7) % 560;
        const int y = 120 + (update * 3) % 220;
        text += std::to_string(update) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        text += std::to_string(update + 1) + " down " + std::to_string(x) + " " + std::to_string(y) + " 1\n";
        text += std::to_string(update + 2) + " up " + std::to_string(x) + " " + std::to_string(y) + " 1\n";
    }
    std::vector<Kolvi::ScriptEvent> events;
    std::string error;
    Kolvi::ParseScript(text, events, error);
    return events;
}

void RunChains(benchmark::State& state, int mode, const Kolvi::LevelData& level)
{
    RunTimedPlay(state, mode, level, Sweep(), kUpdates);
}

void BusyActionLevel(benchmark::State& state)
{
    RunChains(state, Kolvi::MODE_ACTION, LongLevel(Kolvi::MODE_ACTION, 3, 25, 200, { 1, 2, 3, 6, 7, 8, 10, 12 }));
}

void AdventureBonusTimers(benchmark::State& state)
{
    RunChains(state, Kolvi::MODE_ADVENTURE, LongLevel(Kolvi::MODE_ADVENTURE, 2, 60, 60, { 1, 2, 3 }));
}

} // namespace

BENCHMARK(BusyActionLevel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AdventureBonusTimers)->Unit(benchmark::kMillisecond)->Iterations(1);
