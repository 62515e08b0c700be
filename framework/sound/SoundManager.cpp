/*
 * Answers sound requests without a device: loading and setting defaults check just the range of
 * the id, and the rest do nothing or report silence. CreateSoundManager does not return this plain
 * form but a DSoundManager, which the caller owns.
 */
#include "framework/sound/SoundManager.h"

#include "framework/sound/DSoundManager.h"

namespace Kolvi {

namespace {
bool ValidId(int id)
{
    return id >= 0 && id < SoundManager::MAX_SOUNDS;
}
} // namespace

bool SoundManager::Initialized()
{
    return false;
}

int SoundManager::FindOrLoadSound(const std::string& name)
{
    // Takes the top id, 255, without a search. LoadSound is virtual, and its plain form accepts
    // 255, so -1 can come only from an override that fails.
    return LoadSound(MAX_SOUNDS - 1, name) ? MAX_SOUNDS - 1 : -1;
}

bool SoundManager::LoadSound(int id, const std::string&)
{
    return ValidId(id);
}

void SoundManager::ReleaseSound(int) { }
void SoundManager::SetVolume(double) { }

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

void SoundManager::ReleaseSounds() { }
void SoundManager::ReleaseChannels() { }

double SoundManager::GetMasterVolume()
{
    return 0;
}

void SoundManager::SetMasterVolume(double) { }
void SoundManager::NoOperation() { }
void SoundManager::SetCooperativeWindow(Window*, bool) { }
void SoundManager::StopAllSounds() { }
void SoundManager::Silence() { }

bool SoundManager::IsSoundPlaying(int)
{
    return false;
}

SoundManager* CreateSoundManager(Window* window, bool mp3ThroughFMod, SoundExitFunction exitProcess)
{
    return new DSoundManager(window, mp3ThroughFMod, std::move(exitProcess));
}

} // namespace Kolvi
