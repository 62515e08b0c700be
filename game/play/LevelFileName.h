#pragma once

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// The first number of a level's file name: gLevelFileNumbers by pass x 5 +
// stage in the chain modes, by stage in arcade mode; -1 outside the table.
int32_t LevelFileNumber(int mode, int32_t pass, int32_t stage);

// "data/levels/<adventure|arcade|action>/level<number>-<level>.lev" into out
// (cut to size bytes with its terminator); false for a mode outside 0-2.
bool FormatLevelFileName(char* out, size_t size, int mode, int32_t number, int32_t level);

} // namespace Kolvi
