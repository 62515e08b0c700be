#pragma once

#include <cstdint>
#include <string>

namespace Kolvi {

struct LevelData;

// The player's record score of each level, kept in the user's data folder
// (platform/UserFilePaths.h): the program's level files are only read. Each
// level's record is a file of its own, "records/" + the level file's name
// below "data/levels/" with ".rec" for ".lev"
// ("records/adventure/level3-2.rec"), holding the score as a level file's
// last four bytes do (little-endian). An earlier version wrote the record
// into the level file itself: the level's own four bytes count where the
// player has no record file.

// The record file's name in the data folder of a level file; empty for a
// name that gets none (an absolute one, one with a ".." part, a "\" or a
// control byte).
std::string LevelRecordName(const char* levelFileName);
// Where that file lies (platform/UserFilePaths.h); empty for none.
std::string LevelRecordPath(const char* levelFileName);
// The level's record: the player's stored one where a record file holds
// one (exactly four bytes), else fallback (the level file's own).
uint32_t ReadLevelRecord(const char* levelFileName, uint32_t fallback);
// Stores score as the level's record when it is greater than the level's
// record score, replacing the record file whole. True only when the new
// record is on the disk; the level in memory is not changed.
bool UpdateLevelRecord(const char* levelFileName, const LevelData* level, uint32_t score);

} // namespace Kolvi
