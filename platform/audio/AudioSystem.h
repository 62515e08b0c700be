#pragma once

#include "platform/CallFaults.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioResult.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Kolvi {

// The sound calls a test can make fail.
enum AudioCall {
    AUDIOCALL_CREATE_DEVICE, // the device itself, before any output is opened
    AUDIOCALL_OPEN_OUTPUT, // the sound card behind the device
    AUDIOCALL_SET_COOPERATIVE_LEVEL,
    AUDIOCALL_CREATE_PRIMARY_BUFFER,
    AUDIOCALL_CREATE_BUFFER,
    AUDIOCALL_LOCK,
    AUDIOCALL_UNLOCK,
    AUDIOCALL_DUPLICATE,
    AUDIOCALL_PLAY,
    AUDIOCALL_GET_STATUS,
    AUDIOCALL_COUNT,
};

class AudioFaults : public CallFaults {
public:
    AudioFaults()
        : CallFaults(AUDIOCALL_COUNT)
    {
    }
};

// What pulls mixed frames out of a device: the sound card's callback, or
// nothing (tests render by hand). Destroying it stops the pulling.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

// The sound library: one device at a time, the process-local master volume
// (standing in for the system mixer's wave-output volume, which is never
// touched) and fault injection.
class AudioSystem {
public:
    // Opens the output for a new device's mixer; null with a failure code
    // when there is no sound card.
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>(AudioMixer& mixer, AudioResult* result)>;

    explicit AudioSystem(OutputFactory outputs);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // A new device with its output open. AUDIO_ERR_ALLOCATED while another
    // device lives; the output's failure (AUDIO_ERR_NO_DRIVER) when no sound
    // card can be opened.
    AudioResult CreateDevice(AudioDevice** out);

    // 0..65535, starting at 65535; applied to the output as its last gain.
    uint32_t GetMasterVolume() const { return mMaster.load(); }
    void SetMasterVolume(uint32_t volume);

    AudioFaults& GetFaults() { return mFaults; }

    // The live device, or null.
    AudioDevice* GetDevice();
    // Renders frames of the live device's mix (interleaved stereo), as an
    // output would pull them; silence when there is no device. For outputs
    // without a thread of their own, that is in tests.
    std::vector<int16_t> Render(int frames);

private:
    friend class AudioDevice;
    void DeviceGone(AudioDevice* device);

    OutputFactory mOutputs;
    AudioFaults mFaults;
    std::atomic<uint32_t> mMaster { AUDIO_MASTER_FULL };
    std::mutex mMutex;
    AudioDevice* mDevice = nullptr;
    std::unique_ptr<AudioOutput> mOutput;
};

// The system's sound library: an SDL2 audio device per sound device.
std::unique_ptr<AudioSystem> CreateSystemAudio();

} // namespace Kolvi
