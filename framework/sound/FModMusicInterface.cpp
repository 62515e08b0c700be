/*
 * Plays music through FMOD as two kinds of song held in one map by song id. A record with mModule
 * set is driven by the FMUSIC calls; otherwise its mSample plays through the FSOUND calls, with
 * the song id used as the channel number. Loading adds records, playing and fading change their
 * volume and fade step, and Update has to be called regularly to move the fades, with SendVolume
 * passing the result to FMOD. mSongsLock guards the map and master volume; Find, SendVolume, Stop
 * and SetLoopMode rely on the caller holding it, while AddSong takes it itself.
 */
#include "framework/sound/FModMusicInterface.h"

#include "framework/sound/AudioLibraryBindings.h"
#include "framework/sound/SoundFiles.h"

#include <algorithm>
#include <cstring>

namespace Kolvi {

namespace {

// Bytes per frame of a sample's mode.
uint32_t FrameBytes(uint32_t mode)
{
    // Channels times bytes per channel: 4 for 16-bit stereo, 1 for 8-bit mono.
    return ((mode & FMOD_MODE_MONO) != 0 ? 1 : 2) * ((mode & FMOD_MODE_8BITS) != 0 ? 1 : 2);
}

} // namespace

FModMusicInterface::FModMusicInterface(Window*, SoundExitFunction exitProcess)
{
    // Only the instance is fetched here; the FSOUND_Init call is in DSoundManager's constructor,
    // for when MP3 goes through FMOD.
    mFMod = AcquireFModInstance(exitProcess);
}

FModMusicInterface::~FModMusicInterface()
{
    ReleaseFModInstance();
    std::lock_guard<std::mutex> lock(mSongsLock);
    mSongs.clear(); // the library frees the songs when it closes
}

FModSongRecord* FModMusicInterface::Find(int songId)
{
    // The result points into mSongs, so it may be used only until the lock is dropped.
    const auto found = mSongs.find(songId);
    return found != mSongs.end() ? &found->second : nullptr;
}

void FModMusicInterface::AddSong(int songId, const FModSongRecord& song)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    mSongs.emplace(songId, song); // an id already loaded keeps its song
}

void FModMusicInterface::SendVolume(int songId, const FModSongRecord& song)
{
    // Each factor held to 0..1: a wild global volume must not lift a quiet
    // song to full.
    const double volume = UnitVolume(song.mVolume) * UnitVolume(mMasterVolume);
    // Modules and samples have separate scales for the same 0..1 volume. A song at 0.2 under a
    // master volume of 5 is sent as 0.2, not 1.0.
    if (song.mModule != nullptr)
        mFMod->FMUSIC_SetMasterVolume(song.mModule, ScaledVolume(volume, mModuleVolumeScale));
    else
        mFMod->FSOUND_SetVolume(songId, ScaledVolume(volume, mSampleVolumeScale));
}

void FModMusicInterface::Stop(int songId, FModSongRecord& song)
{
    // From 0, a later FadeIn rises out of silence, while PlayMusic puts the volume back to the
    // maximum.
    song.mVolume = 0; // the fade step stays
    if (song.mModule != nullptr)
        mFMod->FMUSIC_StopSong(song.mModule);
    else
        mFMod->FSOUND_StopSound(songId);
}

void FModMusicInterface::SetLoopMode(int songId, const FModSongRecord& song)
{
    mFMod->FSOUND_SetLoopMode(songId, song.mLoop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    FModSongRecord song;
    // The file is loaded without the lock, so songs already playing can still be updated
    // meanwhile; only AddSong takes it.
    song.mModule = mFMod->FMUSIC_LoadSong(fileName.c_str());
    if (song.mModule == nullptr)
        return false;
    AddSong(songId, song);
    return true;
}

void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    FModSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    // Starts at full volume and drops any fade in progress, so the next Update leaves the song
    // alone.
    song->mVolume = song->mMaxVolume;
    song->mFadeStep = 0;
    if (song->mModule != nullptr) {
        SendVolume(songId, *song);
        mFMod->FMUSIC_SetLooping(song->mModule, noLoop ? 0 : 1);
        mFMod->FMUSIC_PlaySong(song->mModule);
        // Set after the start, because a module begins at its first order when played; offset
        // picks the order to jump to. Samples ignore it.
        mFMod->FMUSIC_SetOrder(song->mModule, offset);
    } else {
        // A sample loops as it was loaded, whatever no-loop says.
        mFMod->FSOUND_PlaySound(songId, song->mSample);
        // Loop mode and volume belong to the channel, so they are set once the sample has been
        // started on it.
        SetLoopMode(songId, *song);
        SendVolume(songId, *song);
    }
}

void FModMusicInterface::StopMusic(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (FModSongRecord* song = Find(songId))
        Stop(songId, *song);
}

void FModMusicInterface::PauseMusic(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (FModSongRecord* song = Find(songId)) {
        // Only the sound is held. The fade step stays, so Update goes on moving the volume of a
        // paused song.
        if (song->mModule != nullptr)
            mFMod->FMUSIC_SetPaused(song->mModule, 1);
        else
            mFMod->FSOUND_SetPaused(songId, 1);
    }
}

void FModMusicInterface::ResumeMusic(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (FModSongRecord* song = Find(songId)) {
        if (song->mModule != nullptr)
            mFMod->FMUSIC_SetPaused(song->mModule, 0);
        else
            mFMod->FSOUND_SetPaused(songId, 0);
    }
}

void FModMusicInterface::StopAllMusic()
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    // The songs are silenced but stay loaded, and can be played again by their ids.
    for (auto& entry : mSongs)
        Stop(entry.first, entry.second);
}

void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    FModSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    // Sets only the pace; the volume itself moves in Update, one step for each call.
    song->mFadeStep = speed;
    // A song that plays goes on, rising from the volume it has.
    if (song->mModule != nullptr) {
        SendVolume(songId, *song);
        mFMod->FMUSIC_SetLooping(song->mModule, noLoop ? 0 : 1);
        // Playing a module that already runs would restart it, so only a stopped one is started.
        if (mFMod->FMUSIC_IsPlaying(song->mModule) == 0)
            mFMod->FMUSIC_PlaySong(song->mModule);
        // An offset of -1 leaves the position alone, so a running module is not moved.
        if (offset != -1)
            mFMod->FMUSIC_SetOrder(song->mModule, offset);
    } else {
        // As with modules, a channel that already plays is not started again, and it keeps its
        // loop mode.
        if (mFMod->FSOUND_IsPlaying(songId) == 0) {
            mFMod->FSOUND_PlaySound(songId, song->mSample);
            SetLoopMode(songId, *song);
        }
        SendVolume(songId, *song);
    }
}

void FModMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (FModSongRecord* song = Find(songId)) {
        // Callers give a positive speed, and the sign makes the volume fall: 0.01 is stored as
        // -0.01. Nothing is heard until Update runs.
        song->mFadeStep = -speed;
        song->mStopWhenFaded = stopWhenFaded;
    }
}

void FModMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    // Songs that are not playing get the fade too, since the play state is not looked at.
    for (auto& entry : mSongs) {
        entry.second.mFadeStep = -speed;
        entry.second.mStopWhenFaded = stopWhenFaded;
    }
}

void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (FModSongRecord* song = Find(songId)) {
        // The fade step is left alone, so a fade in progress carries on from the new volume.
        song->mVolume = volume;
        SendVolume(songId, *song);
    }
}

bool FModMusicInterface::IsPlaying(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    const FModSongRecord* song = Find(songId);
    if (song == nullptr)
        return false;
    // The two kinds are asked through different calls: a module by its handle, a sample by its
    // channel.
    if (song->mModule != nullptr)
        return mFMod->FMUSIC_IsPlaying(song->mModule) != 0;
    return mFMod->FSOUND_IsPlaying(songId) != 0;
}

void FModMusicInterface::SetVolume(double volume)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    mMasterVolume = volume;
    // The songs' own volumes are not changed, so their balance and running fades outlive a change
    // of the master volume.
    for (const auto& entry : mSongs)
        SendVolume(entry.first, entry.second);
}

void FModMusicInterface::Update()
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    for (auto& entry : mSongs) {
        FModSongRecord& song = entry.second;
        // Songs without a fade are skipped, which spares them a library call on each update.
        if (song.mFadeStep == 0)
            continue;
        // A true result means that the song is to be stopped. The record stays in the map, so the
        // loop can go on and the song can be played again.
        if (StepFade(song.mVolume, song.mFadeStep, song.mMaxVolume, song.mStopWhenFaded)) {
            if (song.mModule != nullptr)
                mFMod->FMUSIC_StopSong(song.mModule);
            else
                mFMod->FSOUND_StopSound(entry.first);
        }
        // Sent after the step, so that FMOD gets the new volume in the same update.
        SendVolume(entry.first, song);
    }
}

FModSample* FModMusicInterface::LoadCachedSample(const std::string& name)
{
    const size_t separator = name.find_last_of("\\/");
    const size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    // The prefix goes on the file name and not on the folder: music/theme becomes
    // music/cached_theme.wav, and a bare theme becomes cached_theme.wav.
    const std::string cacheName = name.substr(0, fileStart) + "cached_" + name.substr(fileStart) + ".wav";
    // The copy is trusted as it is: it names no source and is never compared
    // with the Ogg Vorbis file.
    if (FModSample* cached = mFMod->FSOUND_Sample_Load(FMOD_FREE, cacheName.c_str(), 0, 0))
        return cached;
    // Reached only when no cached copy loads; the sample decoded here is both the result and the
    // source of the new cache file.
    FModSample* sample = mFMod->FSOUND_Sample_Load(FMOD_FREE, (name + ".ogg").c_str(), 0, 0);
    if (sample == nullptr)
        return nullptr;
    const uint32_t mode = mFMod->FSOUND_Sample_GetMode(sample);
    int frequency = 0;
    mFMod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const uint32_t frames = mFMod->FSOUND_Sample_GetLength(sample);
    const int channels = (mode & FMOD_MODE_MONO) != 0 ? 1 : 2;
    const int bits = (mode & FMOD_MODE_8BITS) != 0 ? 8 : 16;
    const AudioFormat format = MakePcmFormat(channels, static_cast<uint32_t>(frequency), bits);
    // Worked out in 64 bits, so that a long sample cannot wrap and slip under the limit checked
    // below.
    const uint64_t length = static_cast<uint64_t>(frames) * format.mBlockAlign;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    if (length <= INT32_MAX
        && mFMod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(length), &first, &second, &firstLength, &secondLength)
            != 0) {
        // Written only when the library handed out every byte; a cache that
        // cannot be written costs the next start a decode.
        if (first != nullptr && firstLength >= length)
            WriteSoundFile(cacheName,
                MakePlainWavFile(format, static_cast<const uint8_t*>(first), static_cast<uint32_t>(length)));
        // Runs whether or not the file was written, since a successful lock has to be matched
        // before the sample is used.
        mFMod->FSOUND_Sample_Unlock(sample, first, second, firstLength, secondLength);
    }
    // A failed lock or write does not matter here: the decoded sample itself is good to play.
    return sample;
}

bool FModMusicInterface::LoadSample(int songId, const std::string& name, bool loop)
{
    FModSongRecord song;
    // Reading and decoding happen before the lock is taken in AddSong, so a slow load does not
    // hold up Update.
    song.mSample = LoadCachedSample(name);
    if (song.mSample == nullptr)
        return false;
    // Kept in the record because the loop mode is given to the channel each time the sample is
    // started.
    song.mLoop = loop;
    AddSong(songId, song);
    return true;
}

bool FModMusicInterface::LoadIntroAndLoopSample(
    int songId, const std::string& firstName, const std::string& secondName, bool loop)
{
    FModSample* first = LoadCachedSample(firstName);
    FModSample* second = LoadCachedSample(secondName);
    if (first == nullptr || second == nullptr)
        return false;
    int firstFrequency = 0;
    int secondFrequency = 0;
    mFMod->FSOUND_Sample_GetDefaults(first, &firstFrequency, nullptr, nullptr, nullptr);
    mFMod->FSOUND_Sample_GetDefaults(second, &secondFrequency, nullptr, nullptr, nullptr);
    const uint32_t mode = mFMod->FSOUND_Sample_GetMode(first);
    const uint32_t firstLength = mFMod->FSOUND_Sample_GetLength(first);
    const uint32_t secondLength = mFMod->FSOUND_Sample_GetLength(second);
    // The joined sample has one rate and one mode, so parts that differ in either could not both
    // play correctly in it.
    if (firstFrequency != secondFrequency || mode != mFMod->FSOUND_Sample_GetMode(second))
        return false;
    const uint64_t bytesPerFrame = FrameBytes(mode);
    // With parts of 1000 and 3000 frames in 16-bit stereo, firstBytes is 4000 and totalBytes is
    // 16000.
    const uint64_t firstBytes = firstLength * bytesPerFrame;
    const uint64_t totalBytes = (static_cast<uint64_t>(firstLength) + secondLength) * bytesPerFrame;
    // The byte limit also covers the frame count: a frame has at least one byte, so the sum of
    // both lengths fits an int too.
    FModSample* joined = totalBytes <= INT32_MAX
        ? mFMod->FSOUND_Sample_Alloc(FMOD_FREE, static_cast<int>(firstLength + secondLength),
            mode | FMOD_MODE_LOOP_NORMAL, firstFrequency, 255, 128, 0)
        : nullptr;
    if (joined == nullptr)
        return false;
    void* target = nullptr;
    void* targetSecond = nullptr;
    uint32_t targetLength = 0;
    uint32_t targetSecondLength = 0;
    if (mFMod->FSOUND_Sample_Lock(joined, 0, static_cast<int>(totalBytes), &target, &targetSecond, &targetLength,
            &targetSecondLength)
        != 0) {
        // Each part copied behind the one before, never past what was handed out.
        uint64_t at = 0;
        // Each pair holds a part and its byte length. In the example above, the second part has
        // 12000 bytes and goes in at byte 4000.
        for (const auto& part : { std::pair(first, firstBytes), std::pair(second, totalBytes - firstBytes) }) {
            void* source = nullptr;
            void* sourceSecond = nullptr;
            uint32_t sourceLength = 0;
            uint32_t sourceSecondLength = 0;
            if (mFMod->FSOUND_Sample_Lock(part.first, 0, static_cast<int>(part.second), &source, &sourceSecond,
                    &sourceLength, &sourceSecondLength)
                != 0) {
                // Compared before subtracting, because an unsigned difference below zero would
                // wrap to a huge amount of room.
                const uint64_t room = targetLength > at ? targetLength - at : 0;
                // The smallest of what the part should have, what its lock gave and what is left
                // in the target.
                const uint64_t count = std::min<uint64_t>({ part.second, sourceLength, room });
                if (count > 0 && source != nullptr && target != nullptr)
                    std::memcpy(static_cast<uint8_t*>(target) + at, source, static_cast<size_t>(count));
                mFMod->FSOUND_Sample_Unlock(part.first, source, sourceSecond, sourceLength, sourceSecondLength);
            }
            // Moves by the part's full length even if fewer bytes were copied, so that the second
            // part begins exactly firstLength frames in.
            at += part.second;
        }
        mFMod->FSOUND_Sample_Unlock(joined, target, targetSecond, targetLength, targetSecondLength);
    }
    // The joined sample has its own copy of the data, so both parts can go once their locks are
    // undone.
    mFMod->FSOUND_Sample_Free(first);
    mFMod->FSOUND_Sample_Free(second);
    // The loop starts at the second part and runs its length.
    mFMod->FSOUND_Sample_SetLoopPoints(joined, static_cast<int>(firstLength), static_cast<int>(secondLength));
    FModSongRecord song;
    song.mSample = joined;
    // Applied to the channel at each start, so this flag, and not the mode given to the joined
    // sample, decides whether it loops.
    song.mLoop = loop;
    AddSong(songId, song);
    return true;
}

bool FModMusicInterface::GetSong(int songId, FModSongRecord* record)
{
    // The record is copied out under the lock, so the caller gets a snapshot that later fades do
    // not change. For an unknown id, the caller's record is left as it was.
    std::lock_guard<std::mutex> lock(mSongsLock);
    const FModSongRecord* song = Find(songId);
    if (song == nullptr)
        return false;
    *record = *song;
    return true;
}

} // namespace Kolvi
