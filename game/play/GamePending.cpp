#include "game/play/Game.h"

namespace Kolvi {

// The saved games are play logic of their own; until they are in, this
// changes nothing.

void CGame::LoadGame() { }

} // namespace Kolvi
