/*
 * Turns a player's position in the game into the path of a level file.
 */
#include "game/play/LevelFileName.h"

#include "game/foundation/GameIds.h"
#include "game/play/PlayGlobals.h"

#include <cstdio>

namespace Kolvi {

int32_t LevelFileNumber(int mode, int32_t pass, int32_t stage)
{
    // Multiplying in 64 bits keeps an extreme pass from overflowing before the range test; pass 2,
    // stage 3 gives index 13.
    const int64_t index = mode == MODE_ARCADE ? stage : static_cast<int64_t>(pass) * 5 + stage;
    return index >= 0 && index < 26 ? gLevelFileNumbers[index] : -1;
}

bool FormatLevelFileName(char* out, size_t size, int mode, int32_t number, int32_t level)
{
    static const char* const kFolders[] = { "adventure", "arcade", "action" };
    if (mode < 0 || mode > 2 || size == 0)
        return false;
    std::snprintf(out, size, "data/levels/%s/level%d-%d.lev", kFolders[mode], number, level);
    return true;
}

} // namespace Kolvi
