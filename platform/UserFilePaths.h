#pragma once

#include "platform/UserFolders.h"

#include <cstddef>
#include <string>

namespace Kolvi {

// The one place that says where each of the program's files of its user
// goes, and whether it may be written there. The program takes its folders
// once at start (framework/app's SetUpUserFiles decides them and records
// them here); a file's path is then asked for each time the file is read or
// written, as a name below its kind's folder ("profile.dat",
// "save/Ann0111.sav", "data/sound/a.wav"), and never kept. Nothing is
// written anywhere below a folder that may not be written: one the user made
// read-only, one that is not the user's, one too long for its files' paths.
// The settings file is the settings store's own (posix/FileSettingsStore),
// kept by the same folder rule.

// The mode of a folder the program makes for its user's files: the user's
// alone. A folder that exists keeps the mode it has.
constexpr unsigned kNewUserFolderMode = 0700;

// Records the program's folder of the kind: path (empty: none known, and
// the kind's files stay in the working folder under their names) and
// whether files may be written anywhere below it. Set at start from one
// thread, before other threads ask; a path too long for the system names no
// file at all.
void SetUserFileFolder(UserFolderKind kind, const std::string& path, bool writable);

// Whether the program knows a folder of the kind.
bool HasUserFileFolder(UserFolderKind kind);
// The kind's folder where one is known and may be written; else empty.
std::string WritableUserFileFolder(UserFolderKind kind);

// Where the file name of the kind is to be read: name (a path relative to
// the kind's folder, "/" or "\" between its steps) below that folder; name
// itself where no folder is known or name is absolute. Empty for an empty
// name, and where the folder names no file (too long for a path).
std::string UserFilePath(UserFolderKind kind, const std::string& name);
// Where it is to be written: UserFilePath's path, with the folders between
// the kind's folder and the file made where they are missing
// (kNewUserFolderMode); empty where it may not be written (a relative name,
// or an absolute one inside the kind's folder, when that folder may not be
// written).
std::string UserFileToWrite(UserFolderKind kind, const std::string& name);
// UserFileToWrite's path into out (size bytes, the ending zero included),
// without making folders, without the heap and without a lock: a crash
// handler's. False where it gives no path or the path does not fit.
bool UserFileToWriteInto(UserFolderKind kind, const char* name, char* out, size_t size);

} // namespace Kolvi
