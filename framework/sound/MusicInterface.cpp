/*
 * Gives the do-nothing bodies behind music with no sound, the volume arithmetic for real back
 * ends, and the two factories that build those back ends. A back end overrides what it supports,
 * and any call it leaves alone falls through to the empty body here. The helpers keep no state:
 * StepFade changes the caller's own volume and step.
 */
#include "framework/sound/MusicInterface.h"

#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"

namespace Kolvi {

bool MusicInterface::LoadMusic(int, const std::string&)
{
    return false;
}

void MusicInterface::PlayMusic(int, int, bool) { }
void MusicInterface::StopMusic(int) { }
void MusicInterface::PauseMusic(int) { }
void MusicInterface::ResumeMusic(int) { }
void MusicInterface::StopAllMusic() { }
void MusicInterface::UnloadMusic(int) { }
void MusicInterface::UnloadAllMusic() { }
void MusicInterface::PauseAllMusic() { }
void MusicInterface::ResumeAllMusic() { }
void MusicInterface::FadeIn(int, int, double, bool) { }
void MusicInterface::FadeOut(int, bool, double) { }
void MusicInterface::FadeOutAll(bool, double) { }
void MusicInterface::SetSongVolume(int, double) { }
void MusicInterface::SetSongMaxVolume(int, double) { }

bool MusicInterface::IsPlaying(int)
{
    return false;
}

void MusicInterface::SetVolume(double) { }
void MusicInterface::SetMusicAmplify(int, double) { }
void MusicInterface::Update() { }

bool StepFade(double& volume, double& step, double maxVolume, bool stopWhenFaded)
{
    volume += step;
    // Only strictly above ends the fade, so a volume equal to maxVolume keeps its step until the
    // next call.
    if (volume > maxVolume) {
        volume = maxVolume;
        step = 0;
    } else if (volume < 0) {
        // With volume 0.003 and step -0.004 the sum is -0.001, so both become 0 and stopWhenFaded
        // is returned.
        volume = 0;
        step = 0;
        return stopWhenFaded;
    }
    return false;
}

double UnitVolume(double volume)
{
    // Written as a negation so that NaN gives 0; with volume <= 0 it would pass on and come out as
    // 1.
    if (!(volume > 0))
        return 0;
    return volume < 1 ? volume : 1;
}

int ScaledVolume(double volume, int scale)
{
    // Out of range, the product would not fit an int, or would wrap where a
    // library takes it unsigned (which it reads as full volume).
    return static_cast<int>(UnitVolume(volume) * scale);
}

int VolumePercent(double volume)
{
    return ScaledVolume(volume, 100);
}

MusicInterface* CreateBassMusicInterface(Window* window, SoundExitFunction exitProcess)
{
    // The caller receives a raw pointer from new, deletable through the base's virtual destructor.
    return new BassMusicInterface(window, exitProcess);
}

MusicInterface* CreateFModMusicInterface(Window* window, SoundExitFunction exitProcess)
{
    return new FModMusicInterface(window, exitProcess);
}

} // namespace Kolvi
