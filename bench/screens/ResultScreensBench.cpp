// The stage complete screen (kind 2: 100 petals, bursts running, three
// bobbing lines) and the level statistics screen revealed to its last step,
// at 32-bit and 565 (see ScreenBench.h). Each should stay well inside the
// 10 ms tick.
#include "screens/ScreenBench.h"

#include <cstdio>

using namespace Kolvi;

namespace {

// A profile in the middle of the adventure.
PlayerProfile MidGameProfile()
{
    PlayerProfile profile;
    std::snprintf(profile.mName, sizeof(profile.mName), "bench");
    for (int mode = 0; mode < kModeCount; ++mode) {
        profile.mPass[mode] = 1;
        profile.mMaxPass[mode] = 1;
        profile.mStage[mode] = 3;
        profile.mLevel[mode] = 4;
        profile.mMaxStage[mode] = 3;
        profile.mMaxLevel[mode] = 4;
    }
    return profile;
}

// The statistics screen reveals a step every 30 updates up to step 8.
constexpr int kRevealUpdates = 8 * 30 + 10;
// Bursts start every 50 updates and live 220: a few are running.
constexpr int kBurstUpdates = 300;

void BM_StageScreen_32(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::X8R8G8B8(), SCREEN_STAGE, 2, { MidGameProfile() }, 0, kBurstUpdates);
}
void BM_StageScreen_565(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::R5G6B5(), SCREEN_STAGE, 2, { MidGameProfile() }, 0, kBurstUpdates);
}
void BM_StatisticsScreen_32(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::X8R8G8B8(), SCREEN_NEXT_LEVEL, -1, { MidGameProfile() }, 0, kRevealUpdates);
}
void BM_StatisticsScreen_565(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::R5G6B5(), SCREEN_NEXT_LEVEL, -1, { MidGameProfile() }, 0, kRevealUpdates);
}

} // namespace

BENCHMARK(BM_StageScreen_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StageScreen_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StatisticsScreen_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StatisticsScreen_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
