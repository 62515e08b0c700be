#include "game/play/Game.h"

namespace Kolvi {

// The drawn tracks and the saved games are play logic of their own; until
// it is in, these change nothing.

void CGame::PrerenderTrack() { }

} // namespace Kolvi
