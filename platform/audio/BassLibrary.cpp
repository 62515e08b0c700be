/*
 * Keeps loaded modules and streams in a handle table and turns the library's calls into operations
 * on one MusicFeeder. Loading wraps a decoder in a MusicChannel and files it under a new number;
 * Init creates the feeder, hands it the channels already loaded and applies their gains. Volume
 * calls store percentages and recompute the gains from them, which reach the feeder when there is
 * one. The exported calls share one BassState and its lock, and MakeBassLibrary publishes them by
 * name, with FreeAll as the unload step.
 */
#include "platform/Platform.h"
#include "platform/audio/AudioLibraries.h"
#include "platform/audio/MusicFeeder.h"
#include "platform/audio/MusicLibraryApi.h"

#include <algorithm>
#include <map>

// The program's "bass.dll": modules and file streams as music channels of
// the mixer. Loading opens a decoder and needs no initialisation; playing
// needs BASS_Init with a device. Every call is safe on any handle value.

namespace Kolvi {

namespace {

// One entry of the handle table. Volume, pan and amplification are kept here as well as sent to
// the feeder, so values set before BASS_Init still count once it runs.
struct BassMusic {
    std::shared_ptr<MusicChannel> mChannel;
    bool mModule = false;
    uint32_t mLoadFlags = 0;
    int mVolume = 100;
    int mPan = 0;
    int mAmplify = 100;
    // Paused by BASS_Stop, to go on at BASS_Start.
    bool mHeldByStop = false;
};

// The fields are read and written with mMutex held. That also keeps a pointer from Find good while
// the caller works: a map does not move its entries, and erasing one needs the same lock.
struct BassState {
    std::mutex mMutex;
    std::unique_ptr<MusicFeeder> mFeeder; // from BASS_Init to BASS_Free
    std::map<BassHandle, BassMusic> mHandles;
    // Starts at 1 because 0 is the failure answer of the loading calls. FreeAll does not reset it,
    // so a load after BASS_Free gets a new number and not one handed out before.
    BassHandle mNextHandle = 1;
    int mStreamVolume = 100;
    int mMusicVolume = 100;
    int mSampleVolume = 100;
    int mOutputVolume = 100;
};

BassState& State()
{
    // Built on the first call; the language makes that first construction happen once even when
    // two threads arrive together.
    static BassState state;
    return state;
}

int Percent(int value)
{
    return std::clamp(value, 0, 100);
}

// With the state locked.
BassMusic* Find(BassState& state, BassHandle handle)
{
    const auto found = state.mHandles.find(handle);
    return found != state.mHandles.end() ? &found->second : nullptr;
}

// Turns the stored percentages into a left and a right gain, where 65536 is full. With the music's
// volume at 50 and the others at 100, gain is 65536 * 50 * 100 * 100 / 1000000 = 32768. Callers
// hold the state's lock. Without a feeder nothing is sent, and Init applies the gains later.
void ApplyGains(BassState& state, BassMusic& music)
{
    if (!state.mFeeder)
        return;
    // Needs 64 bits: with three factors of 100 the product reaches 65,536,000,000 before the
    // division.
    int64_t gain = 65536LL * music.mVolume * (music.mModule ? state.mMusicVolume : state.mStreamVolume)
        * state.mOutputVolume / 1000000;
    // A percentage on top of the module volume; MusicSetAmplify caps it at 100, so it can lower
    // the gain but not raise it.
    if (music.mModule)
        gain = gain * music.mAmplify / 100;
    // Pan lowers the side it moves away from and leaves the other whole: pan 50 on a gain of 32768
    // gives left 16384 and right 32768, pan -50 the reverse.
    const int64_t left = gain * (100 - std::max(music.mPan, 0)) / 100;
    const int64_t right = gain * (100 + std::min(music.mPan, 0)) / 100;
    state.mFeeder->SetGains(*music.mChannel, static_cast<int32_t>(left), static_cast<int32_t>(right));
}

void ApplyAllGains(BassState& state)
{
    for (auto& entry : state.mHandles)
        ApplyGains(state, entry.second);
}

// Everything freed: BASS_Free and the library's unload.
void FreeAll()
{
    BassState& state = State();
    std::unique_ptr<MusicFeeder> feeder;
    std::map<BassHandle, BassMusic> handles;
    {
        std::lock_guard<std::mutex> lock(state.mMutex);
        // Feeder and table leave the shared state under the lock and are destroyed after it, so
        // calls made meanwhile find an empty library instead of waiting for the clean-up.
        feeder = std::move(state.mFeeder);
        handles.swap(state.mHandles);
        state.mStreamVolume = state.mMusicVolume = state.mSampleVolume = state.mOutputVolume = 100;
    }
    feeder.reset(); // stops the feeding before the channels go
}

// Takes over a decoder and returns its new handle. A null decoder gives 0, so the loaders can pass
// on the result of an open without testing it.
BassHandle AddMusic(std::unique_ptr<AudioDecoder> decoder, bool module, uint32_t flags)
{
    if (!decoder)
        return 0;
    BassMusic music;
    music.mChannel = std::make_shared<MusicChannel>(std::move(decoder));
    music.mModule = module;
    music.mLoadFlags = flags;
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    const BassHandle handle = state.mNextHandle++;
    BassMusic& added = state.mHandles[handle] = std::move(music);
    // Before BASS_Init the channel just waits in the table, and Init adds it.
    if (state.mFeeder) {
        state.mFeeder->Add(added.mChannel);
        ApplyGains(state, added);
    }
    return handle;
}

// Files only; the in-memory form, a file offset and a length are not served.
std::shared_ptr<AudioCodecs> CodecsFor(BassBool inMemory, const void* file, uint32_t offset, uint32_t length)
{
    if (inMemory != 0 || file == nullptr || offset != 0 || length != 0)
        return nullptr;
    // Null until codecs are installed; the loaders turn that and the unsupported forms above alike
    // into handle 0.
    return GetPlatform().GetAudio().GetCodecs();
}

// ---- exports ----

BassBool Init(int device, uint32_t, uint32_t, Window*, const void*)
{
    // -1 is the default device and 1 the first; there is only the one.
    if (device != -1 && device != 1)
        return 0;
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (state.mFeeder)
        return 0; // already
    // Built as a local, so an attempt without a device leaves mFeeder null and BASS_Init can be
    // tried again.
    auto feeder = std::make_unique<MusicFeeder>(GetPlatform().GetAudio());
    if (!feeder->HasDevice())
        return 0;
    state.mFeeder = std::move(feeder);
    // Music loaded before this call is unknown to the new feeder. It is added first and given its
    // gains after, since earlier volume calls could only store their values.
    for (auto& entry : state.mHandles)
        state.mFeeder->Add(entry.second.mChannel);
    ApplyAllGains(state);
    return 1;
}

BassBool Free()
{
    FreeAll();
    return 1;
}

BassBool Stop()
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!state.mFeeder)
        return 0;
    for (auto& entry : state.mHandles) {
        // Music already paused by BASS_ChannelPause is not playing, so it gets no mark and stays
        // paused through BASS_Start.
        if (state.mFeeder->GetState(*entry.second.mChannel) == MUSICSTATE_PLAYING) {
            state.mFeeder->Pause(*entry.second.mChannel);
            entry.second.mHeldByStop = true;
        }
    }
    return 1;
}

BassBool Start()
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!state.mFeeder)
        return 0;
    for (auto& entry : state.mHandles) {
        if (entry.second.mHeldByStop)
            state.mFeeder->Resume(*entry.second.mChannel);
        // The mark is used up here, so a second BASS_Start resumes nothing.
        entry.second.mHeldByStop = false;
    }
    return 1;
}

// -1 leaves a volume as it is.
BassBool SetGlobalVolumes(int music, int sample, int stream)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    // Any negative value, not just -1, leaves a volume alone; a value above 100 becomes 100.
    if (music >= 0)
        state.mMusicVolume = Percent(music);
    if (sample >= 0)
        state.mSampleVolume = Percent(sample);
    if (stream >= 0)
        state.mStreamVolume = Percent(stream);
    ApplyAllGains(state);
    return 1;
}

BassBool SetVolume(uint32_t volume)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    // Capped while still unsigned, so 0xFFFFFFFF becomes 100 and not a negative volume.
    state.mOutputVolume = static_cast<int>(std::min<uint32_t>(volume, 100));
    ApplyAllGains(state);
    return 1;
}

uint32_t SetConfig(uint32_t option, uint32_t value)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    const int percent = static_cast<int>(std::min<uint32_t>(value, 100));
    switch (option) {
    // Accepted with success, but the value is not stored.
    case BASS_OPTION_BUFFER:
        return 1;
    case BASS_OPTION_STREAM_VOLUME:
        state.mStreamVolume = percent;
        break;
    case BASS_OPTION_MUSIC_VOLUME:
        state.mMusicVolume = percent;
        break;
    default:
        return 0;
    }
    ApplyAllGains(state);
    return 1;
}

BassBool MusicSetAmplify(BassHandle handle, uint32_t amplify)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || !music->mModule)
        return 0;
    music->mAmplify = static_cast<int>(std::min<uint32_t>(amplify, 100));
    ApplyGains(state, *music);
    return 1;
}

BassBool ChannelStop(BassHandle handle)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr)
        return 0;
    // Without this a later BASS_Start would resume music that was stopped by its own call after
    // BASS_Stop.
    music->mHeldByStop = false;
    if (state.mFeeder)
        state.mFeeder->Stop(*music->mChannel);
    return 1;
}

BassBool ChannelPause(BassHandle handle)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || !state.mFeeder || state.mFeeder->GetState(*music->mChannel) != MUSICSTATE_PLAYING)
        return 0;
    state.mFeeder->Pause(*music->mChannel);
    return 1;
}

BassBool ChannelResume(BassHandle handle)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || !state.mFeeder || state.mFeeder->GetState(*music->mChannel) != MUSICSTATE_PAUSED)
        return 0;
    music->mHeldByStop = false;
    state.mFeeder->Resume(*music->mChannel);
    return 1;
}

// Frequency -1, volume -1 and pan -101 leave their attribute as it is; a
// frequency of 0 goes back to the file's own rate.
BassBool ChannelSetAttributes(BassHandle handle, int frequency, int volume, int pan)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr)
        return 0;
    // Tested before volume and pan are stored, so a frequency out of range returns 0 with nothing
    // changed.
    if (frequency != BASS_KEEP_FREQUENCY) {
        if (frequency != 0
            && (frequency < static_cast<int>(AUDIO_FREQUENCY_MIN) || frequency > static_cast<int>(AUDIO_FREQUENCY_MAX)))
            return 0;
        if (state.mFeeder)
            state.mFeeder->SetFrequency(*music->mChannel, static_cast<uint32_t>(frequency));
    }
    if (volume != BASS_KEEP_VOLUME)
        music->mVolume = Percent(volume);
    if (pan != BASS_KEEP_PAN)
        music->mPan = std::clamp(pan, -100, 100);
    ApplyGains(state, *music);
    return 1;
}

BassBool ChannelSetPosition(BassHandle handle, uint64_t position)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || !state.mFeeder)
        return 0;
    // A stream's position counts bytes of its PCM; a module's, orders.
    const uint64_t target = music->mModule ? position : position / music->mChannel->SourceFormat().mBlockAlign;
    // With 4 bytes a frame, byte 176400 of a stream becomes frame 44100; a position inside a frame
    // rounds down to its start.
    return state.mFeeder->Seek(*music->mChannel, target) ? 1 : 0;
}

uint32_t ChannelIsActive(BassHandle handle)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || !state.mFeeder)
        return BASS_CHANNEL_STOPPED;
    // States other than playing and paused count as stopped, as do an unknown handle and a missing
    // feeder above.
    switch (state.mFeeder->GetState(*music->mChannel)) {
    case MUSICSTATE_PLAYING:
        return BASS_CHANNEL_PLAYING;
    case MUSICSTATE_PAUSED:
        return BASS_CHANNEL_PAUSED;
    default:
        return BASS_CHANNEL_STOPPED;
    }
}

// The frequency argument is not used: modules render at the output rate.
BassHandle MusicLoad(BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags, uint32_t)
{
    const auto codecs = CodecsFor(inMemory, file, offset, length);
    if (!codecs)
        return 0;
    // Opened outside the library's lock: loading never holds up playing.
    return AddMusic(codecs->OpenModule(static_cast<const char*>(file)), true, flags);
}

// Plays with the flags the music was loaded with, from where it stopped.
BassBool MusicPlay(BassHandle handle)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || !music->mModule || !state.mFeeder)
        return 0;
    // Music started by its own call no longer waits for BASS_Start.
    music->mHeldByStop = false;
    return state.mFeeder->Play(*music->mChannel, false, (music->mLoadFlags & BASS_FLAG_LOOP) != 0) ? 1 : 0;
}

// Position: an order number, or 0xFFFFFFFF for where the music is. Flags -1
// keep the load flags. Reset starts a music that does not move position from
// its start.
BassBool MusicPlayEx(BassHandle handle, uint32_t position, int flags, BassBool reset)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || !music->mModule || !state.mFeeder)
        return 0;
    // The choice holds for this call; mLoadFlags keeps what BASS_MusicLoad was given.
    const uint32_t used = flags == -1 ? music->mLoadFlags : static_cast<uint32_t>(flags);
    bool restart = reset != 0;
    if (position != 0xFFFFFFFFu) {
        // Seeks before playing, so the music does not sound from its old position first. A refused
        // seek ends the call with 0 and without Play.
        if (!state.mFeeder->Seek(*music->mChannel, position))
            return 0;
        restart = false; // the seek placed it
    }
    music->mHeldByStop = false;
    return state.mFeeder->Play(*music->mChannel, restart, (used & BASS_FLAG_LOOP) != 0) ? 1 : 0;
}

// Shared by MusicFree and StreamFree; a handle of the other kind is refused and stays loaded.
BassBool FreeHandle(BassHandle handle, bool module)
{
    BassState& state = State();
    std::shared_ptr<MusicChannel> channel;
    {
        std::lock_guard<std::mutex> lock(state.mMutex);
        BassMusic* music = Find(state, handle);
        if (music == nullptr || music->mModule != module)
            return 0;
        // This reference outlives the lock, so if it is the last one the channel is destroyed
        // after unlocking and not while other calls wait.
        channel = music->mChannel;
        if (state.mFeeder)
            state.mFeeder->Remove(channel);
        state.mHandles.erase(handle);
    }
    return 1;
}

BassBool MusicFree(BassHandle handle)
{
    return FreeHandle(handle, true);
}

BassHandle StreamCreateFile(BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags)
{
    const auto codecs = CodecsFor(inMemory, file, offset, length);
    if (!codecs)
        return 0;
    return AddMusic(codecs->OpenStream(static_cast<const char*>(file)), false, flags);
}

BassBool StreamFree(BassHandle handle)
{
    return FreeHandle(handle, false);
}

// Flush starts the stream from its start; otherwise it goes on where it
// stopped (or from the start after it played to its end).
BassBool StreamPlay(BassHandle handle, BassBool flush, uint32_t flags)
{
    BassState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    BassMusic* music = Find(state, handle);
    if (music == nullptr || music->mModule || !state.mFeeder)
        return 0;
    music->mHeldByStop = false;
    // The loop flag comes from this call; the flags given to BASS_StreamCreateFile are not
    // consulted, unlike a module's load flags in MusicPlay.
    return state.mFeeder->Play(*music->mChannel, flush != 0, (flags & BASS_FLAG_LOOP) != 0) ? 1 : 0;
}

} // namespace

// Builds the table that maps export names to the functions above. Each static_cast compiles only
// while the function's signature fits the pointer type, so a changed parameter list is caught here
// and not in a caller that reaches it by name.
LibraryDefinition MakeBassLibrary()
{
    LibraryDefinition library;
    auto& exports = library.mExports;
    exports["BASS_Init"] = ToLibraryFunction(static_cast<BassInit2Fn>(&Init));
    exports["BASS_Free"] = ToLibraryFunction(static_cast<BassVoidFn>(&Free));
    exports["BASS_Stop"] = ToLibraryFunction(static_cast<BassVoidFn>(&Stop));
    exports["BASS_Start"] = ToLibraryFunction(static_cast<BassVoidFn>(&Start));
    exports["BASS_SetGlobalVolumes"] = ToLibraryFunction(static_cast<BassSetGlobalVolumesFn>(&SetGlobalVolumes));
    exports["BASS_SetVolume"] = ToLibraryFunction(static_cast<BassSetVolumeFn>(&SetVolume));
    exports["BASS_SetConfig"] = ToLibraryFunction(static_cast<BassSetConfigFn>(&SetConfig));
    exports["BASS_MusicSetAmplify"] = ToLibraryFunction(static_cast<BassMusicSetAmplifyFn>(&MusicSetAmplify));
    exports["BASS_ChannelStop"] = ToLibraryFunction(static_cast<BassChannelFn>(&ChannelStop));
    exports["BASS_ChannelPause"] = ToLibraryFunction(static_cast<BassChannelFn>(&ChannelPause));
    exports["BASS_ChannelResume"] = ToLibraryFunction(static_cast<BassChannelFn>(&ChannelResume));
    exports["BASS_ChannelSetAttributes"]
        = ToLibraryFunction(static_cast<BassChannelSetAttributesFn>(&ChannelSetAttributes));
    exports["BASS_ChannelSetPosition"] = ToLibraryFunction(static_cast<BassChannelSetPositionFn>(&ChannelSetPosition));
    exports["BASS_ChannelIsActive"] = ToLibraryFunction(static_cast<BassChannelIsActiveFn>(&ChannelIsActive));
    exports["BASS_MusicLoad"] = ToLibraryFunction(static_cast<BassMusicLoad2Fn>(&MusicLoad));
    exports["BASS_MusicPlay"] = ToLibraryFunction(static_cast<BassChannelFn>(&MusicPlay));
    exports["BASS_MusicPlayEx"] = ToLibraryFunction(static_cast<BassMusicPlayExFn>(&MusicPlayEx));
    exports["BASS_MusicFree"] = ToLibraryFunction(static_cast<BassChannelFn>(&MusicFree));
    exports["BASS_StreamCreateFile"] = ToLibraryFunction(static_cast<BassStreamCreateFileFn>(&StreamCreateFile));
    exports["BASS_StreamFree"] = ToLibraryFunction(static_cast<BassChannelFn>(&StreamFree));
    exports["BASS_StreamPlay"] = ToLibraryFunction(static_cast<BassStreamPlayFn>(&StreamPlay));
    // The same clean-up as BASS_Free, so unloading without that call still ends the feeder.
    library.mOnUnload = &FreeAll;
    return library;
}

} // namespace Kolvi
