#pragma once

#include "game/foundation/DataRecords.h"

#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

// The main data file's header: window size, product name, subtitle,
// settings-key prefix and the text table's base name.
DataFileHeader MainHeader();
bool WriteMainDataFile(OutputTree& out);

// The internet shortcuts the main menu's four buttons open, in the program
// folder: "website.url", "tellafriend.url", "subscribe.url", "moregames.url".
// There is no "play.url": the program would open it at every exit.
const std::vector<std::string>& UrlFileNames();
std::string UrlFileText(const std::string& name);
bool WriteUrlFiles(OutputTree& out);

} // namespace Kolvi::Datagen
