#pragma once

#include "tools/datagen/Synth.h"

#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

constexpr int kSoundRate = 22050;

// How a sound id is stored: each id in exactly one file.
enum class SoundFormat : uint8_t {
    OGG, // Ogg Vorbis, mono or stereo
    WAV16, // 16-bit PCM
    WAV8, // 8-bit unsigned PCM
    AU_MULAW, // Sun AU, 8-bit mu-law
};

SoundFormat FormatOfSound(const std::string& id);
// ".ogg", ".wav" or ".au".
const char* SoundExtension(SoundFormat format);

// The finished samples of an id at kSoundRate (mono or stereo, peak below
// full scale, no offset); empty for an unknown id.
SoundBuffer SynthesizeSound(const std::string& id);

// "data/sound/<name>.<extension>" of every sound id.
std::vector<std::string> SoundFiles();
bool WriteSounds(OutputTree& out);

} // namespace Kolvi::Datagen
