/*
 * Runs a fresh play session per benchmark iteration, set up while the timer is paused, and times
 * each step on its own inside the measured stretch, so the rate also carries the cost of the clock
 * reads.
 */
#pragma once

#include "game/play/testing/PlayScript.h"
#include "game/play/testing/PlaySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Plays the level headless for updates updates with the script and reports
// updates per second with the 50th and 99th percentile of one update in
// microseconds.
inline void RunTimedPlay(benchmark::State& state, int mode, const Kolvi::LevelData& level,
    const std::vector<Kolvi::ScriptEvent>& script, int updates,
    const Kolvi::SessionProfile& profile = Kolvi::SessionProfile())
{
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(updates));
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        Kolvi::PlaySession session;
        if (!session.Start(level, mode, 5, profile, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        session.SetScript(script);
        // Emptied per iteration, so the percentiles describe the last session only, while the rate
        // covers them all. The capacity reserved above remains, which keeps reallocation out of
        // the timed loop.
        micros.clear();
        state.ResumeTiming();
        for (int update = 0; update < updates; ++update) {
            const auto before = std::chrono::steady_clock::now();
            session.Step();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["updates_per_second"]
        = benchmark::Counter(static_cast<double>(updates) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        // Integer arithmetic keeps the index below the size: 1000 samples give 990, a single
        // sample gives 0.
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
}
