/*
 * Defines the two shared flyer set pointers, null at program start.
 */
#include "game/foundation/FlyerSet.h"

namespace Kolvi {

FlyerSet* gMenuFlyers = nullptr;
FlyerSet* gLeavingVorns = nullptr;

} // namespace Kolvi
