#pragma once

#include <cstdint>
#include <vector>

// Tracked modules of the formats other than "M.K." (see ModuleFile in
// TestAudio.h), for tests and the fuzzers' seeds.
namespace Kolvi::TestAudio {

enum ModuleFormat {
    MODULE_XM, // "Extended Module", version 1.04
    MODULE_S3M, // "SCRM", unsigned samples
    MODULE_IT, // "IMPM", samples without instruments
};

// A two-channel module with one looped square-wave sample of 64 bytes: order
// n plays pattern n, whose first row strikes notes[n] on the first channel at
// full volume (semitones from 12 to 107; 60 plays the sample at 8,363 bytes a
// second, 72 an octave higher); row 8 sets that channel's volume to half and
// row 16 strikes the same note on the second channel. Every row lasts one
// tick (20 ms), so a pattern of 64 rows lasts 1.28 s.
std::vector<uint8_t> TrackedModuleFile(ModuleFormat format, const std::vector<int>& notes);

} // namespace Kolvi::TestAudio
