#pragma once

#include <string>

namespace Kolvi {

class SoundInstance;
class Window;

// The sound-effects manager: sounds by id 0 to 255, played as instances on a
// limited set of channels. This plain form behaves like a manager without a
// sound device: loading succeeds without loading anything and no instance is
// ever handed out. The DirectSound form comes with the sound back end.
class SoundManager {
public:
    static constexpr int MAX_SOUNDS = 256;
    static constexpr int MAX_CHANNELS = 32;

    virtual ~SoundManager() = default;

    // The name has no extension. False when the id is above 255.
    virtual bool LoadSound(int id, const std::string& name);
    virtual void ReleaseSound(int id);
    // Defaults of new instances of the id; false for an id above 255.
    virtual bool SetBaseVolume(int id, double volume);
    virtual bool SetBasePan(int id, int pan);
    // A new instance on a free channel, or null.
    virtual SoundInstance* GetSoundInstance(int id);
    // Whether a live instance of the id is playing right now. Asking takes no
    // channel.
    virtual bool IsSoundPlaying(int id);
    // Volume factor (0..1) of every sound, applied again to playing ones.
    virtual void SetVolume(double volume);
    // The system mixer's wave-output volume, 0..1.
    virtual double GetMasterVolume();
    virtual void SetMasterVolume(double volume);
    // Renews the device's tie to a re-created main window.
    virtual void SetCooperativeWindow(Window* window, bool windowed);
    virtual void StopAllSounds();
    virtual void ReleaseSounds();
    virtual void ReleaseChannels();
};

// The sound manager the application creates in Init: the DirectSound form
// for the window (null when sound is off), with MP3 effects through FMOD when
// mp3ThroughFMod is set. Until the sound back end exists this is the plain
// manager.
SoundManager* CreateSoundManager(Window* window, bool mp3ThroughFMod);

} // namespace Kolvi
