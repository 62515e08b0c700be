/*
 * Creates and tracks one sound device at a time, together with the output that pulls its mix.
 * CreateDevice registers both under mMutex, and DeviceGone clears both when that device goes.
 * Render does by hand what an output does, running the hooks ahead of each block. Hooks and codecs
 * have locks of their own, so using them does not wait on mMutex.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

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
    // Stays the answer when the factory returns null without writing a code, or when mOutputs is
    // empty.
    AudioResult result = AUDIO_ERR_NO_DRIVER;
    {
        // Held through the factory call, so a factory must not call GetDevice, SetMasterVolume or
        // anything else that takes mMutex.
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
    // Done outside the block above, since DeviceGone locks mMutex, which is not recursive.
    device->Release(); // never registered
    // A null output with a success code still reports failure.
    return AudioFailed(result) ? result : AUDIO_ERR_NO_DRIVER;
}

AudioResult AudioSystem::OpenSharedDevice(AudioDevice** out)
{
    if (out == nullptr)
        return AUDIO_ERR_INVALID_PARAM;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDevice != nullptr) {
            mDevice->AddRef();
            *out = mDevice;
            return AUDIO_OK;
        }
    }
    return CreateDevice(out);
}

void AudioSystem::DeviceGone(AudioDevice* device)
{
    std::unique_ptr<AudioOutput> output;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDevice != device)
            return; // never registered
        // Moved out under the lock and destroyed after it, so mMutex is free while the pulling
        // stops.
        output = std::move(mOutput);
        mDevice = nullptr;
    }
    output.reset(); // stops the pulling before the mixer goes
}

void AudioSystem::SetMasterVolume(uint32_t volume)
{
    if (volume > AUDIO_MASTER_FULL)
        volume = AUDIO_MASTER_FULL;
    // One lock over both steps keeps mMaster and the mixer's volume equal when two threads set it
    // at once.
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
    std::vector<int16_t> out(2 * static_cast<size_t>(frames > 0 ? frames : 0), 0);
    // Silenced: neither the hooks nor the mixer, whose locks may be held
    // for good.
    if (IsSilenced())
        return out;
    // For 10000 frames the blocks are 4096, 4096 and 1808, the last written from sample index
    // 16384.
    for (int done = 0; done < frames; done += AUDIO_RENDER_BLOCK) {
        const int block = std::min(AUDIO_RENDER_BLOCK, frames - done);
        {
            // Held while the hooks run: a hook is never removed (and its
            // owner gone) in the middle of its call.
            std::lock_guard<std::mutex> lock(mHookMutex);
            for (auto& hook : mHooks)
                hook.second(block);
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDevice != nullptr)
            mDevice->GetMixer().Render(out.data() + 2 * static_cast<size_t>(done), block);
    }
    return out;
}

int AudioSystem::AddRenderHook(RenderHook hook)
{
    std::lock_guard<std::mutex> lock(mHookMutex);
    const int id = mNextHook++;
    mHooks.emplace_back(id, std::move(hook));
    return id;
}

void AudioSystem::RemoveRenderHook(int id)
{
    // Waits for a running pass of hooks; a hook must not call this itself, as Render holds the
    // lock.
    std::lock_guard<std::mutex> lock(mHookMutex);
    std::erase_if(mHooks, [id](const auto& entry) { return entry.first == id; });
}

void AudioSystem::SetCodecs(std::shared_ptr<AudioCodecs> codecs)
{
    std::lock_guard<std::mutex> lock(mCodecsMutex);
    mCodecs = std::move(codecs);
}

std::shared_ptr<AudioCodecs> AudioSystem::GetCodecs()
{
    std::lock_guard<std::mutex> lock(mCodecsMutex);
    return mCodecs;
}

} // namespace Kolvi
