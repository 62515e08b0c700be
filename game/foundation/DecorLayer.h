#pragma once

#include "game/foundation/LevelData.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kolvi {

class Image;

// The adventure decorations of one depth: three parallel lists, one entry per
// decoration: its image (from the shared layout, not owned, may be null), a
// copy of its DecorEntry and the landscape shift it follows (gFrontLayerShift
// or gMiddleLayerShift).
struct DecorLayer {
    std::vector<Image*> mImages;
    std::vector<DecorEntry> mEntries;
    std::vector<int32_t*> mShifts;

    void Add(Image* image, const DecorEntry& entry, int32_t* shift);
    // Empties the three lists.
    void Clear();
    // Exchanges the three lists with those of other.
    void Swap(DecorLayer& other) noexcept;
    size_t Size() const { return mEntries.size(); }
    bool Empty() const { return mEntries.empty(); }
};

// Display states of the decorations (gDecorState).
constexpr uint8_t DECOR_HIDDEN = 0;
constexpr uint8_t DECOR_IN_PLACE = 1;
constexpr uint8_t DECOR_ARRIVING = 3; // a pan brings the new level in
constexpr uint8_t DECOR_UNSET = 255; // nothing built yet

// The current level's decorations, drawn behind and in front of the
// landscape, and the previous level's, shown while a pan brings the new ones
// in. Main thread, except that the loading thread fills the current two
// before it marks loading complete.
extern DecorLayer gDecorBack;
extern DecorLayer gDecorFront;
extern DecorLayer gPrevDecorBack;
extern DecorLayer gPrevDecorFront;
// Display state of the decorations: DECOR_HIDDEN, DECOR_IN_PLACE,
// DECOR_ARRIVING; DECOR_UNSET at start. The loading thread sets it once its
// lists are complete.
extern std::atomic<uint8_t> gDecorState;

// Scroll shifts of the landscape's front and middle layers; a decoration
// follows one of them.
extern int32_t gFrontLayerShift;
extern int32_t gMiddleLayerShift;

// Appends a level's decoration to gDecorBack (flagged entries, on the front
// layer's shift) or gDecorFront: on stage number 3 "dekor1_2" to "dekor4_2"
// follow the middle layer, everything else the front layer.
void AddLevelDecoration(Image* image, const DecorEntry& entry, int32_t stage);
// The entry's key as a terminated text (a stored key may fill its field).
struct DecorKey {
    char mText[sizeof(DecorEntry::mImageKey) + 1] = {};
    explicit DecorKey(const DecorEntry& entry);
};

} // namespace Kolvi
