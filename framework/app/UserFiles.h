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
// one), those files stay in the working folder under relative names. Where
// each file goes, and whether it may be written there, is asked of
// platform/UserFilePaths.h when it is read or written.

// The longest name, below the data folder, of a file a program writes
// there, the temporary of a replace included: the game's saved games,
// "save/" and up to 58 characters, written through a temporary. A data
// folder whose path leaves no room for it is refused.
constexpr size_t kLongestUserDataName = 63 + kReplaceTempNameExtra;

// Takes the folders for the settings key and records them in
// platform/UserFilePaths.h. A folder that is missing is made the user's own
// (0700, missing parents too); one that is there keeps its mode, and a link
// to a folder of the user's serves as that folder. A data folder that
// cannot be made, is not the user's own, cannot be written or is too long
// for its files' paths is said on stderr in one line naming it; the program
// goes on, reading its files there where it can and writing nothing
// anywhere below it (no crash report either). A cache folder that cannot
// be written costs decoding again, nothing more: its caches, and those of
// the libraries below the program (Xlib's Compose table), are not kept.
void SetUpUserFiles(const std::string& settingsKey);
// The crash report's file ("crash.txt" in the data folder); "" where the
// data folder may not be written or the path does not fit. A crash handler
// reads it without the heap or a lock: it is made in the calling thread's
// own storage, and stays until that thread's next call.
const char* CrashFilePath();

} // namespace Kolvi
