#pragma once

#include "game/foundation/DataRecords.h"

#include <string>
#include <utility>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

struct TextItem {
    const char* mKey;
    const char* mText; // Windows-1252
};

// The texts the screens, the game and the dialogs look up by fixed keys.
const std::vector<TextItem>& FixedTexts();

// A tip shown after a level: its text, and for some a picture in the shared
// layout under the same key.
struct TipItem {
    const char* mKey;
    const char* mText;
    bool mPicture;
};
const std::vector<TipItem>& Tips();

// The name of every level variant: "name_stage_<stage>_<level>_<pass>" for
// stage 1-5, level 1-10, pass 1-5, made from word lists per stage.
std::vector<std::pair<std::string, std::string>> LevelNames();

// The whole text table in file order: fixed texts, tips, level names.
std::vector<TextEntry> TextTable();

// False with a message when a key or a text does not fit its field or a key
// is given twice.
bool CheckTextSizes(std::string& error);

// data/<table name>.ddt
bool WriteTextTable(OutputTree& out);
std::string TextTablePath();

} // namespace Kolvi::Datagen
