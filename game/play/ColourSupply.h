#pragma once

#include <cstdint>

namespace Kolvi {

// Draws from the running game's lists (gCurrentGame). An empty list, or no
// game, gives 0 without drawing.
int32_t RandomLevelColor();
int32_t RandomBonusKind();
// The colour for a new gun piece; preferEndangered favours the colours of the
// chain nearest its end.
int32_t PickGunColor(bool preferEndangered);

} // namespace Kolvi
