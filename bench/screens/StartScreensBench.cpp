// The map screen (page 4 with its 50 markers, sparks and flock) and the help
// screen with its demo, at 32-bit and 565 (see ScreenBench.h). Each should
// stay well inside the 10 ms tick.
#include "screens/ScreenBench.h"

#include <cstdio>

using namespace Kolvi;

namespace {

// A profile that has reached the last page with every level.
PlayerProfile LastPageProfile()
{
    PlayerProfile profile;
    std::snprintf(profile.mName, sizeof(profile.mName), "bench");
    for (int mode = 0; mode < kModeCount; ++mode) {
        profile.mPass[mode] = 4;
        profile.mMaxPass[mode] = 4;
        profile.mStage[mode] = 5;
        profile.mLevel[mode] = 10;
        profile.mMaxStage[mode] = 5;
        profile.mMaxLevel[mode] = 10;
    }
    return profile;
}

void BM_MapScreen_32(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::X8R8G8B8(), SCREEN_MAP, -1, { LastPageProfile() }, 0, 0);
}
void BM_MapScreen_565(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::R5G6B5(), SCREEN_MAP, -1, { LastPageProfile() }, 0, 0);
}
void BM_HelpScreen_32(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::X8R8G8B8(), SCREEN_HELP, 100, { LastPageProfile() }, 0, 0);
}
void BM_HelpScreen_565(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::R5G6B5(), SCREEN_HELP, 100, { LastPageProfile() }, 0, 0);
}

} // namespace

BENCHMARK(BM_MapScreen_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MapScreen_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HelpScreen_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HelpScreen_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
