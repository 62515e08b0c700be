#pragma once

#include "game/foundation/DataRecords.h"
#include "game/foundation/LevelData.h"

#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

enum class GameModeId { ADVENTURE, ARCADE, ACTION };

// "data/levels/adventure/level<f>-<l>.lev", likewise "arcade" and "action".
std::string LevelPath(GameModeId mode, int file, int level);
// "data/levels/map<page>.lev"
std::string MapPath(int page);

// A level file as written (end markers as the reader gives them back after
// its shift, before mirroring). Variant p of an adventure or action file f is
// played at pass p on the stage whose file number at that pass is f; arcade
// files are played on stage f at every pass.
LevelData MakeLevel(GameModeId mode, int file, int level);

// The map of page 0 to 4: one track whose 50 extra points are the page's
// level markers in order, the markers of stage s inside the slot where the
// page draws stage s.
LevelData MakeMap(int page);

// Where page draws stage 1 to 5: the rectangle (x, width, y, height) of the
// shared map piece the page puts in slot stage - 1.
LayoutRect MapStageSlot(int page, int stage);

// The tile size of the map's small marker; markers stand at least this far
// apart.
constexpr int kMapMarkerSize = 16;

bool WriteLevels(OutputTree& out);
// Every level and map file.
std::vector<std::string> LevelFiles();

} // namespace Kolvi::Datagen
