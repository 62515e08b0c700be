#pragma once

#include <string>
#include <vector>

namespace Kolvi::Datagen {

// The sound of the manifest group "Loading".
constexpr const char* kLoadingSoundId = "SOUND_START_GAME";

// The 51 sounds of the group "Game", in the order the game takes them.
const std::vector<std::string>& GameSoundIds();

// Every sound id: the loading sound, then the game's.
std::vector<std::string> AllSoundIds();

// The sound file's path without its extension: "data/sound/" and the id
// without "SOUND_", in small letters.
std::string SoundPath(const std::string& id);

} // namespace Kolvi::Datagen
