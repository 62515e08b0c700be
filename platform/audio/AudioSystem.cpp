#include "platform/audio/AudioSystem.h"

namespace Kolvi {

AudioSystem::AudioSystem(OutputFactory outputs)
    : mOutputs(std::move(outputs))
{
}

AudioSystem::~AudioSystem()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOutput.reset();
}

AudioResult AudioSystem::CreateDevice(AudioDevice** out)
{
    if (out == nullptr)
        return AUDIO_ERR_INVALID_PARAM;
    *out = nullptr;
    if (const AudioResult fault = mFaults.Check(AUDIOCALL_CREATE_DEVICE); AudioFailed(fault))
        return fault;
    auto* device = new AudioDevice(*this);
    AudioResult result = AUDIO_ERR_NO_DRIVER;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDevice != nullptr) {
            result = AUDIO_ERR_ALLOCATED;
        } else if (const AudioResult fault = mFaults.Check(AUDIOCALL_OPEN_OUTPUT); AudioFailed(fault)) {
            result = fault;
        } else if (std::unique_ptr<AudioOutput> output = mOutputs ? mOutputs(device->GetMixer(), &result) : nullptr) {
            mDevice = device;
            mOutput = std::move(output);
            *out = device;
            return AUDIO_OK;
        }
    }
    device->Release(); // never registered
    return AudioFailed(result) ? result : AUDIO_ERR_NO_DRIVER;
}

void AudioSystem::DeviceGone(AudioDevice* device)
{
    std::unique_ptr<AudioOutput> output;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDevice != device)
            return; // never registered
        output = std::move(mOutput);
        mDevice = nullptr;
    }
    output.reset(); // stops the pulling before the mixer goes
}

void AudioSystem::SetMasterVolume(uint32_t volume)
{
    if (volume > AUDIO_MASTER_FULL)
        volume = AUDIO_MASTER_FULL;
    std::lock_guard<std::mutex> lock(mMutex);
    mMaster.store(volume);
    if (mDevice != nullptr)
        mDevice->GetMixer().SetMasterVolume(volume);
}

AudioDevice* AudioSystem::GetDevice()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDevice;
}

std::vector<int16_t> AudioSystem::Render(int frames)
{
    std::vector<int16_t> out(2 * static_cast<size_t>(frames), 0);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mDevice != nullptr)
        mDevice->GetMixer().Render(out.data(), frames);
    return out;
}

} // namespace Kolvi
