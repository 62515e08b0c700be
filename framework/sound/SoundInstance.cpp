/*
 * Keeps the ownership rule without making any sound: the setters ignore their values, the queries
 * report silence, and Release deletes the object, which therefore has to come from new.
 */
#include "framework/sound/SoundInstance.h"

namespace Kolvi {

void SoundInstance::Release()
{
    delete this;
}

void SoundInstance::SetBaseVolume(double) { }
void SoundInstance::SetBasePan(int) { }
void SoundInstance::AdjustPitch(double) { }
void SoundInstance::SetVolume(double) { }
void SoundInstance::SetPan(int) { }

bool SoundInstance::Play(bool, bool autoRelease)
{
    // Nothing plays, so an auto-released instance has ended at once.
    if (autoRelease)
        Release();
    // The object may be deleted by now, so no member may be used here.
    return false;
}

void SoundInstance::Stop() { }

bool SoundInstance::IsPlaying()
{
    return false;
}

bool SoundInstance::IsReleased()
{
    return false;
}

double SoundInstance::GetVolume()
{
    return 0;
}

} // namespace Kolvi
