#include "game/foundation/GameGlobals.h"

namespace Kolvi {

std::atomic<bool> gLoadingComplete { false };
int gGameMode = 0;
int gCursorKind = 3;
Image* gCursorImages[kCursorKinds] = {};
uint8_t gCursorOutside = 0;

} // namespace Kolvi
