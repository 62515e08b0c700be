// The main menu (six flock rows; its thirteen buttons are widgets of their
// own, not part of this draw) and the player list holding 50 names, at
// 32-bit and 565 (see ScreenBench.h). Each should stay well inside the 10 ms
// tick.
#include "screens/ScreenBench.h"

#include <cstdio>

using namespace Kolvi;

namespace {

std::vector<PlayerProfile> Players(int count)
{
    std::vector<PlayerProfile> players(count);
    for (int i = 0; i < count; ++i) {
        std::snprintf(players[i].mName, sizeof(players[i].mName), "player%02d", i);
        for (int mode = 0; mode < kModeCount; ++mode) {
            players[i].mStage[mode] = 1;
            players[i].mLevel[mode] = 1;
        }
    }
    return players;
}

void BM_MainMenu_32(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::X8R8G8B8(), SCREEN_MAIN_MENU, -1, Players(1), 0, 0);
}
void BM_MainMenu_565(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::R5G6B5(), SCREEN_MAIN_MENU, -1, Players(1), 0, 0);
}
void BM_PlayerList_32(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::X8R8G8B8(), SCREEN_PLAYER, 100, Players(50), 0, 0);
}
void BM_PlayerList_565(benchmark::State& state)
{
    RunScreenBench(state, DDPixelFormat::R5G6B5(), SCREEN_PLAYER, 100, Players(50), 0, 0);
}

} // namespace

BENCHMARK(BM_MainMenu_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MainMenu_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlayerList_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlayerList_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);
