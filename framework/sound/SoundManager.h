#pragma once

#include <functional>
#include <string>

namespace Kolvi {

class SoundInstance;
class Window;

// The sound-effects manager: sounds by id 0 to 255, played as instances on a
// limited set of channels. This plain form behaves like a manager without a
// sound device: loading succeeds without loading anything and no instance is
// ever handed out. DSoundManager is the working form.
class SoundManager {
public:
    static constexpr int MAX_SOUNDS = 256;
    static constexpr int MAX_CHANNELS = 32;

    virtual ~SoundManager() = default;

    // Whether a sound device is behind the manager.
    virtual bool Initialized();
    // The id already loaded from exactly this name, else the highest empty id
    // loaded from it; -1 when that fails or no id is empty.
    virtual int FindOrLoadSound(const std::string& name);
    // The name has no extension. False when the id is above 255.
    virtual bool LoadSound(int id, const std::string& name);
    virtual void ReleaseSound(int id);
    // Volume factor (0..1) of every sound, applied again to playing ones.
    virtual void SetVolume(double volume);
    // Defaults of new instances of the id; false for an id above 255.
    virtual bool SetBaseVolume(int id, double volume);
    virtual bool SetBasePan(int id, int pan);
    // A new instance on a free channel, or null.
    virtual SoundInstance* GetSoundInstance(int id);
    virtual void ReleaseSounds();
    virtual void ReleaseChannels();
    // The master volume (the wave-output volume of the sound system), 0..1.
    virtual double GetMasterVolume();
    virtual void SetMasterVolume(double volume);
    virtual void NoOperation();
    // Renews the device's tie to a re-created main window.
    virtual void SetCooperativeWindow(Window* window, bool windowed);
    virtual void StopAllSounds();
    // Every sound of the device, effects and music alike, silent at once and
    // for good, from any thread. Waits for no lock: a crash's step, and a
    // thread that faulted while it mixed holds the mixer's lock for good.
    virtual void Silence();
    // Whether a live instance of the id is playing right now. Asking takes no
    // channel.
    virtual bool IsSoundPlaying(int id);
};

// Ends the process with a code; must not return.
using SoundExitFunction = std::function<void(int code)>;

// The sound manager the application creates in Init: the working manager for
// the window (silent when window is null or no sound device opens), with MP3
// effects through FMOD when mp3ThroughFMod is set. exitProcess ends the
// process when a sound cannot be played at all (null: the platform's fatal
// exit).
SoundManager* CreateSoundManager(Window* window, bool mp3ThroughFMod, SoundExitFunction exitProcess = nullptr);

} // namespace Kolvi
