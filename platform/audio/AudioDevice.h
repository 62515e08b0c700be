#pragma once

#include "platform/CountedObject.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioResult.h"

#include <cstdint>
#include <memory>

namespace Kolvi {

class AudioSystem;
class Window;

// Cooperative levels a device is asked for; accepted and recorded.
constexpr uint32_t AUDIO_LEVEL_NORMAL = 1;
constexpr uint32_t AUDIO_LEVEL_PRIORITY = 2;

// Buffer description flags.
constexpr uint32_t AUDIO_BUFFER_PRIMARY = 0x1;
constexpr uint32_t AUDIO_BUFFER_STATIC = 0x2;
constexpr uint32_t AUDIO_BUFFER_SOFTWARE = 0x8;
constexpr uint32_t AUDIO_BUFFER_CONTROL_FREQUENCY = 0x20;
constexpr uint32_t AUDIO_BUFFER_CONTROL_PAN = 0x40;
constexpr uint32_t AUDIO_BUFFER_CONTROL_VOLUME = 0x80;
constexpr uint32_t AUDIO_BUFFER_GLOBAL_FOCUS = 0x8000;

// Play flags and status bits.
constexpr uint32_t AUDIO_PLAY_LOOPING = 0x1;
constexpr uint32_t AUDIO_STATUS_PLAYING = 0x1;
constexpr uint32_t AUDIO_STATUS_LOOPING = 0x4;

struct AudioBufferDesc {
    uint32_t mFlags = 0;
    // Bytes of PCM; 0 for the primary buffer.
    uint32_t mBufferBytes = 0;
    // Null for the primary buffer.
    const AudioFormat* mFormat = nullptr;
};

// Counted references: a new object has one, the last Release deletes it.
using AudioObject = CountedObject;

class AudioDevice;

// A sound buffer: the primary buffer (only its format is kept) or a static
// buffer of PCM that plays through the device's mixer. Duplicates share the
// PCM, each with its own position, volume, pan, frequency and play state, so
// a buffer released while a duplicate plays keeps sounding in the duplicate.
class AudioBuffer : public AudioObject {
public:
    // The whole buffer comes back in the first region; offset + bytes must lie
    // within it. Writing while a duplicate plays is heard at once.
    AudioResult Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes);
    AudioResult Unlock(void* first, uint32_t firstBytes);
    AudioResult GetFormat(AudioFormat* format);
    // The primary buffer's output format: accepted and recorded.
    AudioResult SetFormat(const AudioFormat& format);

    // Plays from the current position, once or looping.
    AudioResult Play(uint32_t flags);
    AudioResult Stop();
    // Bytes from the start; rounded down to a whole frame.
    AudioResult SetCurrentPosition(uint32_t byteOffset);
    AudioResult GetCurrentPosition(uint32_t* byteOffset);
    // Hundredths of a decibel, -10000 (silent) to 0.
    AudioResult SetVolume(int32_t volume);
    AudioResult GetVolume(int32_t* volume);
    // -10000 (left) to 10000 (right).
    AudioResult SetPan(int32_t pan);
    AudioResult GetPan(int32_t* pan);
    // 100 to 100,000 Hz; 0 goes back to the format's rate.
    AudioResult SetFrequency(uint32_t frequency);
    AudioResult GetFrequency(uint32_t* frequency);
    // AUDIO_STATUS_PLAYING and AUDIO_STATUS_LOOPING; the mixer clears the
    // playing bit when a one-shot reaches its end.
    AudioResult GetStatus(uint32_t* status);

    bool IsPrimary() const { return mPrimary; }

private:
    friend class AudioDevice;
    AudioBuffer(AudioDevice* device, bool primary);
    ~AudioBuffer() override;

    AudioDevice* mDevice;
    std::shared_ptr<AudioMixer> mMixer;
    bool mPrimary;
    AudioFormat mFormat;
    AudioVoice mVoice;
};

// The sound device: makes buffers and duplicates and mixes what plays.
// One per process at a time; the output that pulls the mixed frames (the
// system's sound card, or nothing in tests) belongs to it.
class AudioDevice : public AudioObject {
public:
    AudioResult SetCooperativeLevel(Window* window, uint32_t level);
    AudioResult CreateSoundBuffer(const AudioBufferDesc& desc, AudioBuffer** out);
    AudioResult DuplicateSoundBuffer(AudioBuffer* source, AudioBuffer** out);

    // What the device was told, for tests.
    Window* GetCooperativeWindow() const { return mWindow; }
    uint32_t GetCooperativeLevel() const { return mLevel; }
    const AudioFormat& GetPrimaryFormat() const { return mPrimaryFormat; }
    bool HasPrimaryFormat() const { return mHasPrimaryFormat; }

    AudioMixer& GetMixer() { return *mMixer; }
    AudioSystem& GetSystem() { return mSystem; }

private:
    friend class AudioSystem;
    friend class AudioBuffer;
    explicit AudioDevice(AudioSystem& system);
    ~AudioDevice() override;

    AudioSystem& mSystem;
    std::shared_ptr<AudioMixer> mMixer;
    Window* mWindow = nullptr;
    uint32_t mLevel = 0;
    AudioFormat mPrimaryFormat;
    bool mHasPrimaryFormat = false;
};

} // namespace Kolvi
