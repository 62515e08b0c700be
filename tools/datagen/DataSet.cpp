/*
 * Turns level file numbers back into stages and builds the keys of the level names.
 */
#include "tools/datagen/DataSet.h"

namespace Kolvi::Datagen {

int StageOfVariant(int file, int pass)
{
    // Pass 4 has file 4 at index 23, so stage 3.
    for (int stage = 1; stage <= kStageCount; ++stage)
        if (kLevelFileNumbers[pass * 5 + stage] == file)
            return stage;
    return file;
}

std::string LevelNameKey(int stage, int level, int pass)
{
    return "name_stage_" + std::to_string(stage) + "_" + std::to_string(level) + "_" + std::to_string(pass + 1);
}

} // namespace Kolvi::Datagen
