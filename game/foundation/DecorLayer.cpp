/*
 * Holds the decoration lists shared by the menus and the level loading, and sorts each new
 * decoration into the back or front layer. Each one is stored with a pointer to a global shift
 * rather than its value, so it follows later scrolling without being updated.
 */
#include "game/foundation/DecorLayer.h"

#include <cstring>

namespace Kolvi {

DecorLayer gDecorBack;
DecorLayer gDecorFront;
DecorLayer gPrevDecorBack;
DecorLayer gPrevDecorFront;
std::atomic<uint8_t> gDecorState { DECOR_UNSET };
int32_t gFrontLayerShift = 0;
int32_t gMiddleLayerShift = 0;

void DecorLayer::Add(Image* image, const DecorEntry& entry, int32_t* shift)
{
    // One index must name the same decoration in all three lists, so they are only changed
    // together.
    mImages.push_back(image);
    mEntries.push_back(entry);
    mShifts.push_back(shift);
}

void DecorLayer::Clear()
{
    mImages.clear();
    mEntries.clear();
    mShifts.clear();
}

void DecorLayer::Swap(DecorLayer& other) noexcept
{
    mImages.swap(other.mImages);
    mEntries.swap(other.mEntries);
    mShifts.swap(other.mShifts);
}

namespace {

bool FollowsMiddleLayer(const DecorEntry& entry, int32_t stage)
{
    if (stage != 3)
        return false;
    for (const char* key : { "dekor1_2", "dekor2_2", "dekor3_2", "dekor4_2" }) {
        // The comparison is bounded by the field size because a stored key may have no terminator.
        if (std::strncmp(entry.mImageKey, key, sizeof(entry.mImageKey)) == 0)
            return true;
    }
    return false;
}

} // namespace

DecorKey::DecorKey(const DecorEntry& entry)
{
    // The copy leaves the extra last byte of mText at zero, which ends even a key that fills its
    // field.
    std::memcpy(mText, entry.mImageKey, sizeof(entry.mImageKey));
}

void AddLevelDecoration(Image* image, const DecorEntry& entry, int32_t stage)
{
    if (entry.mBehind != 0)
        gDecorBack.Add(image, entry, &gFrontLayerShift);
    else
        gDecorFront.Add(image, entry, FollowsMiddleLayer(entry, stage) ? &gMiddleLayerShift : &gFrontLayerShift);
}

} // namespace Kolvi
