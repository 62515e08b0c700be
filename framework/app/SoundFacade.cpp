#include "framework/app/KolviAppBase.h"

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"

// The sound and music facade: the application keeps the chosen volumes and a
// nesting mute count, and forwards to the sound manager and the music
// interface.

namespace Kolvi {

void KolviAppBase::PlaySoundEffect(int id, bool onlyIfNotPlaying)
{
    if (mSoundManager == nullptr)
        return;
    // Asked of the live instances, before a channel is taken.
    if (onlyIfNotPlaying && mSoundManager->IsSoundPlaying(id))
        return;
    SoundInstance* instance = mSoundManager->GetSoundInstance(id);
    if (instance == nullptr)
        return;
    instance->Play(false, true);
}

void KolviAppBase::PlaySoundPanned(int id, int pan)
{
    if (mSoundManager == nullptr)
        return;
    SoundInstance* instance = mSoundManager->GetSoundInstance(id);
    if (instance == nullptr)
        return;
    instance->SetPan(pan);
    instance->Play(false, true);
}

bool KolviAppBase::IsSoundPlaying(int id)
{
    // A fresh instance would never report playing and would hold a channel:
    // the manager is asked about the instances it already has.
    return mSoundManager != nullptr && mSoundManager->IsSoundPlaying(id);
}

double KolviAppBase::GetMasterVolume()
{
    return mSoundManager != nullptr ? mSoundManager->GetMasterVolume() : 0.0;
}

void KolviAppBase::SetMasterVolume(double volume)
{
    // The mixer's volume only; the chosen effects volume stays as it is.
    if (mSoundManager != nullptr)
        mSoundManager->SetMasterVolume(volume);
}

double KolviAppBase::GetMusicVolume()
{
    return mMusicVolume;
}

double KolviAppBase::GetSfxVolume()
{
    return mSfxVolume;
}

bool KolviAppBase::IsMuted()
{
    return mMuteCount > 0;
}

void KolviAppBase::SetMusicVolume(double volume)
{
    mMusicVolume = volume;
    if (mMusicInterface != nullptr)
        mMusicInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void KolviAppBase::SetSfxVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager != nullptr)
        mSoundManager->SetVolume(IsMuted() ? 0.0 : volume);
}

void KolviAppBase::Mute(bool automatic)
{
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void KolviAppBase::Unmute(bool automatic)
{
    if (mMuteCount > 0) {
        --mMuteCount;
        if (automatic)
            --mAutoMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

MusicInterface* KolviAppBase::MakeMusicInterface(Window* window)
{
    if (mNoSound)
        return new MusicInterface();
    const auto exitProcess = [this](int code) { ExitWithCode(code); };
    if (mWantFMod)
        return CreateFModMusicInterface(window, exitProcess);
    return CreateBassMusicInterface(window, exitProcess);
}

} // namespace Kolvi
