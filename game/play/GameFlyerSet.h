#pragma once

#include "game/foundation/FlyerSet.h"

#include <cstdint>

namespace Kolvi {

struct Piece;

// The flying vorns as the game screen drives them besides the screens' calls:
// emptied at every level start, and written out whole (the saved game's
// flyer block, which the game's state checks read too).
class GameFlyerSet : public FlyerSet {
public:
    virtual void Clear() = 0;
    // Bytes of the block Write makes; 0 for an empty set (no block).
    virtual int32_t SavedSize() = 0;
    virtual void Write(uint8_t* out) = 0;
    // Restores a block Write made; a block of size bytes.
    virtual void Read(const uint8_t* in, uint32_t size) = 0;
    // Grid pieces that lost their hold start tumbling, one flyer each.
    virtual void AddReleased(Piece* const* pieces, int32_t count) = 0;
};

} // namespace Kolvi
