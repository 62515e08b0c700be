#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small writers (and a reader) of the sound files the game reads: RIFF WAVE
// files of PCM, with chunks never padded to even lengths, and Sun/NeXT AU
// files. For generated test data and data sets, not for the game itself.
namespace Kolvi::AudioFiles {

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian samples.
struct PcmAudio {
    int mChannels = 1;
    uint32_t mRate = 22050;
    int mBits = 16;
    std::vector<uint8_t> mBytes;

    uint32_t BlockAlign() const { return static_cast<uint32_t>(mChannels * mBits / 8); }
    uint32_t Frames() const { return BlockAlign() == 0 ? 0 : static_cast<uint32_t>(mBytes.size() / BlockAlign()); }
};

// One chunk of a RIFF WAVE file.
struct WavChunk {
    std::string mId; // four characters
    std::vector<uint8_t> mBytes;
};

// "fmt " with the given tag; block align and bytes per second follow from
// channels, rate and bits.
WavChunk FmtChunk(int formatTag, int channels, uint32_t rate, int bits);
WavChunk DataChunk(const std::vector<uint8_t>& bytes);
// "dep ": a 16-bit name length, the name and a FILETIME, low half first.
WavChunk DepChunk(const std::string& sourceName, uint64_t fileTime);
// "RIFF", the length of what follows, "WAVE", then the chunks unpadded.
std::vector<uint8_t> RiffWave(const std::vector<WavChunk>& chunks);
// A plain WAV file: "fmt " (PCM) and "data".
std::vector<uint8_t> WavFile(const PcmAudio& audio);

// AU encodings.
constexpr uint32_t AU_MULAW = 1;
constexpr uint32_t AU_LINEAR_8 = 2;
constexpr uint32_t AU_LINEAR_16 = 3;
// ".snd", the data offset (24 + padding), the data size, the encoding, the
// rate and the channels, big-endian; then padding zeros, then the data.
std::vector<uint8_t> AuFile(uint32_t encoding, uint32_t rate, uint32_t channels, const std::vector<uint8_t>& data,
    uint32_t padding = 0);

// Interleaved 16-bit samples as little-endian bytes.
std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Reads a PCM WAV file (1 or 2 channels, 8 or 16 bits, unpadded chunks);
// false with a short reason otherwise.
bool ReadWav(const std::string& path, PcmAudio& audio, std::string& error);

} // namespace Kolvi::AudioFiles
