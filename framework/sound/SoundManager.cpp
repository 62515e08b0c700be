#include "framework/sound/SoundManager.h"

namespace Kolvi {

namespace {
bool ValidId(int id)
{
    return id >= 0 && id < SoundManager::MAX_SOUNDS;
}
} // namespace

bool SoundManager::LoadSound(int id, const std::string&)
{
    return ValidId(id);
}

void SoundManager::ReleaseSound(int) { }

bool SoundManager::SetBaseVolume(int id, double)
{
    return ValidId(id);
}

bool SoundManager::SetBasePan(int id, int)
{
    return ValidId(id);
}

SoundInstance* SoundManager::GetSoundInstance(int)
{
    return nullptr;
}

bool SoundManager::IsSoundPlaying(int)
{
    return false;
}

void SoundManager::SetVolume(double) { }

double SoundManager::GetMasterVolume()
{
    return 0;
}

void SoundManager::SetMasterVolume(double) { }
void SoundManager::SetCooperativeWindow(Window*, bool) { }
void SoundManager::StopAllSounds() { }
void SoundManager::ReleaseSounds() { }
void SoundManager::ReleaseChannels() { }

SoundManager* CreateSoundManager(Window*, bool)
{
    // The DirectSound manager replaces this once the sound back end exists.
    return new SoundManager();
}

} // namespace Kolvi
