#pragma once

#include "platform/CrashAwareLock.h"
#include "platform/Threads.h"
#include "platform/audio/AudioCodecs.h"
#include "platform/audio/AudioMixer.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Kolvi {

class AudioDevice;
class AudioSystem;

// Output frames a playing music channel is kept ahead of the mixer (0.25 s).
constexpr uint32_t MUSIC_AHEAD_FRAMES = AUDIO_OUTPUT_RATE / 4;
// Frames a music channel's ring holds.
constexpr uint32_t MUSIC_RING_FRAMES = 16384;

enum MusicState {
    MUSICSTATE_STOPPED,
    MUSICSTATE_PLAYING,
    MUSICSTATE_PAUSED,
};

// A piece of music played through the mixer: a decoder, the resampler that
// takes its frames to the output rate, and the ring voice the mixer takes
// them from. Only the feeder touches it.
class MusicChannel {
public:
    explicit MusicChannel(std::unique_ptr<AudioDecoder> decoder);
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    const AudioFormat& SourceFormat() const { return mFormat; }

private:
    friend class MusicFeeder;

    // What the decoder gives, as stereo frames ready for the resampler;
    // false at the end of the decoded data.
    bool Decode();
    // Up to `frames` output frames; fewer only at the end of the data.
    uint32_t Produce(int16_t* out, uint32_t frames);
    void Rewind();
    bool Exhausted() const;

    const AudioFormat mFormat;

    // Under mDecodeLock, which the feeder's thread holds while it decodes.
    CrashAwareMutex mDecodeLock;
    std::unique_ptr<AudioDecoder> mDecoder;
    bool mLoop = false;
    bool mDecoderEnded = false;
    uint32_t mFrequency; // source frames per second
    std::vector<int16_t> mSource; // stereo frames not yet used up
    uint32_t mSourceFrames = 0;
    uint64_t mPhase = 0; // 32.32 position in mSource

    // Under the mixer's lock.
    AudioStreamVoice mVoice { MUSIC_RING_FRAMES };
};

// Keeps music channels fed: a thread of its own decodes ahead of every
// playing channel, outside the mixer's lock, and copies the frames into the
// channel's ring under it. Plays through the sound system's device (shared
// with the sound manager); without one, channels can be added but never
// play.
class MusicFeeder {
public:
    explicit MusicFeeder(AudioSystem& system);
    ~MusicFeeder();
    MusicFeeder(const MusicFeeder&) = delete;
    MusicFeeder& operator=(const MusicFeeder&) = delete;

    bool HasDevice() const { return mDevice != nullptr; }
    // The device's mixer (null without a device), for voices of whole
    // samples that play beside the channels.
    AudioMixer* GetMixer() const { return mMixer; }

    void Add(const std::shared_ptr<MusicChannel>& channel);
    void Remove(const std::shared_ptr<MusicChannel>& channel);

    // Starts the channel, from its start when restart is set or when it had
    // played to its end, else from where it stopped. False without a device.
    bool Play(MusicChannel& channel, bool restart, bool loop);
    void SetLoop(MusicChannel& channel, bool loop);
    // Stops the channel where it is.
    void Stop(MusicChannel& channel);
    // Pause only a playing channel; resume only a paused one.
    void Pause(MusicChannel& channel);
    void Resume(MusicChannel& channel);
    // Moves the decoder (a frame of a stream, an order of a module); what was
    // fed already is dropped.
    bool Seek(MusicChannel& channel, uint64_t position);
    MusicState GetState(MusicChannel& channel);
    // Linear, 65536 = 1.0; at most 1.0.
    void SetGains(MusicChannel& channel, int32_t left, int32_t right);
    // Source frames per second; 0 goes back to the decoder's own rate.
    void SetFrequency(MusicChannel& channel, uint32_t frequency);
    // Output frames the mixer has taken from the channel.
    uint64_t GetPlayed(MusicChannel& channel);

    // Returns once every playing channel has been filled by a pass of the
    // feeder that began after the call.
    void WaitFed();

private:
    void Run();
    void FillAll();
    void Fill(MusicChannel& channel);
    void Wake();

    AudioSystem& mSystem;
    AudioDevice* mDevice = nullptr;
    AudioMixer* mMixer = nullptr;
    int mHook = 0;

    std::mutex mMutex;
    std::condition_variable mWakeUp;
    std::condition_variable mFed;
    std::vector<std::shared_ptr<MusicChannel>> mChannels;
    bool mQuit = false;
    bool mWake = false;
    uint64_t mPassesStarted = 0;
    uint64_t mPassesDone = 0;
    Thread mThread;
};

} // namespace Kolvi
