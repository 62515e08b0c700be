#pragma once

#include <string>

namespace Kolvi {

// The running program's files of its user: what it writes for the player
// (profiles, high scores, saved games, records), its recordings and its
// reports go to the user's data folder, its caches to the user's cache
// folder (platform/UserFolders.h), each named from the settings key. The
// program's own folder, the working folder, is only read. Where the
// platform knows no folder (an empty key, the fakes unless a test sets
// one), those files stay in the working folder under relative names.

// Takes the folders for the settings key and makes them (the data folder
// 0700, as the settings folder is). A data folder that cannot be made or
// written is said on stderr in one line naming it; the program goes on, and
// what it writes there fails as it would into a missing folder. The sound
// cache moves to the cache folder.
void SetUpUserFiles(const std::string& settingsKey);
// The data folder; empty for the working folder.
const std::string& UserDataFolder();
// name in the data folder (see PathInFolder).
std::string UserDataPath(const std::string& name);
// The crash report's file ("crash.txt" in the data folder), held in static
// storage: a crash handler reads it without the heap.
const char* CrashFilePath();

} // namespace Kolvi
