/*
 * Plays songs through the shared "bass.dll" binding, which is acquired on construction and given
 * back on destruction. Songs are kept by id in a map, and a record holds the library's handle
 * along with the volume and fade state the library does not track here. Methods that use the map
 * take the lock, find the record, do nothing for an unknown id, and drive the channel through the
 * private helpers. FadeIn and FadeOut only set a step; the volume moves when Update is called, so
 * fades need it called regularly.
 */
#include "framework/sound/BassMusicInterface.h"

#include "framework/sound/AudioLibraryBindings.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"
#include "platform/audio/AudioSystem.h"

namespace Kolvi {

namespace {

constexpr uint32_t kOutputRate = 44100;
// The newer generation's buffer length, in milliseconds.
constexpr uint32_t kBufferLength = 2000;
constexpr uint32_t kModuleLoadFlags = BASS_FLAG_LOOP | BASS_FLAG_RAMP;

// The text after the last ".", lower-cased; empty without a ".".
std::string ExtensionOf(const std::string& fileName)
{
    // "Theme.OGG" gives "ogg", and a name that ends in "." gives an empty text. Only the last dot
    // counts, so in "a.b/song" the result is "b/song", which matches no stream type.
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : StringToLower(fileName.substr(dot + 1));
}

} // namespace

BassMusicInterface::BassMusicInterface(Window* window, SoundExitFunction exitProcess)
{
    mBass = AcquireBassInstance(exitProcess);
    // Initialising may change the system's volume: it is put back after.
    AudioSystem& audio = GetPlatform().GetAudio();
    const uint32_t systemVolume = audio.GetMasterVolume();
    if (mBass->mIsVersion2) {
        mBass->BASS_Init2(1, kOutputRate, 0, window, nullptr);
        mBass->BASS_SetConfig(BASS_OPTION_BUFFER, kBufferLength);
    } else {
        mBass->BASS_Init(-1, kOutputRate, 0, window);
    }
    audio.SetMasterVolume(systemVolume);
    mBass->BASS_Start();
    // Read only in SetVolume, and there only for the older generation.
    mVolumeScale = 40;
}

BassMusicInterface::~BassMusicInterface()
{
    // The library calls have to come before ReleaseBassInstance, which may delete the record
    // behind mBass and unload the library. After it, nothing may go through mBass.
    mBass->BASS_Stop();
    mBass->BASS_Free();
    ReleaseBassInstance();
    std::lock_guard<std::mutex> lock(mSongsLock);
    mSongs.clear(); // BASS_Free freed the handles
}

// The pointer leads into the map and holds until that entry is erased, so it must not be used once
// the lock is gone. The helpers do not lock for themselves: the mutex is not recursive and the
// callers already hold it.
BassSongRecord* BassMusicInterface::Find(int songId)
{
    const auto found = mSongs.find(songId);
    return found != mSongs.end() ? &found->second : nullptr;
}

// The record is the source of the volume. Each change of mVolume is followed by this call, except
// in Stop, where the channel falls silent anyway.
void BassMusicInterface::ApplyVolume(const BassSongRecord& song)
{
    mBass->BASS_ChannelSetAttributes(song.Channel(), BASS_KEEP_FREQUENCY, VolumePercent(song.mVolume), BASS_KEEP_PAN);
}

void BassMusicInterface::Stop(BassSongRecord& song)
{
    // Because of the 0, a later FadeIn starts from silence and FadeOut treats the song as silent;
    // PlayMusic sets the volume back to the maximum.
    song.mVolume = 0; // the fade step stays
    mBass->BASS_ChannelStop(song.Channel());
}

void BassMusicInterface::Start(BassSongRecord& song, int offset, bool noLoop)
{
    if (song.mModule != 0) {
        const uint32_t flags = (noLoop ? 0 : BASS_FLAG_LOOP) | (mBass->mIsVersion2 ? BASS_FLAG_RAMP : 0);
        mBass->BASS_MusicPlayEx(song.mModule, static_cast<uint32_t>(offset), static_cast<int>(flags), 1);
        return;
    }
    // An offset of -1 passes 0 and does not seek, 0 passes 1 and does not seek, and 500 passes 1
    // and then moves to 500 once the stream has been started.
    mBass->BASS_StreamPlay(song.mStream, offset != -1 ? 1 : 0, noLoop ? 0 : BASS_FLAG_LOOP);
    if (offset >= 1)
        mBass->BASS_ChannelSetPosition(song.mStream, static_cast<uint64_t>(offset));
}

void BassMusicInterface::FreeHandle(const BassSongRecord& song)
{
    // The record still holds the old handle afterwards, so callers drop the entry from the map
    // under the same hold of the lock.
    if (song.mStream != 0)
        mBass->BASS_StreamFree(song.mStream);
    else
        mBass->BASS_MusicFree(song.mModule);
}

bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    BassSongRecord song;
    const std::string extension = ExtensionOf(fileName);
    // The library opens the file outside the lock: Update goes on meanwhile.
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        song.mStream = mBass->BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
    } else if (mBass->mIsVersion2) {
        song.mModule = mBass->BASS_MusicLoad2(0, fileName.c_str(), 0, 0, kModuleLoadFlags, 0);
    } else {
        song.mModule = mBass->BASS_MusicLoad(0, fileName.c_str(), 0, 0, BASS_FLAG_LOOP);
    }
    // LoadMusic fills one handle at most, so 0 here means the library refused the file; the id
    // then stays unknown.
    if (song.Channel() == 0)
        return false;
    std::lock_guard<std::mutex> lock(mSongsLock);
    mSongs.emplace(songId, song); // an id already loaded keeps its song
    return true;
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    BassSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    song->mVolume = song->mMaxVolume;
    // Ends a running fade, which would otherwise pull the volume away from the maximum at the next
    // Update.
    song->mFadeStep = 0;
    song->mStopWhenFaded = noLoop;
    ApplyVolume(*song);
    mBass->BASS_ChannelStop(song->Channel());
    Start(*song, offset, noLoop);
}

void BassMusicInterface::StopMusic(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (BassSongRecord* song = Find(songId))
        Stop(*song);
}

// Volume and fade step are left alone, so Update goes on fading a song while it is paused.
void BassMusicInterface::PauseMusic(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (BassSongRecord* song = Find(songId))
        mBass->BASS_ChannelPause(song->Channel());
}

void BassMusicInterface::ResumeMusic(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (BassSongRecord* song = Find(songId))
        mBass->BASS_ChannelResume(song->Channel());
}

void BassMusicInterface::StopAllMusic()
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    for (auto& entry : mSongs)
        Stop(entry.second);
}

void BassMusicInterface::UnloadMusic(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    BassSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    Stop(*song);
    FreeHandle(*song);
    // Comes last, since song points into the entry that is erased.
    mSongs.erase(songId);
}

void BassMusicInterface::UnloadAllMusic()
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    for (auto& entry : mSongs)
        Stop(entry.second);
    for (const auto& entry : mSongs)
        FreeHandle(entry.second);
    mSongs.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    for (const auto& entry : mSongs)
        mBass->BASS_ChannelPause(entry.second.Channel());
}

// The records do not note who paused a song, so this also resumes songs paused one by one through
// PauseMusic.
void BassMusicInterface::ResumeAllMusic()
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    for (const auto& entry : mSongs)
        mBass->BASS_ChannelResume(entry.second.Channel());
}

void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    BassSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    song->mFadeStep = speed;
    song->mStopWhenFaded = noLoop;
    // A song that plays starts again, from the volume it has.
    mBass->BASS_ChannelStop(song->Channel());
    ApplyVolume(*song);
    // BASS_MusicPlay takes the handle alone, so in this case noLoop reaches only mStopWhenFaded
    // and not the library.
    if (song->mModule != 0 && offset == -1)
        mBass->BASS_MusicPlay(song->mModule);
    else
        Start(*song, offset, noLoop);
}

void BassMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    BassSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    // A silent song keeps its step: a fade-in just begun goes on.
    if (song->mVolume != 0)
        song->mFadeStep = -speed;
    song->mStopWhenFaded = stopWhenFaded;
}

// Unlike FadeOut, this sets the step on silent songs too, so a fade-in that is still at volume 0
// is turned round.
void BassMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    for (auto& entry : mSongs) {
        entry.second.mFadeStep = -speed;
        entry.second.mStopWhenFaded = stopWhenFaded;
    }
}

// The value is not held to mMaxVolume, and a running fade goes on from it.
void BassMusicInterface::SetSongVolume(int songId, double volume)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    BassSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    song->mVolume = volume;
    ApplyVolume(*song);
}

void BassMusicInterface::SetSongMaxVolume(int songId, double volume)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    BassSongRecord* song = Find(songId);
    if (song == nullptr)
        return;
    song->mMaxVolume = volume;
    // Lowers the current volume but does not raise it: with a new maximum of 0.5, a song at 0.8
    // drops to 0.5 and one at 0.3 stays there.
    song->mVolume = std::min(volume, song->mVolume);
    ApplyVolume(*song);
}

bool BassMusicInterface::IsPlaying(int songId)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    const BassSongRecord* song = Find(songId);
    // Paused or stalled counts as not playing.
    return song != nullptr && mBass->BASS_ChannelIsActive(song->Channel()) == BASS_CHANNEL_PLAYING;
}

// Sets the library-wide level and leaves the songs' own volumes as they are; it takes no lock
// because it does not touch the map. The newer generation has separate settings for modules and
// streams, so both get the same percentage.
void BassMusicInterface::SetVolume(double volume)
{
    if (mBass->mIsVersion2) {
        const uint32_t percent = static_cast<uint32_t>(VolumePercent(volume));
        mBass->BASS_SetConfig(BASS_OPTION_MUSIC_VOLUME, percent);
        mBass->BASS_SetConfig(BASS_OPTION_STREAM_VOLUME, percent);
    } else {
        const int scaled = ScaledVolume(volume, mVolumeScale);
        mBass->BASS_SetGlobalVolumes(scaled, scaled, scaled);
    }
}

void BassMusicInterface::SetMusicAmplify(int songId, double amplify)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    if (const BassSongRecord* song = Find(songId))
        mBass->BASS_MusicSetAmplify(song->Channel(), static_cast<uint32_t>(VolumePercent(amplify)));
}

void BassMusicInterface::Update()
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    for (auto& entry : mSongs) {
        BassSongRecord& song = entry.second;
        // Songs without a fade cost no library call.
        if (song.mFadeStep == 0)
            continue;
        // A true result ends the song's playback. The volume is sent in either case, so the
        // channel matches the record when it is started again.
        if (StepFade(song.mVolume, song.mFadeStep, song.mMaxVolume, song.mStopWhenFaded))
            mBass->BASS_ChannelStop(song.Channel());
        ApplyVolume(song);
    }
}

// Hands out a copy so that the caller can read it without the lock. record must not be null; it is
// left untouched when the id is unknown. The handles in the copy are no longer valid once the song
// is unloaded.
bool BassMusicInterface::GetSong(int songId, BassSongRecord* record)
{
    std::lock_guard<std::mutex> lock(mSongsLock);
    const BassSongRecord* song = Find(songId);
    if (song == nullptr)
        return false;
    *record = *song;
    return true;
}

} // namespace Kolvi
