#pragma once

#include "platform/CrashAwareLock.h"
#include "platform/audio/AudioFormat.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Kolvi {

// The device's output: 44,100 Hz, signed 16-bit, stereo.
constexpr uint32_t AUDIO_OUTPUT_RATE = 44100;
// Volumes and pans in hundredths of a decibel.
constexpr int32_t AUDIO_VOLUME_SILENT = -10000;
constexpr int32_t AUDIO_VOLUME_FULL = 0;
constexpr int32_t AUDIO_PAN_LEFT = -10000;
constexpr int32_t AUDIO_PAN_RIGHT = 10000;
// The master volume: 0..65535, applied last.
constexpr uint32_t AUDIO_MASTER_FULL = 65535;

// A sound's samples, shared by a buffer and all its duplicates.
struct AudioPcm {
    AudioFormat mFormat;
    std::vector<uint8_t> mBytes;

    // Whole frames only; a partial last frame is never played.
    uint32_t Frames() const { return static_cast<uint32_t>(mBytes.size() / mFormat.mBlockAlign); }
};

// One buffer's playing state as the mixer sees it. The buffer changes it only
// under the mixer's lock.
struct AudioVoice {
    std::shared_ptr<AudioPcm> mPcm;
    // Play position in frames, 32.32 fixed point.
    uint64_t mPosition = 0;
    bool mPlaying = false;
    bool mLooping = false;
    int32_t mVolume = AUDIO_VOLUME_FULL;
    int32_t mPan = 0;
    uint32_t mFrequency = AUDIO_OUTPUT_RATE;
    // A linear factor on both gains, 65536 = 1.0 (music libraries set their
    // volumes this way).
    int32_t mScale = 65536;
    // A looping voice repeats frames mLoopStart up to mLoopEnd (exclusive);
    // mLoopEnd 0 (or a region that is empty or runs past the end) means the
    // whole sound. Frames before mLoopStart play once.
    uint32_t mLoopStart = 0;
    uint32_t mLoopEnd = 0;
    // Derived by UpdateVoice: per-side gains (1.0 = 65536) and the position
    // step per output frame (32.32).
    int32_t mGainLeft = 65536;
    int32_t mGainRight = 65536;
    uint64_t mStep = 1ull << 32;
};

// The gain of an attenuation in hundredths of a decibel, 10^(v / 2000), with
// 1.0 as 65536; -10000 and below are silence.
int32_t AttenuationToGain(int32_t hundredthsDb);
// Recomputes the voice's gains from volume, pan (the side opposite the pan
// loses |pan| hundredths of a decibel) and scale, and its step from its
// frequency.
void UpdateVoice(AudioVoice& voice);

// A voice fed with frames already at the output rate (interleaved stereo)
// through a ring: a music stream or module. Whoever fills the ring decodes
// outside the mixer's lock and only copies frames in under it; the mixer
// only takes frames out. Every field changes under the mixer's lock.
struct AudioStreamVoice {
    explicit AudioStreamVoice(uint32_t capacityFrames);

    // Frames that fit in; frames that do not fit are not taken. Returns the
    // frames taken.
    uint32_t Push(const int16_t* frames, uint32_t count);
    void Flush();
    uint32_t Space() const { return Capacity() - mFill; }
    uint32_t Capacity() const { return static_cast<uint32_t>(mRing.size() / 2); }

    std::vector<int16_t> mRing;
    uint32_t mRead = 0; // first frame to play
    uint32_t mFill = 0; // frames waiting
    // Taking frames; a paused voice keeps its frames and takes none.
    bool mPlaying = false;
    bool mPaused = false;
    // No frames will follow the ones waiting: when they are played the voice
    // stops by itself.
    bool mEnded = false;
    // Linear gains, 65536 = 1.0.
    int32_t mGainLeft = 65536;
    int32_t mGainRight = 65536;
    // Frames taken since the voice was made (silence of an empty ring is not
    // counted).
    uint64_t mPlayed = 0;
};

// The mixer core: renders the sum of every playing voice. Voices change only
// under its lock, which the render holds for one block; nothing is read from
// a file or decoded under it. The sound card's thread renders: should it
// fault there, its lock is held for good, and the main thread's wait for it
// still serves the crash (platform/CrashAwareLock.h).
class AudioMixer {
public:
    CrashAwareMutex& Mutex() { return mMutex; }

    // Both under the lock.
    void AddVoice(AudioVoice* voice);
    void RemoveVoice(AudioVoice* voice);
    void AddStream(AudioStreamVoice* voice);
    void RemoveStream(AudioStreamVoice* voice);

    void SetMasterVolume(uint32_t master) { mMaster.store(master > AUDIO_MASTER_FULL ? AUDIO_MASTER_FULL : master); }
    uint32_t GetMasterVolume() const { return mMaster.load(); }

    // The flag that silences this mixer for good once set (the sound
    // system's, shared by every mixer it makes): from then on a render gives
    // silence without reading a voice or taking the lock, which a thread
    // that faulted while mixing may hold for good.
    void FollowSilence(std::shared_ptr<const std::atomic<bool>> silenced) { mSilenced = std::move(silenced); }
    bool IsSilenced() const { return mSilenced != nullptr && mSilenced->load(std::memory_order_acquire); }

    // Renders frames of interleaved stereo: each playing voice is resampled
    // to the output rate with linear interpolation, mono goes to both sides,
    // the voices are summed and clamped to 16 bits, then the master gain is
    // applied. A one-shot voice that reaches its end stops and goes back to
    // position 0; a looping one wraps to its loop start. Stream voices add
    // the frames waiting in their rings; an empty ring is silence. A
    // silenced mixer gives silence.
    void Render(int16_t* out, int frames);
    // The same, one frame and one voice at a time in the plainest form: the
    // reference Render is held equal to.
    void RenderReference(int16_t* out, int frames);

private:
    void Finish(const int32_t* mix, int16_t* out, int frames) const;

    CrashAwareMutex mMutex;
    std::vector<AudioVoice*> mVoices;
    std::vector<AudioStreamVoice*> mStreams;
    std::atomic<uint32_t> mMaster { AUDIO_MASTER_FULL };
    std::shared_ptr<const std::atomic<bool>> mSilenced;
};

} // namespace Kolvi
