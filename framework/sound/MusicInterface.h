#pragma once

#include "framework/sound/SoundManager.h"

#include <string>

namespace Kolvi {

class Window;

// Music by song id. This plain form does nothing and answers false; it serves
// when sound is off. BassMusicInterface and FModMusicInterface play.
// Volumes run from 0 to 1; a fade speed is the volume step of one update.
class MusicInterface {
public:
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int songId, const std::string& fileName);
    // Full volume at once. The offset is a starting position for the
    // library; -1 means none.
    virtual void PlayMusic(int songId, int offset = 0, bool noLoop = false);
    virtual void StopMusic(int songId);
    virtual void PauseMusic(int songId);
    virtual void ResumeMusic(int songId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int songId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    // Starts the song when needed and raises its volume by speed per update.
    virtual void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false);
    // Lowers the song's volume by speed per update; below 0 the song stops
    // when stopWhenFaded is set.
    virtual void FadeOut(int songId, bool stopWhenFaded = true, double speed = 0.004);
    virtual void FadeOutAll(bool stopWhenFaded = true, double speed = 0.004);
    virtual void SetSongVolume(int songId, double volume);
    virtual void SetSongMaxVolume(int songId, double volume);
    virtual bool IsPlaying(int songId);
    // The global music volume; the application passes 0 while muted.
    virtual void SetVolume(double volume);
    virtual void SetMusicAmplify(int songId, double amplify);
    // One step of every song's fade, once per update.
    virtual void Update();
};

// One update of a song's fade (the step is not 0): the step is added; above
// the maximum the volume holds there and the fade ends; below 0 it becomes 0,
// the fade ends, and the result is whether the song is to stop now (the
// stop-when-faded flag). A volume landing exactly on 0 keeps its step.
bool StepFade(double& volume, double& step, double maxVolume, bool stopWhenFaded);
// A linear volume held to 0..1; what is no number counts as 0.
double UnitVolume(double volume);
// A linear volume in whole steps of 1 / scale, held to 0..1 first and then
// cut towards zero: 0 to scale, whatever the volume came from.
int ScaledVolume(double volume, int scale);
// ScaledVolume in hundredths: 0 to 100.
int VolumePercent(double volume);

// The two music back ends, each for the hidden window. exitProcess ends the
// process when the library or one of its functions is missing (null: the
// platform's fatal exit).
MusicInterface* CreateBassMusicInterface(Window* window, SoundExitFunction exitProcess = nullptr);
MusicInterface* CreateFModMusicInterface(Window* window, SoundExitFunction exitProcess = nullptr);

} // namespace Kolvi
