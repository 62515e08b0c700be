#include "game/play/Game.h"

namespace Kolvi {

// The chains, the arcade grid, the fenix runners, the bonuses, the drawn
// tracks and the saved games are play logic of their own; until it is in,
// these change nothing and the tick goes on with its common end.

bool CGame::UpdateChains()
{
    return false;
}

bool CGame::UpdateArcade()
{
    return false;
}

void CGame::LaunchFenix(int32_t) { }

uint32_t CGame::RemoveColor(uint32_t)
{
    return 0;
}

void CGame::LaunchChain(int32_t, bool) { }

void CGame::BuildStartChain(int32_t) { }

void CGame::AddGridRows(bool) { }

void CGame::PrerenderTrack() { }

void CGame::LoadGame() { }

void CGame::PlaceBonus(int32_t) { }

} // namespace Kolvi
