#pragma once

#include "framework/sound/SoundManager.h"
#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace Kolvi {

class DSoundInstance;
struct DecodedSound;

// The attenuation in hundredths of a decibel for a linear volume 0..1:
// (log10(9 v + 1) - 1) x 2333 cut towards zero; below -2000 it is -10000
// (silence).
int VolumeToAttenuation(double volume);
// Ids 0 to 255.
bool ValidSoundId(int id);

// The sound-effects manager over the platform's sound device: 256 sound ids,
// 32 channel slots for instances, a volume factor for every instance and the
// master volume. Without a window, or when no device opens, it is silent: it
// hands out instances that play nothing and loads nothing.
//
// Threads: the loading thread loads sounds and plays one effect while the
// main thread plays others. One lock guards the id tables, the slots, the
// sweep and the instances' state; it is held briefly and never while a file
// is read or decoded.
class DSoundManager : public SoundManager {
public:
    DSoundManager(Window* window, bool mp3ThroughFMod, SoundExitFunction exitProcess = nullptr);
    ~DSoundManager() override;

    bool Initialized() override;
    int FindOrLoadSound(const std::string& name) override;
    bool LoadSound(int id, const std::string& name) override;
    void ReleaseSound(int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(int id, double volume) override;
    bool SetBasePan(int id, int pan) override;
    SoundInstance* GetSoundInstance(int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void NoOperation() override;
    void SetCooperativeWindow(Window* window, bool windowed) override;
    void StopAllSounds() override;
    void Silence() override;
    bool IsSoundPlaying(int id) override;

    // Each reads one file under its full name into the id; false leaves the
    // id empty.
    bool LoadWavSound(int id, const std::string& fileName);
    bool LoadMp3Sound(int id, const std::string& fileName);
    bool LoadOggSound(int id, const std::string& fileName);
    bool LoadAuSound(int id, const std::string& fileName);
    // Writes the id's sound as a cache file that names its source file and
    // the source's last-write time.
    bool WriteWavCache(int id, const std::string& cacheFileName, const std::string& sourceFileName);

    // For tests and the instances.
    AudioDevice* GetDevice() const { return mDirectSound; }
    AudioBuffer* GetPrimaryBuffer() const { return mPrimaryBuffer; }
    bool GetMp3ThroughFMod() const { return mMp3ThroughFMod; }
    // The id's buffer (null when empty) and the byte length of its PCM.
    AudioBuffer* GetSoundBuffer(int id);
    uint32_t GetSoundByteSize(int id);
    std::string GetSourceFileName(int id);
    // The instance in a channel slot, or null.
    SoundInstance* GetChannel(int slot);

private:
    friend class DSoundInstance;

    // Both with mLock held.
    int FindFreeChannel();
    void ReleaseFinishedInstances();
    // A buffer of silence, or null when the device refuses it.
    AudioBuffer* CreateBuffer(const AudioFormat& format, uint32_t bytes);
    // A buffer with the decoded sound, or null when the device refuses it.
    AudioBuffer* MakeBuffer(const DecodedSound& sound);
    // Puts a new buffer into an empty id.
    bool Publish(int id, AudioBuffer* buffer, uint32_t bytes);
    bool LoadDecoded(int id, bool decoded, const DecodedSound& sound);
    // Ends the process after a duplication failure.
    [[noreturn]] void ExitProcess(int code);

    std::mutex mLock;
    AudioBuffer* mSoundBuffers[MAX_SOUNDS] = {};
    std::string mSourceFileNames[MAX_SOUNDS];
    AudioBuffer* mPrimaryBuffer = nullptr;
    uint32_t mSoundByteSizes[MAX_SOUNDS] = {};
    double mBaseVolumes[MAX_SOUNDS];
    int32_t mBasePans[MAX_SOUNDS] = {};
    DSoundInstance* mChannels[MAX_CHANNELS] = {};
    double mVolume = 1.0;
    uint32_t mLastReleaseTick = 0;
    AudioDevice* mDirectSound = nullptr;
    bool mMp3ThroughFMod;
    SoundExitFunction mExitProcess;
};

} // namespace Kolvi
