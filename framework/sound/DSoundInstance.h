#pragma once

#include "framework/sound/SoundInstance.h"
#include "platform/audio/AudioDevice.h"

#include <cstdint>

namespace Kolvi {

class DSoundManager;

// One playing copy of a loaded sound: a duplicate of the sound's buffer with
// its own volume, pan, pitch and play state. Made only by the manager's
// GetSoundInstance; without a source buffer (a silent manager) it plays
// nothing and accepts every call.
class DSoundInstance : public SoundInstance {
public:
    // With the manager's lock held. A duplication failure ends the process.
    DSoundInstance(DSoundManager* manager, AudioBuffer* sourceBuffer, int soundId);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double steps) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;

    int GetSoundId() const { return mSoundId; }
    AudioBuffer* GetBuffer() const { return mSoundBuffer; }

private:
    friend class DSoundManager;

    // With the manager's lock held.
    void ReleaseLocked();
    void ApplyVolume();
    void ApplyPan();
    void StopLocked();
    bool IsPlayingLocked();
    bool IsReleasedLocked();

    DSoundManager* mManager;
    AudioBuffer* mSourceBuffer;
    AudioBuffer* mSoundBuffer = nullptr;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int32_t mBasePan = 0;
    double mBaseVolume = 1.0;
    int32_t mPan = 0;
    double mVolume = 1.0;
    uint32_t mDefaultFrequency = 44100;
    int mSoundId;
};

} // namespace Kolvi
