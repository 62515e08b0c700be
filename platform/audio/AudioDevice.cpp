/*
 * Turns calls on a sound buffer into changes of a voice that the device's mixer renders. A static
 * buffer puts its voice on the mixer's list when it is made and takes it off when it is destroyed;
 * in between, position, gains and play state change under the mixer's lock, since a render may be
 * running on another thread. Volume, pan and frequency take effect through UpdateVoice, which has
 * to follow each change. A primary buffer has no voice in the mixer and just records a format.
 * Each buffer holds a reference on its device, so the device outlives its buffers.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioSystem.h"

#include <algorithm>

namespace Kolvi {

namespace {

// Lets the system's fault table make a call fail. Callers ask before they change a buffer or the
// device, so a failed call leaves both as they were.
AudioResult Check(AudioDevice* device, AudioCall call)
{
    return device->GetSystem().GetFaults().Check(call);
}

} // namespace

// ---- AudioBuffer ----

AudioBuffer::AudioBuffer(AudioDevice* device, bool primary)
    : mDevice(device)
    , mMixer(device->mMixer)
    , mPrimary(primary)
{
    // Balanced by the Release in the destructor; a caller may drop its own device reference while
    // buffers remain.
    mDevice->AddRef();
}

AudioBuffer::~AudioBuffer()
{
    if (!mPrimary) {
        // The mixer's list holds a bare pointer to mVoice, so it has to go before this memory
        // does. The inner scope gives the lock back before the device is released, which may
        // delete it.
        std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
        mMixer->RemoveVoice(&mVoice);
    }
    mDevice->Release();
}

AudioResult AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes)
{
    if (mPrimary || first == nullptr || firstBytes == nullptr)
        return AUDIO_ERR_INVALID_CALL;
    if (const AudioResult fault = Check(mDevice, AUDIOCALL_LOCK); AudioFailed(fault))
        return fault;
    const size_t size = mVoice.mPcm->mBytes.size();
    // Testing offset first keeps size - offset from wrapping, and no sum is formed that could
    // overflow. In a 1000-byte buffer offset 600 takes up to 400 bytes; offset 1000 with 0 bytes
    // still passes.
    if (offset > size || bytes > size - offset)
        return AUDIO_ERR_INVALID_PARAM;
    *first = mVoice.mPcm->mBytes.data() + offset;
    *firstBytes = bytes;
    return AUDIO_OK;
}

AudioResult AudioBuffer::Unlock(void*, uint32_t)
{
    if (mPrimary)
        return AUDIO_ERR_INVALID_CALL;
    // Lock hands out the PCM itself, so there is nothing to copy back here.
    return Check(mDevice, AUDIOCALL_UNLOCK);
}

AudioResult AudioBuffer::GetFormat(AudioFormat* format)
{
    if (format == nullptr)
        return AUDIO_ERR_INVALID_PARAM;
    *format = mPrimary ? mFormat : mVoice.mPcm->mFormat;
    return AUDIO_OK;
}

AudioResult AudioBuffer::SetFormat(const AudioFormat& format)
{
    if (!mPrimary)
        return AUDIO_ERR_INVALID_CALL;
    mFormat = format;
    // The device keeps its own copy, which stays readable after the primary buffer is released.
    mDevice->mPrimaryFormat = format;
    mDevice->mHasPrimaryFormat = true;
    return AUDIO_OK;
}

AudioResult AudioBuffer::Play(uint32_t flags)
{
    if (mPrimary)
        return AUDIO_OK; // the primary buffer always plays the mix
    if (const AudioResult fault = Check(mDevice, AUDIOCALL_PLAY); AudioFailed(fault))
        return fault;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    // The position is left alone, so Play after Stop resumes, and on a playing voice this just
    // changes the looping. A one-shot that ran out is back at 0 and starts over.
    mVoice.mLooping = (flags & AUDIO_PLAY_LOOPING) != 0;
    mVoice.mPlaying = true;
    return AUDIO_OK;
}

AudioResult AudioBuffer::Stop()
{
    if (mPrimary)
        return AUDIO_OK;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    mVoice.mPlaying = false;
    return AUDIO_OK;
}

AudioResult AudioBuffer::SetCurrentPosition(uint32_t byteOffset)
{
    if (mPrimary)
        return AUDIO_ERR_INVALID_CALL;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    // With a block align of 4, byte 10 falls in frame 2. The position just past the last frame is
    // accepted; Render then wraps a looping voice or stops a one-shot at once.
    const uint32_t frame = byteOffset / mVoice.mPcm->mFormat.mBlockAlign;
    if (frame > mVoice.mPcm->Frames())
        return AUDIO_ERR_INVALID_PARAM;
    // The high 32 bits hold the frame and the fraction starts at zero.
    mVoice.mPosition = static_cast<uint64_t>(frame) << 32;
    return AUDIO_OK;
}

AudioResult AudioBuffer::GetCurrentPosition(uint32_t* byteOffset)
{
    if (mPrimary || byteOffset == nullptr)
        return AUDIO_ERR_INVALID_CALL;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    *byteOffset = static_cast<uint32_t>(mVoice.mPosition >> 32) * mVoice.mPcm->mFormat.mBlockAlign;
    return AUDIO_OK;
}

AudioResult AudioBuffer::SetVolume(int32_t volume)
{
    if (mPrimary)
        return AUDIO_ERR_CONTROL_UNAVAILABLE;
    if (volume < AUDIO_VOLUME_SILENT || volume > AUDIO_VOLUME_FULL)
        return AUDIO_ERR_INVALID_PARAM;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    mVoice.mVolume = volume;
    // Done under the same lock, so that a render can't meet the new volume with the old gains.
    UpdateVoice(mVoice);
    return AUDIO_OK;
}

AudioResult AudioBuffer::GetVolume(int32_t* volume)
{
    if (mPrimary || volume == nullptr)
        return AUDIO_ERR_CONTROL_UNAVAILABLE;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    *volume = mVoice.mVolume;
    return AUDIO_OK;
}

AudioResult AudioBuffer::SetPan(int32_t pan)
{
    if (mPrimary)
        return AUDIO_ERR_CONTROL_UNAVAILABLE;
    if (pan < AUDIO_PAN_LEFT || pan > AUDIO_PAN_RIGHT)
        return AUDIO_ERR_INVALID_PARAM;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    mVoice.mPan = pan;
    UpdateVoice(mVoice);
    return AUDIO_OK;
}

AudioResult AudioBuffer::GetPan(int32_t* pan)
{
    if (mPrimary || pan == nullptr)
        return AUDIO_ERR_CONTROL_UNAVAILABLE;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    *pan = mVoice.mPan;
    return AUDIO_OK;
}

AudioResult AudioBuffer::SetFrequency(uint32_t frequency)
{
    if (mPrimary)
        return AUDIO_ERR_CONTROL_UNAVAILABLE;
    // Replaced before the range check; the format's own rate passes it, as CreateSoundBuffer
    // accepts no other.
    if (frequency == 0)
        frequency = mVoice.mPcm->mFormat.mSamplesPerSec;
    if (frequency < AUDIO_FREQUENCY_MIN || frequency > AUDIO_FREQUENCY_MAX)
        return AUDIO_ERR_INVALID_PARAM;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    mVoice.mFrequency = frequency;
    UpdateVoice(mVoice);
    return AUDIO_OK;
}

AudioResult AudioBuffer::GetFrequency(uint32_t* frequency)
{
    if (mPrimary || frequency == nullptr)
        return AUDIO_ERR_CONTROL_UNAVAILABLE;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    *frequency = mVoice.mFrequency;
    return AUDIO_OK;
}

AudioResult AudioBuffer::GetStatus(uint32_t* status)
{
    if (status == nullptr)
        return AUDIO_ERR_INVALID_PARAM;
    if (const AudioResult fault = Check(mDevice, AUDIOCALL_GET_STATUS); AudioFailed(fault))
        return fault;
    if (mPrimary) {
        *status = AUDIO_STATUS_PLAYING | AUDIO_STATUS_LOOPING;
        return AUDIO_OK;
    }
    // The render clears mPlaying, hence the lock. A stopped voice reports 0 even if it last played
    // looping.
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    *status = (mVoice.mPlaying ? AUDIO_STATUS_PLAYING : 0u)
        | (mVoice.mPlaying && mVoice.mLooping ? AUDIO_STATUS_LOOPING : 0u);
    return AUDIO_OK;
}

// ---- AudioDevice ----

AudioDevice::AudioDevice(AudioSystem& system)
    : mSystem(system)
    , mMixer(std::make_shared<AudioMixer>())
{
    mMixer->SetMasterVolume(system.GetMasterVolume());
    mMixer->FollowSilence(system.mSilenced);
}

AudioDevice::~AudioDevice()
{
    // Reached at the last Release, which may be a buffer's, so by now no buffer of this device is
    // left.
    mSystem.DeviceGone(this);
}

AudioResult AudioDevice::SetCooperativeLevel(Window* window, uint32_t level)
{
    if (const AudioResult fault = mSystem.GetFaults().Check(AUDIOCALL_SET_COOPERATIVE_LEVEL); AudioFailed(fault))
        return fault;
    if (level != AUDIO_LEVEL_NORMAL && level != AUDIO_LEVEL_PRIORITY)
        return AUDIO_ERR_INVALID_PARAM;
    mWindow = window;
    mLevel = level;
    return AUDIO_OK;
}

AudioResult AudioDevice::CreateSoundBuffer(const AudioBufferDesc& desc, AudioBuffer** out)
{
    if (out == nullptr)
        return AUDIO_ERR_INVALID_PARAM;
    *out = nullptr;
    // A primary buffer takes neither size nor format here; the format comes later through
    // SetFormat.
    if ((desc.mFlags & AUDIO_BUFFER_PRIMARY) != 0) {
        if (const AudioResult fault = mSystem.GetFaults().Check(AUDIOCALL_CREATE_PRIMARY_BUFFER); AudioFailed(fault))
            return fault;
        if (desc.mBufferBytes != 0 || desc.mFormat != nullptr)
            return AUDIO_ERR_INVALID_PARAM;
        *out = new AudioBuffer(this, true);
        return AUDIO_OK;
    }
    if (const AudioResult fault = mSystem.GetFaults().Check(AUDIOCALL_CREATE_BUFFER); AudioFailed(fault))
        return fault;
    if (desc.mFormat == nullptr || desc.mBufferBytes == 0)
        return AUDIO_ERR_INVALID_PARAM;
    // Also guards the mixer, which divides by block align and by a step derived from the rate.
    if (!IsPlayableFormat(*desc.mFormat))
        return AUDIO_ERR_BAD_FORMAT;
    auto pcm = std::make_shared<AudioPcm>();
    pcm->mFormat = *desc.mFormat;
    // Starts as silence: 8-bit samples are unsigned with their middle at 0x80, 16-bit ones are
    // signed around 0.
    pcm->mBytes.assign(desc.mBufferBytes, desc.mFormat->mBitsPerSample == 8 ? 0x80 : 0);
    auto* buffer = new AudioBuffer(this, false);
    buffer->mVoice.mPcm = std::move(pcm);
    buffer->mVoice.mFrequency = desc.mFormat->mSamplesPerSec;
    // No lock is needed until AddVoice, because the mixer does not know this voice yet.
    UpdateVoice(buffer->mVoice);
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    mMixer->AddVoice(&buffer->mVoice);
    *out = buffer;
    return AUDIO_OK;
}

AudioResult AudioDevice::DuplicateSoundBuffer(AudioBuffer* source, AudioBuffer** out)
{
    if (out == nullptr)
        return AUDIO_ERR_INVALID_PARAM;
    *out = nullptr;
    // The source must be on this device, as the lock taken below is that of this device's mixer
    // and guards both voices.
    if (source == nullptr || source->mPrimary || source->mDevice != this)
        return AUDIO_ERR_INVALID_CALL;
    if (const AudioResult fault = mSystem.GetFaults().Check(AUDIOCALL_DUPLICATE); AudioFailed(fault))
        return fault;
    auto* buffer = new AudioBuffer(this, false);
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    // A fresh voice on the same samples: stopped, at the start, with the
    // source's settings.
    buffer->mVoice = source->mVoice;
    // The copy brings along gains and step, so UpdateVoice is not needed, but also the play state
    // and position, which must be reset before the mixer sees the voice.
    buffer->mVoice.mPlaying = false;
    buffer->mVoice.mPosition = 0;
    mMixer->AddVoice(&buffer->mVoice);
    *out = buffer;
    return AUDIO_OK;
}

} // namespace Kolvi
