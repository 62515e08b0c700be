#pragma once

#include "tools/datagen/Synth.h"

#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

constexpr int kMusicRate = 44100;
// The menu's track, then one per stage.
constexpr int kMusicTrackCount = 6;

// "data/sound/menu_sample.ogg", "data/sound/game_sample.ogg" and
// "data/sound/game_sample2.ogg" to "data/sound/game_sample5.ogg".
std::vector<std::string> MusicFiles();

// Track 0 (menu) or 1 to 5 (the stages): a loop of whole bars, 44100 Hz
// stereo, whose end runs into its start without a seam: every note and echo
// that passes the end sounds on at the start.
SoundBuffer ComposeMusic(int track);

bool WriteMusic(OutputTree& out);

} // namespace Kolvi::Datagen
