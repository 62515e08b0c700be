#pragma once

#include "framework/sound/MusicInterface.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace Kolvi {

class BASS_INSTANCE;

struct BassSongRecord {
    uint32_t mModule = 0; // the music handle; 0 for a stream
    uint32_t mStream = 0; // the stream handle; 0 for a module
    double mVolume = 0;
    double mFadeStep = 0; // 0: no fade
    double mMaxVolume = 1.0;
    bool mStopWhenFaded = false;

    uint32_t Channel() const { return mModule != 0 ? mModule : mStream; }
};

// Music through "bass.dll": ".wav", ".ogg" and ".mp3" files stream, any
// other file is loaded as a tracked module. Fades advance once per Update.
//
// Threads: songs are loaded on the loading thread while the main thread runs
// Update; one lock guards the song map. A load opens and decodes outside it
// and only adds the song under it.
class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(Window* window, SoundExitFunction exitProcess = nullptr);
    ~BassMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amplify) override;
    void Update() override;

    // A copy of the song's record; false when the id holds none.
    bool GetSong(int songId, BassSongRecord* record);

private:
    // All with mSongsLock held.
    BassSongRecord* Find(int songId);
    void ApplyVolume(const BassSongRecord& song);
    void Stop(BassSongRecord& song);
    // Starts the channel as PlayMusic does, after the stop.
    void Start(BassSongRecord& song, int offset, bool noLoop);
    void FreeHandle(const BassSongRecord& song);

    std::mutex mSongsLock;
    std::map<int, BassSongRecord> mSongs;
    int mVolumeScale = 40;
    BASS_INSTANCE* mBass = nullptr;
};

} // namespace Kolvi
