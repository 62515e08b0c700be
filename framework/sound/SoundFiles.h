#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

// A whole sound decoded to PCM: 8-bit unsigned or 16-bit signed little-endian
// samples, interleaved.
struct DecodedSound {
    AudioFormat mFormat;
    std::vector<uint8_t> mPcm;
};

// The readers: each decodes one file under its full name, or fails (false)
// without a partial result. A header the mixer cannot play (channels other
// than 1 and 2, bits other than 8 and 16, a rate outside 100..100,000, a zero
// block align) or that claims more data than the file holds fails before
// anything is allocated.

// A RIFF WAVE file of PCM. Chunks are not padded to even lengths. Without a
// "fmt " chunk the format is 16-bit mono 22,050 Hz. A "dep " chunk in front
// of "data" names a source file and its last-write time: when the source's
// time differs now, the file is out of date and fails.
bool ReadWavSound(const std::string& fileName, DecodedSound& sound);
// A Sun/NeXT AU file: mu-law (to 16-bit) or signed 8-bit linear (to 8-bit
// unsigned) samples.
bool ReadAuSound(const std::string& fileName, DecodedSound& sound);
// An Ogg Vorbis file, decoded whole to 16-bit samples. A chained file ends
// before its first link of another rate or channel count.
bool ReadOggSound(const std::string& fileName, DecodedSound& sound);
// An MPEG audio (MP3) file, decoded whole to 16-bit samples at its own rate
// and channel count. A damaged frame, a format that changes midway, or another
// length than the file's gapless header states fail; a file without such a
// header is as long as its frames decode.
bool ReadMp3Sound(const std::string& fileName, DecodedSound& sound);

// The 16-bit sample of a mu-law byte.
int16_t MuLawToLinear(uint8_t code);

// The file's last-write time as a Windows FILETIME (100-ns units since
// 1601-01-01 UTC); false and 0 when the file cannot be opened.
bool GetFileWriteTime(const std::string& fileName, uint64_t* fileTime);

// The cache file of a sound name to read: name + ".wav" in the user's cache
// folder (platform/UserFilePaths.h), or in "cached" of the working folder
// where the program knows none; "" for a name that gets no cache: two
// characters or fewer, starting with "/" or "\", with ":" as its second
// character, or climbing out of its folder ("..").
std::string SoundCacheFileName(const std::string& name);
// The same file to write, its folders made; "" also where the cache folder
// may not be written.
std::string SoundCacheFileToWrite(const std::string& name);
// The bytes of a cache file: a WAVE file with a "dep " chunk naming the
// source file and its time in front of "data".
std::vector<uint8_t> MakeSoundCacheFile(
    const AudioFormat& format, const std::string& sourceFileName, uint64_t sourceTime, const uint8_t* pcm, uint32_t bytes);
// The same without the "dep " chunk: a plain 44-byte header, "data" at 36,
// the RIFF field the file length - 8.
std::vector<uint8_t> MakePlainWavFile(const AudioFormat& format, const uint8_t* pcm, uint32_t bytes);
// Writes the bytes as the whole file; a file that could not be written
// whole is removed, so that no short file is left to be refused later.
bool WriteSoundFile(const std::string& fileName, const std::vector<uint8_t>& bytes);

} // namespace Kolvi
