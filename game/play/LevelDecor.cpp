#include "game/foundation/DecorLayer.h"
#include "game/play/Game.h"

#include <cstring>

namespace Kolvi {

namespace {

    // On stage 3 these decorations follow the landscape's middle layer.
    bool FollowsMiddleLayer(const DecorEntry& entry, int32_t stage)
    {
        if (stage != 3)
            return false;
        for (const char* key : { "dekor1_2", "dekor2_2", "dekor3_2", "dekor4_2" }) {
            if (std::strncmp(entry.mImageKey, key, sizeof(entry.mImageKey)) == 0)
                return true;
        }
        return false;
    }

} // namespace

void CGame::TakeLevelDecorations(const LevelVariant& variant, int32_t stage)
{
    // The landscape shows the previous level's decorations while it pans.
    if (!gDecorFront.Empty())
        gDecorFront.Swap(gPrevDecorFront);
    if (!gDecorBack.Empty())
        gDecorBack.Swap(gPrevDecorBack);
    gDecorFront.Clear();
    gDecorBack.Clear();
    for (const DecorEntry& entry : variant.mDecor) {
        char key[sizeof(entry.mImageKey) + 1] = {};
        std::memcpy(key, entry.mImageKey, sizeof(entry.mImageKey));
        Image* image = GetSharedImage(key);
        if (entry.mBehind != 0)
            gDecorBack.Add(image, entry, &gFrontLayerShift);
        else
            gDecorFront.Add(image, entry, FollowsMiddleLayer(entry, stage) ? &gMiddleLayerShift : &gFrontLayerShift);
    }
}

} // namespace Kolvi
