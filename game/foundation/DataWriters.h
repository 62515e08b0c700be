#pragma once

#include "game/foundation/DataRecords.h"
#include "game/foundation/LevelData.h"

#include <string>
#include <vector>

namespace Kolvi {

// Writers of the game's data files, each the exact inverse of its reader: the
// main data file, the text table, a layout table and a level file. Bytes the
// readers skip are written as zeros. A writer refuses what its reader could
// not hold (a text field without room for its terminator, more layout entries
// than a layout holds, a float that is not finite, a file over 2 GB): it
// returns false and, when error is given, says why. The Save forms replace the
// file whole or leave it as it was.

bool EncodeDataFile(const DataFileHeader& header, std::string& bytes, std::string* error = nullptr);
bool SaveDataFile(const std::string& path, const DataFileHeader& header, std::string* error = nullptr);

bool EncodeTextTable(const std::vector<TextEntry>& entries, std::string& bytes, std::string* error = nullptr);
bool SaveTextTable(
    const std::string& path, const std::vector<TextEntry>& entries, std::string* error = nullptr);

bool EncodeLayoutTable(
    const std::vector<LayoutEntry>& entries, std::string& bytes, std::string* error = nullptr);
bool SaveLayoutTable(
    const std::string& path, const std::vector<LayoutEntry>& entries, std::string* error = nullptr);

// A complete level file: the header words, the five variant blocks with their
// decorations, spots and events, the tracks with their points, items, markers,
// extra points and skipped bytes, and the record score last. Every count is
// taken from its list (variant 0's track count from mTracks); the other
// variants keep their own track counts. End markers are written so that the
// reader's (-75, -65) shift gives them back; speeds come from mBaseSpeed.
bool EncodeLevel(const LevelData& level, std::string& bytes, std::string* error = nullptr);
bool SaveLevel(const std::string& path, const LevelData& level, std::string* error = nullptr);

} // namespace Kolvi
