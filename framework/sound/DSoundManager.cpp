/*
 * Owns the sound device, the table of loaded buffers and the channel slots, and hands out
 * instances that play duplicates of those buffers. GetSoundInstance gets its slot from
 * FindFreeChannel, which also deletes instances that count as released, so a caller must not touch
 * an instance after releasing it. The id tables and slots are used under mLock; since that mutex
 * is not recursive, locked code here calls the instances' Locked and Apply helpers and not their
 * public methods. A null mDirectSound marks the silent state that the methods test for.
 */
#include "framework/sound/DSoundManager.h"

#include "framework/sound/AudioLibraryBindings.h"
#include "framework/sound/DSoundInstance.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/audio/AudioSystem.h"

#include <cmath>

namespace Kolvi {

namespace {

constexpr uint32_t kSweepPeriodMs = 1000;

} // namespace

bool ValidSoundId(int id)
{
    return id >= 0 && id < SoundManager::MAX_SOUNDS;
}

int VolumeToAttenuation(double volume)
{
    // Cut towards zero first, then bounded: -2000.9 is still -2000. Below
    // about 0.0431 (and for anything that is no volume at all) the sound is
    // off.
    const double attenuation = std::trunc((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    // Negated so that a NaN takes this branch as well; a volume below -1/9 gives one, being the
    // logarithm of a negative number.
    if (!(attenuation >= -2000.0))
        return AUDIO_VOLUME_SILENT;
    // Volumes above 1 give a positive result and are held at full.
    if (attenuation > 0.0)
        return AUDIO_VOLUME_FULL;
    // Half volume as an example: log10(5.5) - 1 is about -0.2596, times 2333 about -605.7, cut to
    // -605.
    return static_cast<int>(attenuation);
}

DSoundManager::DSoundManager(Window* window, bool mp3ThroughFMod, SoundExitFunction exitProcess)
    : mMp3ThroughFMod(mp3ThroughFMod)
    , mExitProcess(std::move(exitProcess))
{
    // The array has no initializer in the class, and these values multiply into the volume of each
    // new instance.
    for (double& volume : mBaseVolumes)
        volume = 1.0;
    // mDirectSound stays null, which leaves the manager silent for its whole life.
    if (window == nullptr)
        return;
    AudioDevice* device = nullptr;
    if (AudioFailed(GetPlatform().GetAudio().CreateDevice(&device)))
        return; // no sound card: a silent manager
    mDirectSound = device;
    if (mMp3ThroughFMod) {
        // MP3 effects decode through FMOD, which the FMOD music relies on
        // being initialised here.
        FMOD_INSTANCE* fmod = AcquireFModInstance(mExitProcess);
        fmod->FSOUND_SetHWND(window);
        fmod->FSOUND_SetBufferSize(200);
        fmod->FSOUND_Init(44100, 64, 2);
    }
    // DirectSound lets a program set the primary buffer's format only from the priority level up,
    // so with the normal level the constructor ends without a primary buffer.
    if (AudioFailed(mDirectSound->SetCooperativeLevel(window, AUDIO_LEVEL_PRIORITY))) {
        mDirectSound->SetCooperativeLevel(window, AUDIO_LEVEL_NORMAL);
        return;
    }
    AudioBufferDesc primary;
    primary.mFlags = AUDIO_BUFFER_PRIMARY;
    if (!AudioFailed(mDirectSound->CreateSoundBuffer(primary, &mPrimaryBuffer)))
        mPrimaryBuffer->SetFormat(MakePcmFormat(2, AUDIO_OUTPUT_RATE, 16));
}

DSoundManager::~DSoundManager()
{
    // Instances go first, while the manager and device they use still exist. Both calls take mLock
    // themselves, so it must not be held here.
    ReleaseChannels();
    ReleaseSounds();
    if (mPrimaryBuffer != nullptr)
        mPrimaryBuffer->Release();
    if (mDirectSound != nullptr) {
        // FMOD was set up only after a device had opened, so it is closed under the same
        // condition, and before its instance is given back.
        if (mMp3ThroughFMod && gFModInstance != nullptr)
            gFModInstance->FSOUND_Close();
        mDirectSound->Release();
        if (mMp3ThroughFMod)
            ReleaseFModInstance();
    }
}

void DSoundManager::ExitProcess(int code)
{
    if (mExitProcess)
        mExitProcess(code);
    // Reached when there is no callback or when it returns, which keeps the promise that this
    // method never does.
    FatalExit(code);
}

bool DSoundManager::Initialized()
{
    return mDirectSound != nullptr;
}

int DSoundManager::FindOrLoadSound(const std::string& name)
{
    int empty = -1;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // A name already in the table gives its id back without loading again.
        for (int id = 0; id < MAX_SOUNDS; ++id) {
            if (mSourceFileNames[id] == name)
                return id;
        }
        // Searched from the top down: with ids 3 and 200 empty, 200 is taken.
        for (int id = MAX_SOUNDS - 1; id >= 0 && empty < 0; --id) {
            if (mSoundBuffers[id] == nullptr)
                empty = id;
        }
    }
    if (empty < 0)
        return -1;
    // Called after the lock has been dropped, because LoadSound takes it itself.
    return LoadSound(empty, name) ? empty : -1;
}

void DSoundManager::ReleaseSound(int id)
{
    if (!ValidSoundId(id))
        return;
    std::lock_guard<std::mutex> lock(mLock);
    if (mSoundBuffers[id] == nullptr)
        return;
    // Drops only the manager's reference; instances made from this sound release their duplicates
    // themselves.
    mSoundBuffers[id]->Release();
    mSoundBuffers[id] = nullptr;
    mSoundByteSizes[id] = 0;
    mSourceFileNames[id].clear();
}

void DSoundManager::SetVolume(double volume)
{
    std::lock_guard<std::mutex> lock(mLock);
    mVolume = volume;
    // Live instances are updated at once, and later ones read mVolume when they are made.
    for (DSoundInstance* instance : mChannels) {
        if (instance != nullptr)
            instance->ApplyVolume();
    }
}

bool DSoundManager::SetBaseVolume(int id, double volume)
{
    if (!ValidSoundId(id))
        return false;
    std::lock_guard<std::mutex> lock(mLock);
    // Copied into instances made later; those already handed out keep the value they have.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(int id, int pan)
{
    if (!ValidSoundId(id))
        return false;
    std::lock_guard<std::mutex> lock(mLock);
    mBasePans[id] = pan;
    return true;
}

void DSoundManager::ReleaseFinishedInstances()
{
    // A reference to the slot, so that clearing it changes the table and leaves no pointer to a
    // deleted instance.
    for (DSoundInstance*& instance : mChannels) {
        if (instance != nullptr && instance->IsReleasedLocked()) {
            delete instance;
            instance = nullptr;
        }
    }
}

int DSoundManager::FindFreeChannel()
{
    const uint32_t now = GetPlatform().GetClock().TickCount();
    // Unsigned subtraction stays right when the tick count wraps: 5 minus 0xFFFFFF00 is 261.
    if (now - mLastReleaseTick > kSweepPeriodMs) {
        ReleaseFinishedInstances();
        mLastReleaseTick = now;
    }
    for (int slot = 0; slot < MAX_CHANNELS; ++slot) {
        DSoundInstance*& instance = mChannels[slot];
        if (instance == nullptr)
            return slot;
        // Between sweeps, the first finished instance met on the way is replaced, so a slot need
        // not wait for the next sweep.
        if (instance->IsReleasedLocked()) {
            delete instance;
            instance = nullptr;
            return slot;
        }
    }
    // With every slot in use the request fails; no playing sound is cut off to make room.
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(int id)
{
    if (!ValidSoundId(id))
        return nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    const int slot = FindFreeChannel();
    if (slot < 0)
        return nullptr;
    AudioBuffer* source = nullptr;
    if (mDirectSound != nullptr) {
        source = mSoundBuffers[id];
        // With a device, an empty id gives no instance. Without one, source stays null and the
        // instance is silent.
        if (source == nullptr)
            return nullptr;
    }
    auto* instance = new DSoundInstance(this, source, id);
    mChannels[slot] = instance;
    // The constructor applied the volume with a base of 1.0, so the id's own pan and volume are
    // set and applied here, before the caller can start the sound.
    instance->mBasePan = mBasePans[id];
    instance->ApplyPan();
    instance->mBaseVolume = mBaseVolumes[id];
    instance->ApplyVolume();
    return instance;
}

void DSoundManager::ReleaseSounds()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (int id = 0; id < MAX_SOUNDS; ++id) {
        if (mSoundBuffers[id] != nullptr) {
            mSoundBuffers[id]->Release();
            mSoundBuffers[id] = nullptr;
            mSoundByteSizes[id] = 0;
        }
    }
}

void DSoundManager::ReleaseChannels()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (DSoundInstance*& instance : mChannels) {
        // Deletes instances that were never released too, so pointers handed out earlier are dead
        // after this call.
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetMasterVolume()
{
    return GetPlatform().GetAudio().GetMasterVolume() / 65535.0;
}

void DSoundManager::SetMasterVolume(double volume)
{
    const double value = volume * 65535.0;
    // Held to the device's range before the cast: 0.5 gives 32767, while negative values and NaN
    // give 0.
    GetPlatform().GetAudio().SetMasterVolume(
        value >= 65535.0 ? AUDIO_MASTER_FULL : (value > 0.0 ? static_cast<uint32_t>(value) : 0u));
}

void DSoundManager::NoOperation() { }

void DSoundManager::SetCooperativeWindow(Window* window, bool)
{
    if (mDirectSound != nullptr)
        mDirectSound->SetCooperativeLevel(window, AUDIO_LEVEL_NORMAL);
}

void DSoundManager::StopAllSounds()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (DSoundInstance* instance : mChannels) {
        if (instance == nullptr)
            continue;
        // StopLocked clears the flag. It is put back so that stopped auto-release instances are
        // still reclaimed and do not hold their slots.
        const bool autoRelease = instance->mAutoRelease;
        instance->StopLocked();
        instance->mAutoRelease = autoRelease;
    }
}

void DSoundManager::Silence()
{
    // The whole sound system: the music plays through this device too.
    if (mDirectSound != nullptr)
        mDirectSound->GetSystem().Silence();
}

bool DSoundManager::IsSoundPlaying(int id)
{
    if (!ValidSoundId(id))
        return false;
    std::lock_guard<std::mutex> lock(mLock);
    for (DSoundInstance* instance : mChannels) {
        // A released instance may sit in its slot until it is deleted, so it is left out here.
        if (instance != nullptr && instance->mSoundId == id && !instance->mReleased && instance->IsPlayingLocked())
            return true;
    }
    return false;
}

AudioBuffer* DSoundManager::GetSoundBuffer(int id)
{
    if (!ValidSoundId(id))
        return nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    // No reference is added, so the pointer is good only until the id is released or loaded again.
    return mSoundBuffers[id];
}

uint32_t DSoundManager::GetSoundByteSize(int id)
{
    if (!ValidSoundId(id))
        return 0;
    std::lock_guard<std::mutex> lock(mLock);
    return mSoundByteSizes[id];
}

std::string DSoundManager::GetSourceFileName(int id)
{
    if (!ValidSoundId(id))
        return std::string();
    std::lock_guard<std::mutex> lock(mLock);
    // The copy is made before the lock goes, so a later change of the id does not touch it.
    return mSourceFileNames[id];
}

SoundInstance* DSoundManager::GetChannel(int slot)
{
    if (slot < 0 || slot >= MAX_CHANNELS)
        return nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    // The pointer stays owned by the slot and may be deleted once the instance counts as released.
    return mChannels[slot];
}

} // namespace Kolvi
