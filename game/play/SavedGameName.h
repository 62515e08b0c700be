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

// The folder saved games live in: "save" beside the profiles' file.
std::string SavedGameFolder();
// Where an entry of that form lies on disk (below SavedGameFolder); "" for
// anything else, such as an entry that would leave the folder.
std::string SavedGamePath(const std::string& entry);

} // namespace Kolvi
