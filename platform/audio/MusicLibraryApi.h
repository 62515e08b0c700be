#pragma once

#include <cstdint>

// The function shapes of the two music libraries, "bass.dll" and "fmod.dll",
// as their users call them through pointers looked up by export name. The
// stand-ins of this program (AudioLibraries.h) and any table a test defines
// must use exactly these shapes.
//
// Values, where the libraries' users leave them open:
// - every volume, amplification and global volume is 0..100, linear, 100
//   being unity gain; a pan is -100 (left) .. 100 (right);
// - a stream position is a byte offset into the stream's decoded PCM; a
//   module position is an order number;
// - 8-bit sample data is unsigned, 128 the middle (as in WAV files).

namespace Kolvi {

class Window;

// ---- bass.dll ----
using BassBool = int32_t; // 0 false, 1 true
using BassHandle = uint32_t; // a music or stream handle; 0 is none

// BASS_SetConfig options.
constexpr uint32_t BASS_OPTION_BUFFER = 0; // accepted and ignored
constexpr uint32_t BASS_OPTION_STREAM_VOLUME = 5; // 0..100
constexpr uint32_t BASS_OPTION_MUSIC_VOLUME = 6; // 0..100
// Load and play flags.
constexpr uint32_t BASS_FLAG_LOOP = 4;
constexpr uint32_t BASS_FLAG_RAMP = 0x200; // accepted; changes nothing here
// BASS_ChannelIsActive answers.
constexpr uint32_t BASS_CHANNEL_STOPPED = 0;
constexpr uint32_t BASS_CHANNEL_PLAYING = 1;
constexpr uint32_t BASS_CHANNEL_PAUSED = 3;
// BASS_ChannelSetAttributes: values that leave an attribute unchanged.
constexpr int BASS_KEEP_FREQUENCY = -1;
constexpr int BASS_KEEP_VOLUME = -1;
constexpr int BASS_KEEP_PAN = -101;

// The older generation (no "BASS_SetConfig" export).
using BassInitFn = BassBool (*)(int device, uint32_t frequency, uint32_t flags, Window* window);
using BassMusicLoadFn = BassHandle (*)(
    BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags);
// The newer generation.
using BassInit2Fn = BassBool (*)(int device, uint32_t frequency, uint32_t flags, Window* window, const void* classId);
using BassMusicLoad2Fn = BassHandle (*)(
    BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags, uint32_t frequency);
// Both.
using BassVoidFn = BassBool (*)();
using BassSetGlobalVolumesFn = BassBool (*)(int music, int sample, int stream);
using BassSetVolumeFn = BassBool (*)(uint32_t volume);
using BassMusicSetAmplifyFn = BassBool (*)(BassHandle music, uint32_t amplify);
using BassSetConfigFn = uint32_t (*)(uint32_t option, uint32_t value);
using BassChannelFn = BassBool (*)(BassHandle channel);
using BassChannelSetAttributesFn = BassBool (*)(BassHandle channel, int frequency, int volume, int pan);
using BassChannelSetPositionFn = BassBool (*)(BassHandle channel, uint64_t position);
using BassChannelIsActiveFn = uint32_t (*)(BassHandle channel);
using BassMusicPlayExFn = BassBool (*)(BassHandle music, uint32_t position, int flags, BassBool reset);
using BassStreamCreateFileFn = BassHandle (*)(
    BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags);
using BassStreamPlayFn = BassBool (*)(BassHandle stream, BassBool flush, uint32_t flags);

// ---- fmod.dll ----
struct FModSample;
struct FModModule;
struct FModStream;
using FModBool = signed char;

// Sample mode bits.
constexpr uint32_t FMOD_MODE_LOOP_OFF = 0x01;
constexpr uint32_t FMOD_MODE_LOOP_NORMAL = 0x02;
constexpr uint32_t FMOD_MODE_8BITS = 0x08;
constexpr uint32_t FMOD_MODE_16BITS = 0x10;
constexpr uint32_t FMOD_MODE_MONO = 0x20;
constexpr uint32_t FMOD_MODE_STEREO = 0x40;
// FSOUND_SetLoopMode values.
constexpr uint32_t FMOD_LOOP_OFF = 1;
constexpr uint32_t FMOD_LOOP_NORMAL = 2;
// A sample or channel index that means "any free one".
constexpr int FMOD_FREE = -1;

using FModSetBufferSizeFn = FModBool (*)(int milliseconds);
using FModSetHWNDFn = FModBool (*)(Window* window);
using FModInitFn = FModBool (*)(int mixRate, int maxChannels, uint32_t flags);
using FModCloseFn = void (*)();
using FModSampleLoadFn = FModSample* (*)(int index, const char* fileName, uint32_t mode, int length);
using FModSampleAllocFn = FModSample* (*)(int index, int length, uint32_t mode, int frequency, int volume, int pan,
    int priority);
using FModSampleFreeFn = void (*)(FModSample* sample);
using FModSampleLockFn = FModBool (*)(FModSample* sample, int offset, int length, void** first, void** second,
    uint32_t* firstLength, uint32_t* secondLength);
using FModSampleUnlockFn = FModBool (*)(FModSample* sample, void* first, void* second, uint32_t firstLength,
    uint32_t secondLength);
using FModSampleSetLoopPointsFn = FModBool (*)(FModSample* sample, int start, int end);
using FModSampleGetLengthFn = uint32_t (*)(FModSample* sample);
using FModSampleGetDefaultsFn = FModBool (*)(FModSample* sample, int* frequency, int* volume, int* pan,
    int* priority);
using FModSampleGetModeFn = uint32_t (*)(FModSample* sample);
using FModPlaySoundFn = int (*)(int channel, FModSample* sample);
using FModChannelFn = FModBool (*)(int channel);
using FModSetVolumeFn = FModBool (*)(int channel, int volume);
using FModSetPausedFn = FModBool (*)(int channel, FModBool paused);
using FModSetLoopModeFn = FModBool (*)(int channel, uint32_t mode);
using FModStreamOpenFileFn = FModStream* (*)(const char* fileName, uint32_t mode, int length);
using FModStreamCloseFn = FModBool (*)(FModStream* stream);
using FModStreamPlayFn = int (*)(int channel, FModStream* stream);
using FModMusicLoadSongFn = FModModule* (*)(const char* fileName);
using FModMusicFn = FModBool (*)(FModModule* module);
using FModMusicSetFlagFn = FModBool (*)(FModModule* module, FModBool flag);
using FModMusicSetIntFn = FModBool (*)(FModModule* module, int value);

} // namespace Kolvi
