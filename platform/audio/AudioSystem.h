#pragma once

#include "platform/CallFaults.h"
#include "platform/audio/AudioCodecs.h"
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
    // The live device with one more reference, or a new one when none lives:
    // the music libraries play through the sound manager's device.
    AudioResult OpenSharedDevice(AudioDevice** out);

    // 0..65535, starting at 65535; applied to the output as its last gain.
    uint32_t GetMasterVolume() const { return mMaster.load(); }
    void SetMasterVolume(uint32_t volume);

    AudioFaults& GetFaults() { return mFaults; }

    // Every device's output, made or to be made, is silent from now on and
    // for good: waits for no lock and touches no device, so that a crash
    // can silence the sound while another thread holds a mixer's lock (a
    // thread that faulted while mixing holds it for good). Any thread.
    void Silence() { mSilenced->store(true, std::memory_order_release); }
    bool IsSilenced() const { return mSilenced->load(std::memory_order_acquire); }

    // The live device, or null.
    AudioDevice* GetDevice();
    // Renders frames of the live device's mix (interleaved stereo), as an
    // output would pull them; silence when there is no device or the system
    // is silenced (at once: no hook runs, no lock is taken). For outputs
    // without a thread of their own, that is in tests. The frames go in
    // blocks of at most AUDIO_RENDER_BLOCK; before each block every render
    // hook runs, so that music feeders can catch up: rendering by hand
    // never outruns them, however fast it goes.
    std::vector<int16_t> Render(int frames);
    using RenderHook = std::function<void(int frames)>;
    int AddRenderHook(RenderHook hook);
    void RemoveRenderHook(int id);

    // The file decoders of the music libraries; null until installed.
    void SetCodecs(std::shared_ptr<AudioCodecs> codecs);
    std::shared_ptr<AudioCodecs> GetCodecs();

private:
    friend class AudioDevice;
    void DeviceGone(AudioDevice* device);

    OutputFactory mOutputs;
    AudioFaults mFaults;
    std::atomic<uint32_t> mMaster { AUDIO_MASTER_FULL };
    // Shared with the mixers of its devices, which a buffer may keep after
    // the system has gone.
    const std::shared_ptr<std::atomic<bool>> mSilenced = std::make_shared<std::atomic<bool>>(false);
    std::mutex mMutex;
    AudioDevice* mDevice = nullptr;
    std::unique_ptr<AudioOutput> mOutput;
    std::mutex mHookMutex;
    std::vector<std::pair<int, RenderHook>> mHooks;
    int mNextHook = 1;
    std::mutex mCodecsMutex;
    std::shared_ptr<AudioCodecs> mCodecs;
};

// Frames rendered at a time by AudioSystem::Render.
constexpr int AUDIO_RENDER_BLOCK = 4096;

} // namespace Kolvi
