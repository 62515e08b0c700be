#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

constexpr int kSoundRate = 22050;

// The sound of an id: a few voices (tones gliding between pitches, or
// noise) with short envelopes, mixed to 16-bit mono samples at 22050 Hz;
// empty for an unknown id.
std::vector<int16_t> SynthesizeSound(const std::string& id);

// "data/sound/<name>.wav" of every sound id.
std::vector<std::string> SoundFiles();
bool WriteSounds(OutputTree& out);

} // namespace Kolvi::Datagen
