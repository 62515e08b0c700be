#pragma once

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
    // Derived by UpdateVoice: per-side gains (1.0 = 65536) and the position
    // step per output frame (32.32).
    int32_t mGainLeft = 65536;
    int32_t mGainRight = 65536;
    uint64_t mStep = 1ull << 32;
};

// The gain of an attenuation in hundredths of a decibel, 10^(v / 2000), with
// 1.0 as 65536; -10000 and below are silence.
int32_t AttenuationToGain(int32_t hundredthsDb);
// Recomputes the voice's gains from volume and pan (the side opposite the pan
// loses |pan| hundredths of a decibel) and its step from its frequency.
void UpdateVoice(AudioVoice& voice);

// The mixer core: renders the sum of every playing voice. Voices change only
// under its lock, which the render holds for one block; nothing is read from
// a file or decoded under it.
class AudioMixer {
public:
    std::mutex& Mutex() { return mMutex; }

    // Both under the lock.
    void AddVoice(AudioVoice* voice);
    void RemoveVoice(AudioVoice* voice);

    void SetMasterVolume(uint32_t master) { mMaster.store(master > AUDIO_MASTER_FULL ? AUDIO_MASTER_FULL : master); }
    uint32_t GetMasterVolume() const { return mMaster.load(); }

    // Renders frames of interleaved stereo: each playing voice is resampled
    // to the output rate with linear interpolation, mono goes to both sides,
    // the voices are summed and clamped to 16 bits, then the master gain is
    // applied. A one-shot voice that reaches its end stops and goes back to
    // position 0; a looping one wraps.
    void Render(int16_t* out, int frames);
    // The same, one frame and one voice at a time in the plainest form: the
    // reference Render is held equal to.
    void RenderReference(int16_t* out, int frames);

private:
    void Finish(const int32_t* mix, int16_t* out, int frames) const;

    std::mutex mMutex;
    std::vector<AudioVoice*> mVoices;
    std::atomic<uint32_t> mMaster { AUDIO_MASTER_FULL };
};

} // namespace Kolvi
