#include "game/play/Game.h"

namespace Kolvi {

// Scoring, the fenix runners and the removal of a colour are the play logic
// of the level tick; until that logic is in, the code words that reach them
// change nothing.

void CGame::AddScore(int32_t) { }

void CGame::LaunchFenix(int32_t) { }

void CGame::RemoveColor(uint32_t) { }

} // namespace Kolvi
