/*
 * Defines the state that the loading and main threads share and the cursor state, and returns the
 * current profile as a pointer that may be null.
 */
#include "game/foundation/GameGlobals.h"

#include "game/foundation/Profiles.h"

namespace Kolvi {

std::atomic<bool> gLoadingComplete { false };
int gGameMode = 0;
int gCursorKind = 3;
Image* gCursorImages[kCursorKinds] = {};
uint8_t gCursorOutside = 0;

PlayerProfile* CurrentProfile()
{
    return HasCurrentProfile() ? &*gCurrentProfile : nullptr;
}

PlayerProfile* CurrentModeProfile()
{
    return IsModeIndex(gGameMode) ? CurrentProfile() : nullptr;
}

} // namespace Kolvi
