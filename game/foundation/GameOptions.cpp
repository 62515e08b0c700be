/*
 * Defines the option flags, all on at start, and the digit separator.
 */
#include "game/foundation/GameOptions.h"

namespace Kolvi {

uint8_t gOptionFullscreen = 1;
uint8_t gOptionCustomCursor = 1;
uint8_t gOptionAcceleration = 1;
char gDigitSeparator[2] = ",";

} // namespace Kolvi
