#include "game/play/Game.h"

namespace Kolvi {

// The arcade grid, the drawn tracks and the saved games are play logic of
// their own; until it is in, these change nothing and the tick goes on with
// its common end.

bool CGame::UpdateArcade()
{
    return false;
}

void CGame::AddGridRows(bool) { }

void CGame::PrerenderTrack() { }

} // namespace Kolvi
