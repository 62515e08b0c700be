#pragma once

#include "game/foundation/LevelData.h"

#include <string>

namespace Kolvi {

// A small level of the mode, the same in every variant: one track of about
// 550 points winding down the window with dots, a straight and a tube, four
// colours, a deflector and two coin spots (arcade: 19 columns on a short
// track, one coin spot).
LevelData MakeFixtureLevel(int mode);

// The file the level start reads for the profile's pass, stage and level in
// the mode, relative to the working folder.
std::string LevelFileName(int mode, int pass, int stage, int level);

} // namespace Kolvi
