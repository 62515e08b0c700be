#pragma once

#include <string>

namespace Kolvi {

struct PlayerProfile;

// The profile's entry for the mode's saved game: "save\" + the escaped name +
// pass, stage and level in the mode + the mode + ".sav". In the name "/",
// "\", ":", ".", "%" and the control bytes become "%XX" (upper-case hex), so
// the file stays inside the save folder and two names never share a file.
// "" when the mode is unknown or the entry would not fit its 63 characters.
std::string SavedGameName(const PlayerProfile& profile, int mode);

// The file of an entry of that form in the user's data folder, "save/" and
// the entry's file name; "" for anything else, such as an entry that would
// leave the folder.
std::string SavedGameFileName(const std::string& entry);
// Where that file lies, to be read (platform/UserFilePaths.h); "" for an
// entry of no such file.
std::string SavedGamePath(const std::string& entry);
// Where it is to be written, the "save" folder made where it is missing;
// "" also where the data folder may not be written.
std::string SavedGameToWrite(const std::string& entry);

} // namespace Kolvi
