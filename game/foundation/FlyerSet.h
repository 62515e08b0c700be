#pragma once

#include <cstdint>

namespace Kolvi {

class Graphics;

// A set of flying vorns as the screens drive it: the menu flyers that cross
// every screen and the decorative vorns that leave their wires. Positions are
// in screen pixels, ticks the caller's update count.
class FlyerSet {
public:
    virtual ~FlyerSet() = default;

    // One flyer from (x, y) in the given piece colour; the sign of speed is
    // the direction (negative: leftwards), its magnitude the size class.
    virtual void Launch(int8_t speed, int32_t x, int32_t y, int32_t colour) = 0;
    // A decorative vorn taking off from point; direction 1 flies left, any
    // other value right.
    virtual void SpawnAt(const float point[2], int32_t colour, uint8_t direction) = 0;
    virtual void Update(int32_t tick) = 0;
    // The larger flyers speed up a little (called every tick while the game
    // screen exists).
    virtual void Drift() = 0;
    // dx is added to every x.
    virtual void Draw(Graphics* g, float dx) = 0;
    // Hits every flyer under point; whether any was hit.
    virtual bool Hit(const float point[2], bool inGame) = 0;
    // The number of elements, free slots included.
    virtual int32_t ElementCount() const = 0;
    // 0: flyers are appended and removed as they go; otherwise a fixed array
    // of that many slots.
    virtual int32_t SlotCount() const = 0;
    virtual void SetSlotCount(int32_t count) = 0;
};

// The shared sets; null while the application's sets do not exist
// (ProgramFlyers, made by the application before any screen).
extern FlyerSet* gMenuFlyers;
extern FlyerSet* gLeavingVorns;

} // namespace Kolvi
