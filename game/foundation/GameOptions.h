#pragma once

#include <cstdint>

namespace Kolvi {

// The player's options, copied from and to the current profile.
extern uint8_t gOptionFullscreen;
extern uint8_t gOptionCustomCursor;
extern uint8_t gOptionAcceleration;

// The text put between digit groups of every grouped number: one character
// and its terminator; "," until the text table's "razdel" replaces it.
extern char gDigitSeparator[2];

} // namespace Kolvi
