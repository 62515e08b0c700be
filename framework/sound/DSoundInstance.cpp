/*
 * Plays one duplicate of a loaded buffer and tracks whether it may be thrown away. The
 * SoundInstance calls take the manager's lock and then use the Locked and Apply helpers, which
 * expect it to be held already; the manager calls the same helpers inside its own locked sections,
 * as the mutex is not recursive. An auto-release instance becomes released only when
 * IsReleasedLocked is asked after it stopped, and the manager then deletes it.
 */
#include "framework/sound/DSoundInstance.h"

#include "framework/sound/DSoundManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <cmath>
#include <mutex>

namespace Kolvi {

namespace {

// The twelfth root of two, so twelve steps double the frequency.
constexpr double kSemitone = 1.0594630943592953;

// The failures whose name the box shows before the process ends.
const char* DuplicationFailureName(AudioResult result)
{
    switch (result) {
    case AUDIO_ERR_ALLOCATED:
    case AUDIO_ERR_INVALID_CALL:
    case AUDIO_ERR_UNINITIALIZED:
    case AUDIO_ERR_OUT_OF_MEMORY:
    case AUDIO_ERR_INVALID_PARAM:
        return AudioResultName(result);
    default:
        return nullptr;
    }
}

} // namespace

DSoundInstance::DSoundInstance(DSoundManager* manager, AudioBuffer* sourceBuffer, int soundId)
    : mManager(manager)
    , mSourceBuffer(sourceBuffer)
    , mSoundId(soundId)
{
    if (mSourceBuffer != nullptr) {
        const AudioResult result = mManager->mDirectSound->DuplicateSoundBuffer(mSourceBuffer, &mSoundBuffer);
        if (AudioFailed(result)) {
            if (const char* name = DuplicationFailureName(result))
                GetPlatform().GetMessageBoxes().Show(name, "Hey", MB_OK, nullptr);
            // This does not return, so the duplicate is known to exist when its frequency is read
            // below.
            mManager->ExitProcess(1);
        }
        mSoundBuffer->GetFrequency(&mDefaultFrequency);
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (mSoundBuffer != nullptr)
        mSoundBuffer->Release();
}

void DSoundInstance::ApplyVolume()
{
    // The three factors multiply before the conversion: 0.5 x 0.5 x 1.0 is 0.25, which becomes
    // -1138.
    if (mSoundBuffer != nullptr)
        mSoundBuffer->SetVolume(VolumeToAttenuation(mVolume * mBaseVolume * mManager->mVolume));
}

void DSoundInstance::ApplyPan()
{
    // Pans add up, where volumes multiply.
    if (mSoundBuffer != nullptr)
        mSoundBuffer->SetPan(mPan + mBasePan);
}

void DSoundInstance::StopLocked()
{
    if (mSoundBuffer == nullptr)
        return;
    mSoundBuffer->Stop();
    // Rewound, so that the next Play starts from the beginning and not from where the sound was
    // cut off.
    mSoundBuffer->SetCurrentPosition(0);
    // An explicit stop cancels auto-release, so the holder can play the instance again until
    // Release is called.
    mAutoRelease = false;
}

void DSoundInstance::ReleaseLocked()
{
    StopLocked();
    mReleased = true;
}

bool DSoundInstance::IsPlayingLocked()
{
    if (!mHasPlayed || mSoundBuffer == nullptr)
        return false;
    uint32_t status = 0;
    // An unreadable status counts as not playing, which also lets an auto-release instance be
    // reclaimed.
    if (AudioFailed(mSoundBuffer->GetStatus(&status)))
        return false;
    return (status & AUDIO_STATUS_PLAYING) != 0;
}

bool DSoundInstance::IsReleasedLocked()
{
    // Auto-release happens here, on being asked, and not at the moment the sound ends.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlayingLocked())
        ReleaseLocked();
    return mReleased;
}

void DSoundInstance::Release()
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    ReleaseLocked();
}

void DSoundInstance::SetBaseVolume(double volume)
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::AdjustPitch(double steps)
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    if (mSoundBuffer == nullptr)
        return;
    // Counted from the buffer's own frequency, so repeated calls do not add up: 12 steps on 44100
    // give 88200 each time.
    double frequency = mDefaultFrequency * std::pow(kSemitone, steps);
    // Negated so that a NaN also ends at the minimum, before the cast to an integer.
    if (!(frequency >= AUDIO_FREQUENCY_MIN))
        frequency = AUDIO_FREQUENCY_MIN;
    if (frequency > AUDIO_FREQUENCY_MAX)
        frequency = AUDIO_FREQUENCY_MAX;
    mSoundBuffer->SetFrequency(static_cast<uint32_t>(frequency));
}

void DSoundInstance::SetVolume(double volume)
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    mPan = pan;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    // Must come before the flags are set, because StopLocked clears mAutoRelease.
    StopLocked();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    // A silent instance has its flags set by now, so with auto-release it counts as finished at
    // once and gives its slot back.
    if (mSoundBuffer == nullptr)
        return false;
    return !AudioFailed(mSoundBuffer->Play(looping ? AUDIO_PLAY_LOOPING : 0));
}

void DSoundInstance::Stop()
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    StopLocked();
}

bool DSoundInstance::IsPlaying()
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    return IsPlayingLocked();
}

bool DSoundInstance::IsReleased()
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    return IsReleasedLocked();
}

double DSoundInstance::GetVolume()
{
    std::lock_guard<std::mutex> lock(mManager->mLock);
    return mVolume;
}

} // namespace Kolvi
