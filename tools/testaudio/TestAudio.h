#pragma once

#include "audiofiles/AudioFiles.h"

#include <cstdint>
#include <string>
#include <vector>

// Generated sounds for tests and benchmarks.
namespace Kolvi::TestAudio {

// A sine tone: frames x channels interleaved 16-bit samples of the given peak
// amplitude; the right channel (when there is one) at half the amplitude, so
// the sides can be told apart.
std::vector<int16_t> Tone(double hertz, uint32_t rate, uint32_t frames, int channels, int amplitude);
// The same tone as PCM of 8 or 16 bits (8-bit samples are unsigned, 128 the
// middle).
AudioFiles::PcmAudio ToneAudio(double hertz, uint32_t rate, uint32_t frames, int channels, int bits, int amplitude);
// A constant 16-bit value in every sample.
AudioFiles::PcmAudio ConstantAudio(int16_t value, uint32_t rate, uint32_t frames, int channels);

bool WriteWav(const std::string& path, const AudioFiles::PcmAudio& audio);
// Encodes a WAV file with kolvi-oggencode; true when it ended with status 0.
bool EncodeOgg(const std::string& wavPath, const std::string& oggPath);
// Several pieces, each a tone in its own format, as one chained Ogg file: the
// logical streams one after the other.
struct OggLink {
    double mHertz;
    uint32_t mRate;
    uint32_t mFrames;
    int mChannels;
};
bool WriteChainedOgg(const std::string& path, const std::vector<OggLink>& links);
// A tone straight to an Ogg file (through a WAV beside it, removed after).
bool WriteOggTone(const std::string& path, double hertz, uint32_t rate, uint32_t frames, int channels);
// The exit status of kolvi-oggencode for two arguments (-1 when it did not
// run).
int RunOggEncoder(const std::string& input, const std::string& output);

// Whether an MP3 file begins with a header frame stating its exact length,
// or holds frames alone (its length then only estimated from its size).
enum Mp3Header { MP3_HEADER, MP3_NO_HEADER };
// Encodes a WAV file with kolvi-mp3encode (128 kbit/s); true when it ended
// with status 0.
bool EncodeMp3(const std::string& wavPath, const std::string& mp3Path, Mp3Header header = MP3_HEADER);
// A tone straight to an MP3 file.
bool WriteMp3Tone(const std::string& path, double hertz, uint32_t rate, uint32_t frames, int channels,
    Mp3Header header = MP3_HEADER);

// A four-channel tracked module ("M.K." layout) with one looped square-wave
// instrument: order n plays pattern n, whose first row strikes one note of
// the given period on the first channel (a lower period is a higher pitch);
// every row lasts one tick (20 ms), so a pattern of 64 rows lasts 1.28 s.
std::vector<uint8_t> ModuleFile(const std::vector<int>& periods);

} // namespace Kolvi::TestAudio
