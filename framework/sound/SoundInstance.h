#pragma once

namespace Kolvi {

// One playing copy of a loaded sound on one of the sound manager's channels.
// This plain form plays nothing; DSoundInstance is the working form. An
// instance is given back with Release, never deleted by the caller; an
// instance played with autoRelease gives itself back when it ends.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;

    // Gives the channel back; the pointer must not be used afterwards.
    virtual void Release();
    // Defaults taken from the sound's base volume and pan.
    virtual void SetBaseVolume(double volume);
    virtual void SetBasePan(int pan);
    // Semitones up (or down) from the sound's own rate; not cumulative.
    virtual void AdjustPitch(double steps);
    // The instance's own volume (0..1) and pan, added to the base pan.
    virtual void SetVolume(double volume);
    virtual void SetPan(int pan);
    // Starts from the beginning, stopping first when it plays.
    virtual bool Play(bool looping, bool autoRelease);
    virtual void Stop();
    // False before the first Play.
    virtual bool IsPlaying();
    virtual bool IsReleased();
    virtual double GetVolume();
};

} // namespace Kolvi
