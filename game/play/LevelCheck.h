#pragma once

#include "game/foundation/LevelData.h"

#include <string>

namespace Kolvi {

// Whether a level read from a file can be played in the mode with the
// variant: every count and value the play logic divides or indexes by is in
// range. False, with the reason in why when given, otherwise.
bool IsPlayableLevel(const LevelData& level, int variant, int mode, int windowWidth, std::string* why = nullptr);

} // namespace Kolvi
