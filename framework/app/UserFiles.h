#pragma once

#include "platform/AtomicFile.h"

#include <cstddef>
#include <string>

namespace Kolvi {

// The running program's files of its user: what it writes for the player
// (profiles, high scores, saved games, records), its recordings and its
// reports go to the user's data folder, its caches to the user's cache
// folder (platform/UserFolders.h), each named from the settings key. The
// program's own folder, the working folder, is only read. Where the
// platform knows no folder (an empty key, the fakes unless a test sets
// one), those files stay in the working folder under relative names.

// The longest name, below the data folder, of a file a program writes
// there, the temporary of a replace included: the game's saved games,
// "save/" and up to 58 characters, written through a temporary. A data
// folder whose path leaves no room for it is refused.
constexpr size_t kLongestUserDataName = 63 + kReplaceTempNameExtra;

// Takes the folders for the settings key and makes them the user's own,
// closed to others, as the settings folder is (a link to a folder of the
// user's serves as that folder; a folder the user made read-only stays
// so). A data folder that cannot be made, is not the user's own, cannot be
// written or is too long for its files' paths is said on stderr in one line
// naming it; the program goes on, no crash report is written, and what it
// writes there fails as it would into a missing folder. The sound cache
// moves to the cache folder, and so do the caches of the libraries below
// the program (ProgramCacheFolder) when the cache folder is the user's own.
void SetUpUserFiles(const std::string& settingsKey);
// The data folder; empty for the working folder.
const std::string& UserDataFolder();
// name in the data folder (see PathInFolder).
std::string UserDataPath(const std::string& name);
// The crash report's file ("crash.txt" in the data folder), held in static
// storage: a crash handler reads it without the heap.
const char* CrashFilePath();

} // namespace Kolvi
