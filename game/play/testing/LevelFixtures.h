#pragma once

#include "game/foundation/LevelData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

// A small level of the mode, the same in every variant: one track of about
// 550 points winding down the window with dots, a straight and a tube, four
// colours, a deflector and two coin spots (arcade: 19 columns on a short
// track, one coin spot).
LevelData MakeFixtureLevel(int mode);

// What a scenario may change of the fixture level; 0 keeps the mode's own.
struct FixtureShape {
    int32_t mTracks = 1; // 2 or 3: tracks of three rows each, in bands down the window
    int32_t mChainLength = 0;
    int32_t mScoreTarget = 0;
    int32_t mColours = 0; // the first n of the 8 colours
    int32_t mBonusInterval = 0;
    std::vector<int32_t> mBonusKinds; // bonus piece kinds 1 to 15 placed; none: pause and back
};

constexpr int32_t kMostFixtureTracks = 3;

// The mode's fixture level with the shape's changes; one track and no other
// change is MakeFixtureLevel(mode) exactly.
LevelData MakeFixtureLevel(int mode, const FixtureShape& shape);

// The file the level start reads for the profile's pass, stage and level in
// the mode, relative to the working folder.
std::string LevelFileName(int mode, int pass, int stage, int level);

} // namespace Kolvi
