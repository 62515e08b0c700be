#include "game/foundation/DecorLayer.h"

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

} // namespace Kolvi
