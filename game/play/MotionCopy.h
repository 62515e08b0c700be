#pragma once

#include "game/play/Vorn.h"

namespace Kolvi {

// Moves a piece onto another's place in motion: the screen position, the
// track position and the speed. What it looks like and what it is stay its own
// (a refilled gun piece, a swapped rack piece, the aim ghost).
inline void CopyMotion(Piece& to, const Piece& from)
{
    to.mX = from.mX;
    to.mY = from.mY;
    to.mTrackPos = from.mTrackPos;
    to.mSpeed = from.mSpeed;
}

} // namespace Kolvi
