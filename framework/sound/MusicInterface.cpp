#include "framework/sound/MusicInterface.h"

namespace Kolvi {

bool MusicInterface::LoadMusic(int, const std::string&)
{
    return false;
}

void MusicInterface::PlayMusic(int, int, bool) { }
void MusicInterface::StopMusic(int) { }
void MusicInterface::StopAllMusic() { }
void MusicInterface::UnloadMusic(int) { }
void MusicInterface::UnloadAllMusic() { }
void MusicInterface::PauseMusic(int) { }
void MusicInterface::PauseAllMusic() { }
void MusicInterface::ResumeMusic(int) { }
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
void MusicInterface::SetMusicAmplify(double) { }
void MusicInterface::Update() { }

// The BASS and FMOD interfaces replace these once the sound back end exists.
MusicInterface* CreateBassMusicInterface(Window*)
{
    return new MusicInterface();
}

MusicInterface* CreateFModMusicInterface(Window*)
{
    return new MusicInterface();
}

} // namespace Kolvi
