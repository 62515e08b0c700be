#pragma once

#include "game/play/testing/Scenario.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kolvi {

class MemoryImage;
class PlaySession;

// Drawing while a scenario runs, as the main loop does at speed 1.0: one
// frame after every mPeriod updates into an 800 x 600 memory screen. What is
// drawn changes nothing; every Rand drawn inside CGame::Draw is counted.
struct DrawOption {
    int32_t mPeriod = 9;
    int32_t mFrames = 0; // frames drawn
    int32_t mRandDraws = 0; // Rand draws made inside CGame::Draw
};

// The period a drawn run uses in this build: 9, or fewer frames where the
// sanitizers make each one slow.
int32_t DrawnRunPeriod();

// RunScenario with drawing, on a session with the drawing art; a period of
// 0 draws nothing and adds no art.
bool RunScenarioDrawn(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests,
    std::string& error, DrawOption& option, std::vector<std::string>* dumps = nullptr,
    ScenarioEnding* ending = nullptr);

// One frame of the session's game into screen (made 800 x 600 and cleared
// first); the number of Rand draws made inside CGame::Draw.
int32_t DrawSessionFrame(PlaySession& session, MemoryImage& screen);

// The digest of the screen's 32-bit pixels.
uint64_t ScreenDigest(MemoryImage& screen);

} // namespace Kolvi
