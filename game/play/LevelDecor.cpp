#include "game/foundation/DecorLayer.h"
#include "game/play/Game.h"

namespace Kolvi {

void CGame::TakeLevelDecorations(const LevelVariant& variant, int32_t stage)
{
    // The landscape shows the previous level's decorations while it pans.
    if (!gDecorFront.Empty())
        gDecorFront.Swap(gPrevDecorFront);
    if (!gDecorBack.Empty())
        gDecorBack.Swap(gPrevDecorBack);
    gDecorFront.Clear();
    gDecorBack.Clear();
    for (const DecorEntry& entry : variant.mDecor)
        AddLevelDecoration(GetSharedImage(DecorKey(entry).mText), entry, stage);
}

} // namespace Kolvi
