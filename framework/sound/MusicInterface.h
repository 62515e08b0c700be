#pragma once

#include <string>

namespace Kolvi {

class Window;

// Music by song id. This plain form does nothing and answers false; it serves
// when sound is off. The BASS and FMOD forms come with the sound back end.
// Volumes run from 0 to 1; fade speeds are volume steps per update.
class MusicInterface {
public:
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int songId, const std::string& fileName);
    virtual void PlayMusic(int songId, int offset = 0, bool noLoop = false);
    virtual void StopMusic(int songId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int songId);
    virtual void UnloadAllMusic();
    virtual void PauseMusic(int songId);
    virtual void PauseAllMusic();
    virtual void ResumeMusic(int songId);
    virtual void ResumeAllMusic();
    // Starts the song when needed and raises its volume by speed per update.
    virtual void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false);
    // Lowers the song's volume by speed per update; at 0 the song stops when
    // stopWhenFaded is set.
    virtual void FadeOut(int songId, bool stopWhenFaded = true, double speed = 0.004);
    virtual void FadeOutAll(bool stopWhenFaded = true, double speed = 0.004);
    virtual void SetSongVolume(int songId, double volume);
    virtual void SetSongMaxVolume(int songId, double volume);
    virtual bool IsPlaying(int songId);
    // The global music volume; the application passes 0 while muted.
    virtual void SetVolume(double volume);
    virtual void SetMusicAmplify(double amplify);
    // One step of every song's fade, once per update.
    virtual void Update();
};

// The two music back ends, each for the hidden window. Until the sound back
// end exists both are the plain interface.
MusicInterface* CreateBassMusicInterface(Window* window);
MusicInterface* CreateFModMusicInterface(Window* window);

} // namespace Kolvi
