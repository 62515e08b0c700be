#pragma once

#include "framework/sound/MusicInterface.h"
#include "platform/audio/MusicLibraryApi.h"

#include <map>
#include <mutex>

namespace Kolvi {

class FMOD_INSTANCE;

struct FModSongRecord {
    FModSample* mSample = nullptr; // null for a module song
    FModModule* mModule = nullptr; // null for a sample song
    double mVolume = 0;
    double mFadeStep = 0;
    double mMaxVolume = 1.0;
    bool mStopWhenFaded = false;
    bool mLoop = false; // whether a sample song loops
};

// Music through "fmod.dll": tracked modules, and samples played on the
// channel numbered by their song id. The sound manager initialises and
// closes the library; this interface only holds it.
//
// Threads: as BassMusicInterface, one lock guards the song map and the loads
// decode outside it.
class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(Window* window, SoundExitFunction exitProcess = nullptr);
    ~FModMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;
    // Two samples joined into one whose second part repeats (when loop is
    // set); both must have one rate and one mode.
    virtual bool LoadIntroAndLoopSample(int songId, const std::string& firstName, const std::string& secondName,
        bool loop);
    // A sample song from name + ".ogg", kept decoded beside it as
    // "cached_" + file part + ".wav".
    virtual bool LoadSample(int songId, const std::string& name, bool loop);

    // A copy of the song's record; false when the id holds none.
    bool GetSong(int songId, FModSongRecord* record);

private:
    // The decoded copy when there is one, else the Ogg Vorbis file, whose
    // decoded form is then written as the copy.
    FModSample* LoadCachedSample(const std::string& name);
    void AddSong(int songId, const FModSongRecord& song);
    // With mSongsLock held.
    FModSongRecord* Find(int songId);
    void SendVolume(int songId, const FModSongRecord& song);
    void Stop(int songId, FModSongRecord& song);
    void SetLoopMode(int songId, const FModSongRecord& song);

    std::mutex mSongsLock;
    std::map<int, FModSongRecord> mSongs;
    double mMasterVolume = 1.0;
    int mModuleVolumeScale = 100;
    int mSampleVolumeScale = 100;
    FMOD_INSTANCE* mFMod = nullptr;
};

} // namespace Kolvi
