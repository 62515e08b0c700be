#pragma once

#include "framework/geometry/Color.h"

namespace Kolvi {

// The eight piece colours, opaque: white, red, yellow, green, light blue,
// blue, pink, near-black.
extern const Color gPieceColors[8];

// Petals in the piece colour at (x, y) (a 32 x 32 spawn box there): 1 to 3
// small ones, or exactly 2 big ones. Each adds one started emitter to
// gParticleEffect; a colour outside 0-7 is white.
void BurstAtPiece(float x, float y, int colour);
void BigBurstAtPiece(float x, float y, int colour);
// A collected coin: 20 specks of gold dust and 3 sparks at (x, y).
void CoinPuffAt(int x, int y);

} // namespace Kolvi
