#pragma once

#include "game/foundation/FlyerSet.h"

#include <cstdint>

namespace Kolvi {

// The flying vorns as the game screen drives them besides the screens' calls:
// emptied at every level start, and written out whole (the saved game's
// flyer block, which the game's state checks read too).
class GameFlyerSet : public FlyerSet {
public:
    virtual void Clear() = 0;
    // Bytes of the block Write makes; 0 for an empty set (no block).
    virtual int32_t SavedSize() = 0;
    virtual void Write(uint8_t* out) = 0;
    // Restores the set from a block of size bytes as Write makes it: the
    // four header fields, then the whole records that follow.
    virtual void Read(const uint8_t* in, uint32_t size) = 0;
};

} // namespace Kolvi
