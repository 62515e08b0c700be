/*
 * Plays decoded samples on numbered channels straight through the device's mixer, and sends
 * modules and streams through a MusicFeeder. PlaySound makes an AudioVoice that the channel owns
 * and the mixer gets as a bare pointer, so ClearChannel takes it out of the mixer before
 * destroying it. Callers hold plain pointers, and the sets in FModState tell live ones from stale
 * ones. Where both locks are needed, the state's is taken before the mixer's. FSoundInit adds
 * music loaded earlier, and FreeAllFMod undoes everything. DefineAudioLibraries registers this
 * library and the BASS one.
 */
#include "platform/Platform.h"
#include "platform/audio/AudioLibraries.h"
#include "platform/audio/MusicFeeder.h"
#include "platform/audio/MusicLibraryApi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

// The program's "fmod.dll": samples decoded whole into memory and played on
// numbered channels, modules and file streams as music channels of the
// mixer. Loading and sample memory work at any time; sounding needs
// FSOUND_Init with a device. Handles are checked before use, so a stale or
// made-up one is refused, never followed.

namespace Kolvi {

// The caller's sample handle points at this. mPcm is shared with the voices playing it, so the
// bytes outlive the sample for as long as a voice needs them. PlaySound copies frequency, volume
// and loop settings into its voice, so those here describe the next sound and not the one already
// on a channel.
struct FModSample {
    std::shared_ptr<AudioPcm> mPcm;
    uint32_t mMode = 0;
    int mFrequency = 44100;
    int mVolume = 100;
    int mPan = 128;
    int mPriority = 0;
    // The repeated part: frames mLoopStart up to mLoopEnd (exclusive); 0 and
    // 0 is the whole sample.
    uint32_t mLoopStart = 0;
    uint32_t mLoopEnd = 0;
};

// Loops unless told otherwise, unlike a stream. mVolume is kept so that FSoundInit can apply a
// value set before there was a feeder.
struct FModModule {
    std::shared_ptr<MusicChannel> mChannel;
    bool mLoop = true;
    int mVolume = 100;
};

struct FModStream {
    std::shared_ptr<MusicChannel> mChannel;
    bool mLoop = false;
};

namespace {

// The largest sample FSOUND_Sample_Alloc makes, in bytes.
constexpr uint64_t kMaxSampleBytes = 256u << 20;
constexpr int kMaxChannels = 256;

// A numbered channel playing a sample.
struct FModChannel {
    // Not owned: SampleFree empties the channels that point at a sample before deleting it.
    FModSample* mSample = nullptr; // null: nothing on the channel
    std::unique_ptr<AudioVoice> mVoice;
    // Set by SetPaused on a voice that was playing. It tells a paused voice from an ended one, as
    // mPlaying is false for both.
    bool mPaused = false;
};

// mMutex guards the fields below it. The three sets own their objects: one is deleted by the call
// that takes it out of its set, or by FreeAllFMod along with the rest.
struct FModState {
    std::mutex mMutex;
    std::unique_ptr<MusicFeeder> mFeeder; // from FSOUND_Init to FSOUND_Close
    // Sized by FSoundInit and empty without a feeder, so ChannelAt refuses every channel number
    // until then.
    std::vector<FModChannel> mChannels;
    std::set<FModSample*> mSamples;
    std::set<FModModule*> mModules;
    std::set<FModStream*> mStreams;
    Window* mWindow = nullptr;
    int mBufferMs = 200;
};

FModState& FModGlobals()
{
    static FModState state;
    return state;
}

// Describes what the sample really holds, one flag each for sample size, channel count and
// looping, and not the mode word the caller passed. SampleGetMode returns the result.
uint32_t ModeOf(const AudioFormat& format, bool loop)
{
    return (format.mBitsPerSample == 8 ? FMOD_MODE_8BITS : FMOD_MODE_16BITS)
        | (format.mChannels == 1 ? FMOD_MODE_MONO : FMOD_MODE_STEREO)
        | (loop ? FMOD_MODE_LOOP_NORMAL : FMOD_MODE_LOOP_OFF);
}

// Maps a percentage onto a scale where 65536 is full: 50 gives 32768, 33 gives 21626 after
// rounding down, and 150 counts as 100.
int ScaleOf(int volume)
{
    return std::clamp(volume, 0, 100) * 65536 / 100;
}

// With the state locked: the voice on a channel number, or null.
FModChannel* ChannelAt(FModState& state, int channel)
{
    if (channel < 0 || channel >= static_cast<int>(state.mChannels.size()))
        return nullptr;
    return &state.mChannels[static_cast<size_t>(channel)];
}

// Copies the loop points as they are now; a later SampleSetLoopPoints does not reach the voice
// until SetLoopMode copies them again. For a voice already in the mixer the caller holds the
// mixer's lock, while PlaySound calls this before the mixer knows the voice.
void ApplyLoop(const FModSample& sample, AudioVoice& voice, bool loop)
{
    voice.mLooping = loop;
    voice.mLoopStart = sample.mLoopStart;
    voice.mLoopEnd = sample.mLoopEnd;
}

// Empties a channel for reuse, and does no harm to one already empty. It locks the mixer itself,
// so the caller holds the state's lock but not the mixer's.
void ClearChannel(FModState& state, FModChannel& channel)
{
    if (channel.mVoice && state.mFeeder) {
        AudioMixer& mixer = *state.mFeeder->GetMixer();
        std::lock_guard<CrashAwareMutex> lock(mixer.Mutex());
        // The mixer was given a bare pointer, so the voice has to leave it before reset() frees
        // the memory.
        mixer.RemoveVoice(channel.mVoice.get());
    }
    channel.mVoice.reset();
    channel.mSample = nullptr;
    channel.mPaused = false;
}

// Compares the pointer's value without following it, so a handle to a deleted object can be tested
// without reading freed memory.
template <class Item> bool Holds(const std::set<Item*>& items, Item* item)
{
    return item != nullptr && items.count(item) != 0;
}

// Everything freed: FSOUND_Close and the library's unload.
void FreeAllFMod()
{
    FModState& state = FModGlobals();
    std::unique_ptr<MusicFeeder> feeder;
    std::set<FModSample*> samples;
    std::set<FModModule*> modules;
    std::set<FModStream*> streams;
    {
        std::lock_guard<std::mutex> lock(state.mMutex);
        // Has to come before the feeder is moved out: ClearChannel reaches the mixer through
        // state.mFeeder and would skip RemoveVoice without it.
        for (FModChannel& channel : state.mChannels)
            ClearChannel(state, channel);
        state.mChannels.clear();
        feeder = std::move(state.mFeeder);
        samples.swap(state.mSamples);
        modules.swap(state.mModules);
        streams.swap(state.mStreams);
    }
    // Goes first, while the modules and streams whose channels it was given still exist.
    feeder.reset();
    for (FModSample* sample : samples)
        delete sample;
    for (FModModule* module : modules)
        delete module;
    for (FModStream* stream : streams)
        delete stream;
}

// ---- FSOUND ----

FModBool SetBufferSize(int milliseconds)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (milliseconds <= 0 || state.mFeeder)
        return 0; // only before FSOUND_Init
    state.mBufferMs = milliseconds;
    return 1;
}

FModBool SetHWND(Window* window)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    state.mWindow = window;
    return 1;
}

// The mix rate is not used: the output runs at its own rate.
FModBool FSoundInit(int, int maxChannels, uint32_t)
{
    if (maxChannels < 1 || maxChannels > kMaxChannels)
        return 0;
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (state.mFeeder)
        return 0; // already
    // A local first: without a device mFeeder stays null and FSOUND_Init can be tried again.
    auto feeder = std::make_unique<MusicFeeder>(GetPlatform().GetAudio());
    if (!feeder->HasDevice())
        return 0;
    state.mFeeder = std::move(feeder);
    state.mChannels.resize(static_cast<size_t>(maxChannels));
    for (FModModule* module : state.mModules)
        state.mFeeder->Add(module->mChannel);
    for (FModStream* stream : state.mStreams)
        state.mFeeder->Add(stream->mChannel);
    // Volumes set before this call were only stored; they are sent now, after the channels have
    // been added.
    for (FModModule* module : state.mModules) {
        const int32_t gain = ScaleOf(module->mVolume);
        state.mFeeder->SetGains(*module->mChannel, gain, gain);
    }
    return 1;
}

void Close()
{
    FreeAllFMod();
}

// Moves ownership from the unique_ptr into mSamples; from here on SampleFree or FreeAllFMod
// deletes the sample.
FModSample* AddSample(std::unique_ptr<FModSample> sample)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    FModSample* added = sample.release();
    state.mSamples.insert(added);
    return added;
}

// The index is not used: every sample gets a place of its own. Mode and
// length are not used either: the file says what it holds.
FModSample* SampleLoad(int, const char* fileName, uint32_t, int)
{
    if (fileName == nullptr)
        return nullptr;
    const auto codecs = GetPlatform().GetAudio().GetCodecs();
    if (!codecs)
        return nullptr;
    // Filled before an FModSample exists, so a file that fails to decode, has an unplayable format
    // or holds no frames leaves nothing to undo.
    auto pcm = std::make_shared<AudioPcm>();
    // Decoded outside the library's lock.
    if (!codecs->DecodeSample(fileName, pcm->mFormat, pcm->mBytes) || !IsPlayableFormat(pcm->mFormat)
        || pcm->Frames() == 0)
        return nullptr;
    auto sample = std::make_unique<FModSample>();
    // A loaded sample does not loop by its own mode; SetLoopMode can still make a channel playing
    // it repeat.
    sample->mMode = ModeOf(pcm->mFormat, false);
    sample->mFrequency = static_cast<int>(pcm->mFormat.mSamplesPerSec);
    sample->mPcm = std::move(pcm);
    return AddSample(std::move(sample));
}

// A sample of silence: 8 bits with mode bit 0x08 (else 16), one channel with
// 0x20 unless 0x40 asks for two; bit 0x02 makes it loop.
FModSample* SampleAlloc(int, int length, uint32_t mode, int frequency, int volume, int pan, int priority)
{
    const int bits = (mode & FMOD_MODE_8BITS) != 0 ? 8 : 16;
    // Stereo needs its own bit set and the mono bit clear; with both bits or neither the sample
    // has one channel.
    const int channels = (mode & FMOD_MODE_STEREO) != 0 && (mode & FMOD_MODE_MONO) == 0 ? 2 : 1;
    // A negative rate becomes 0, since the cast alone would turn it into a huge one; the test
    // below then judges the format.
    const AudioFormat format = MakePcmFormat(channels, static_cast<uint32_t>(std::max(frequency, 0)), bits);
    // Length counts frames here. The product is taken in 64 bits: 100,000,000 frames of 4 bytes
    // make 400,000,000 bytes, above the limit of 268,435,456, and are refused.
    if (length <= 0 || !IsPlayableFormat(format)
        || static_cast<uint64_t>(length) * format.mBlockAlign > kMaxSampleBytes)
        return nullptr;
    auto pcm = std::make_shared<AudioPcm>();
    pcm->mFormat = format;
    // Silence is 0x80 in 8-bit PCM, which is unsigned, and 0 in signed 16-bit PCM.
    pcm->mBytes.assign(static_cast<size_t>(length) * format.mBlockAlign, bits == 8 ? 0x80 : 0);
    auto sample = std::make_unique<FModSample>();
    sample->mMode = ModeOf(format, (mode & FMOD_MODE_LOOP_NORMAL) != 0);
    sample->mFrequency = frequency;
    sample->mVolume = std::clamp(volume, 0, 100);
    sample->mPan = pan;
    sample->mPriority = priority;
    sample->mPcm = std::move(pcm);
    return AddSample(std::move(sample));
}

// Ignores null and unknown pointers. Channels playing the sample are emptied first, as they would
// otherwise keep a pointer to deleted memory. The sample leaves the set under the lock, so by the
// time it is deleted no other call accepts the handle.
void SampleFree(FModSample* sample)
{
    FModState& state = FModGlobals();
    {
        std::lock_guard<std::mutex> lock(state.mMutex);
        if (!Holds(state.mSamples, sample))
            return;
        for (FModChannel& channel : state.mChannels) {
            if (channel.mSample == sample)
                ClearChannel(state, channel);
        }
        state.mSamples.erase(sample);
    }
    delete sample;
}

// Offset and length in bytes; the whole range comes back in the first
// region.
FModBool SampleLock(FModSample* sample, int offset, int length, void** first, void** second, uint32_t* firstLength,
    uint32_t* secondLength)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Holds(state.mSamples, sample) || first == nullptr || firstLength == nullptr || offset < 0 || length < 0)
        return 0;
    const size_t size = sample->mPcm->mBytes.size();
    // With 1000 bytes, offset 600 and length 500, the length exceeds the 400 bytes left and the
    // lock is refused. Testing the offset first keeps the subtraction from wrapping below zero.
    if (static_cast<size_t>(offset) > size || static_cast<size_t>(length) > size - static_cast<size_t>(offset))
        return 0;
    *first = sample->mPcm->mBytes.data() + offset;
    *firstLength = static_cast<uint32_t>(length);
    if (second != nullptr)
        *second = nullptr;
    if (secondLength != nullptr)
        *secondLength = 0;
    return 1;
}

// There is nothing to write back, since SampleLock hands out the sample's own bytes; the answer
// just tells whether the handle is known.
FModBool SampleUnlock(FModSample* sample, void*, void*, uint32_t, uint32_t)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    return Holds(state.mSamples, sample) ? 1 : 0;
}

// Loops `end` frames from frame `start`.
FModBool SampleSetLoopPoints(FModSample* sample, int start, int end)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    // The sum is taken in 64 bits, so two large values cannot wrap past the test. A range that
    // ends exactly at the last frame is accepted.
    if (!Holds(state.mSamples, sample) || start < 0 || end <= 0
        || static_cast<uint64_t>(start) + static_cast<uint64_t>(end) > sample->mPcm->Frames())
        return 0;
    sample->mLoopStart = static_cast<uint32_t>(start);
    // The count becomes an exclusive end: start 100 and end 50 store 150 and repeat frames 100 to
    // 149.
    sample->mLoopEnd = static_cast<uint32_t>(start + end);
    return 1;
}

uint32_t SampleGetLength(FModSample* sample)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    // Counts frames, while SampleLock works in bytes; an unknown handle gives 0.
    return Holds(state.mSamples, sample) ? sample->mPcm->Frames() : 0;
}

FModBool SampleGetDefaults(FModSample* sample, int* frequency, int* volume, int* pan, int* priority)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Holds(state.mSamples, sample))
        return 0;
    if (frequency != nullptr)
        *frequency = sample->mFrequency;
    if (volume != nullptr)
        *volume = sample->mVolume;
    if (pan != nullptr)
        *pan = sample->mPan;
    if (priority != nullptr)
        *priority = sample->mPriority;
    return 1;
}

uint32_t SampleGetMode(FModSample* sample)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    return Holds(state.mSamples, sample) ? sample->mMode : 0;
}

// Channel -1 takes the first channel that is not sounding. Returns the
// channel, or -1.
int PlaySound(int channelNumber, FModSample* sample)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!state.mFeeder || !Holds(state.mSamples, sample))
        return -1;
    AudioMixer& mixer = *state.mFeeder->GetMixer();
    if (channelNumber == FMOD_FREE) {
        // Voices are read here while the mixer may be changing them, hence its lock. It ends with
        // this block because ClearChannel below locks the mixer itself.
        std::lock_guard<CrashAwareMutex> mix(mixer.Mutex());
        // Stops at the first hit, when channelNumber turns from negative to an index. With no
        // channel free it stays negative, ChannelAt gives null and the call returns -1.
        for (size_t i = 0; i < state.mChannels.size() && channelNumber < 0; ++i) {
            const FModChannel& channel = state.mChannels[i];
            // A paused voice keeps its channel although its mPlaying is false; an ended one gives
            // it up.
            if (!channel.mVoice || (!channel.mVoice->mPlaying && !channel.mPaused))
                channelNumber = static_cast<int>(i);
        }
    }
    FModChannel* channel = ChannelAt(state, channelNumber);
    if (channel == nullptr)
        return -1;
    // Whatever the channel held is cut off; a channel asked for by number is taken even while it
    // sounds.
    ClearChannel(state, *channel);
    // Set up in full before AddVoice, so the mixer does not meet a half-filled voice and its lock
    // is not needed until then.
    auto voice = std::make_unique<AudioVoice>();
    voice->mPcm = sample->mPcm;
    // The sample keeps its own rate; the voice's copy is brought into the range from
    // AUDIO_FREQUENCY_MIN to AUDIO_FREQUENCY_MAX.
    voice->mFrequency = static_cast<uint32_t>(std::clamp(
        sample->mFrequency, static_cast<int>(AUDIO_FREQUENCY_MIN), static_cast<int>(AUDIO_FREQUENCY_MAX)));
    voice->mScale = ScaleOf(sample->mVolume);
    ApplyLoop(*sample, *voice, (sample->mMode & FMOD_MODE_LOOP_NORMAL) != 0);
    UpdateVoice(*voice);
    voice->mPlaying = true;
    {
        std::lock_guard<CrashAwareMutex> mix(mixer.Mutex());
        mixer.AddVoice(voice.get());
    }
    // Moving the unique_ptr leaves the voice at its address, so the pointer given to the mixer
    // stays good.
    channel->mVoice = std::move(voice);
    channel->mSample = sample;
    return channelNumber;
}

// With the state locked and a sample on the channel, runs action on it (with
// the mixer locked as well when mixed is set); 0 when the channel is empty.
template <class Action> FModBool OnChannel(int channelNumber, bool mixed, Action action)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    FModChannel* channel = ChannelAt(state, channelNumber);
    if (channel == nullptr || !channel->mVoice)
        return 0;
    // For actions that lock the mixer themselves, as StopSound does through ClearChannel.
    if (!mixed)
        return action(state, *channel);
    // mFeeder needs no test here: PlaySound makes a voice only with a feeder, and FreeAllFMod
    // empties the channels before the feeder goes.
    std::lock_guard<CrashAwareMutex> mix(state.mFeeder->GetMixer()->Mutex());
    return action(state, *channel);
}

FModBool StopSound(int channelNumber)
{
    return OnChannel(channelNumber, false, [](FModState& state, FModChannel& channel) -> FModBool {
        ClearChannel(state, channel);
        return 1;
    });
}

// Changes the voice on the channel and not the sample's default, so the next PlaySound starts at
// the sample's own volume again.
FModBool FSoundSetVolume(int channelNumber, int volume)
{
    return OnChannel(channelNumber, true, [volume](FModState&, FModChannel& channel) -> FModBool {
        channel.mVoice->mScale = ScaleOf(volume);
        UpdateVoice(*channel.mVoice);
        return 1;
    });
}

// A paused channel still counts as playing.
FModBool SetPaused(int channelNumber, FModBool paused)
{
    return OnChannel(channelNumber, true, [paused](FModState&, FModChannel& channel) -> FModBool {
        // Acts only on a real change. Pausing an ended voice must not mark it paused, or a later
        // unpause would set it playing again. When nothing changes the answer is still 1.
        if (paused != 0 && channel.mVoice->mPlaying) {
            channel.mVoice->mPlaying = false;
            channel.mPaused = true;
        } else if (paused == 0 && channel.mPaused) {
            channel.mVoice->mPlaying = true;
            channel.mPaused = false;
        }
        return 1;
    });
}

// 1 plays the rest of the sample once, 2 repeats its loop part.
FModBool SetLoopMode(int channelNumber, uint32_t mode)
{
    if (mode != FMOD_LOOP_OFF && mode != FMOD_LOOP_NORMAL)
        return 0;
    return OnChannel(channelNumber, true, [mode](FModState&, FModChannel& channel) -> FModBool {
        // Changes this voice alone; the sample's mMode stays, so the next PlaySound follows that
        // again.
        ApplyLoop(*channel.mSample, *channel.mVoice, mode == FMOD_LOOP_NORMAL);
        return 1;
    });
}

FModBool IsPlaying(int channelNumber)
{
    return OnChannel(channelNumber, true, [](FModState&, FModChannel& channel) -> FModBool {
        // A channel keeps its voice after the sound has ended, so having one is not enough to
        // count as playing.
        return channel.mVoice->mPlaying || channel.mPaused ? 1 : 0;
    });
}

// Mode bit 0x02 makes the stream loop; the length is not used.
FModStream* StreamOpenFile(const char* fileName, uint32_t mode, int)
{
    if (fileName == nullptr)
        return nullptr;
    const auto codecs = GetPlatform().GetAudio().GetCodecs();
    // Opened before the state's lock is taken, so a slow file does not hold up the other calls.
    std::unique_ptr<AudioDecoder> decoder = codecs ? codecs->OpenStream(fileName) : nullptr;
    if (!decoder)
        return nullptr;
    auto* stream = new FModStream;
    stream->mChannel = std::make_shared<MusicChannel>(std::move(decoder));
    stream->mLoop = (mode & FMOD_MODE_LOOP_NORMAL) != 0;
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    state.mStreams.insert(stream);
    // Without a feeder the stream waits in mStreams until FSoundInit adds it.
    if (state.mFeeder)
        state.mFeeder->Add(stream->mChannel);
    return stream;
}

// Takes the stream out of the feeder and the set under the lock and deletes it afterwards. Closing
// an already closed stream fails the lookup and returns 0.
FModBool StreamClose(FModStream* stream)
{
    FModState& state = FModGlobals();
    {
        std::lock_guard<std::mutex> lock(state.mMutex);
        if (!Holds(state.mStreams, stream))
            return 0;
        if (state.mFeeder)
            state.mFeeder->Remove(stream->mChannel);
        state.mStreams.erase(stream);
    }
    delete stream;
    return 1;
}

// Streams play beside the numbered channels and take none of them; the
// channel asked for comes back (0 for -1).
int FSoundStreamPlay(int channelNumber, FModStream* stream)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!state.mFeeder || !Holds(state.mStreams, stream))
        return -1;
    if (!state.mFeeder->Play(*stream->mChannel, true, stream->mLoop))
        return -1;
    return channelNumber == FMOD_FREE ? 0 : channelNumber;
}

// ---- FMUSIC ----

FModModule* MusicLoadSong(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    const auto codecs = GetPlatform().GetAudio().GetCodecs();
    std::unique_ptr<AudioDecoder> decoder = codecs ? codecs->OpenModule(fileName) : nullptr;
    if (!decoder)
        return nullptr;
    auto* module = new FModModule;
    module->mChannel = std::make_shared<MusicChannel>(std::move(decoder));
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    state.mModules.insert(module);
    if (state.mFeeder)
        state.mFeeder->Add(module->mChannel);
    return module;
}

// With the state locked: the module when it can sound.
FModModule* Playable(FModState& state, FModModule* module)
{
    // Null both without a feeder and for an unknown module. MusicSetLooping and
    // MusicSetMasterVolume test with Holds instead, because they store a value that is kept until
    // there is a feeder.
    return state.mFeeder && Holds(state.mModules, module) ? module : nullptr;
}

FModBool MusicPlaySong(FModModule* module)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Playable(state, module))
        return 0;
    return state.mFeeder->Play(*module->mChannel, true, module->mLoop) ? 1 : 0;
}

FModBool MusicStopSong(FModModule* module)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Playable(state, module))
        return 0;
    state.mFeeder->Stop(*module->mChannel);
    return 1;
}

FModBool MusicSetLooping(FModModule* module, FModBool looping)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Holds(state.mModules, module))
        return 0;
    // Stored for the next MusicPlaySong, and also passed to the feeder below for music already
    // started.
    module->mLoop = looping != 0;
    if (state.mFeeder)
        state.mFeeder->SetLoop(*module->mChannel, module->mLoop);
    return 1;
}

FModBool MusicSetOrder(FModModule* module, int order)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    // A negative order is refused before the cast, which would turn -1 into a huge position.
    if (!Playable(state, module) || order < 0)
        return 0;
    return state.mFeeder->Seek(*module->mChannel, static_cast<uint64_t>(order)) ? 1 : 0;
}

FModBool MusicSetPaused(FModModule* module, FModBool paused)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Playable(state, module))
        return 0;
    if (paused != 0)
        state.mFeeder->Pause(*module->mChannel);
    else
        state.mFeeder->Resume(*module->mChannel);
    return 1;
}

FModBool MusicSetMasterVolume(FModModule* module, int volume)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Holds(state.mModules, module))
        return 0;
    module->mVolume = std::clamp(volume, 0, 100);
    if (state.mFeeder) {
        const int32_t gain = ScaleOf(module->mVolume);
        state.mFeeder->SetGains(*module->mChannel, gain, gain);
    }
    return 1;
}

// A paused module still counts as playing.
FModBool MusicIsPlaying(FModModule* module)
{
    FModState& state = FModGlobals();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!Playable(state, module))
        return 0;
    return state.mFeeder->GetState(*module->mChannel) != MUSICSTATE_STOPPED ? 1 : 0;
}

} // namespace

// The names carry the 32-bit stdcall decoration: the number after the @ is the size of the
// arguments in bytes, so _FSOUND_PlaySound@8 takes two of 4 bytes and _FSOUND_Sample_Alloc@28
// seven. A function that gains or loses a parameter therefore needs a new name here as well as a
// new pointer type in its static_cast.
LibraryDefinition MakeFModLibrary()
{
    LibraryDefinition library;
    auto& exports = library.mExports;
    exports["_FSOUND_SetBufferSize@4"] = ToLibraryFunction(static_cast<FModSetBufferSizeFn>(&SetBufferSize));
    exports["_FSOUND_SetHWND@4"] = ToLibraryFunction(static_cast<FModSetHWNDFn>(&SetHWND));
    exports["_FSOUND_Init@12"] = ToLibraryFunction(static_cast<FModInitFn>(&FSoundInit));
    exports["_FSOUND_Close@0"] = ToLibraryFunction(static_cast<FModCloseFn>(&Close));
    exports["_FSOUND_Sample_Load@16"] = ToLibraryFunction(static_cast<FModSampleLoadFn>(&SampleLoad));
    exports["_FSOUND_Sample_Alloc@28"] = ToLibraryFunction(static_cast<FModSampleAllocFn>(&SampleAlloc));
    exports["_FSOUND_Sample_Free@4"] = ToLibraryFunction(static_cast<FModSampleFreeFn>(&SampleFree));
    exports["_FSOUND_Sample_Lock@28"] = ToLibraryFunction(static_cast<FModSampleLockFn>(&SampleLock));
    exports["_FSOUND_Sample_Unlock@20"] = ToLibraryFunction(static_cast<FModSampleUnlockFn>(&SampleUnlock));
    exports["_FSOUND_Sample_SetLoopPoints@12"]
        = ToLibraryFunction(static_cast<FModSampleSetLoopPointsFn>(&SampleSetLoopPoints));
    exports["_FSOUND_Sample_GetLength@4"] = ToLibraryFunction(static_cast<FModSampleGetLengthFn>(&SampleGetLength));
    exports["_FSOUND_Sample_GetDefaults@20"]
        = ToLibraryFunction(static_cast<FModSampleGetDefaultsFn>(&SampleGetDefaults));
    exports["_FSOUND_Sample_GetMode@4"] = ToLibraryFunction(static_cast<FModSampleGetModeFn>(&SampleGetMode));
    exports["_FSOUND_PlaySound@8"] = ToLibraryFunction(static_cast<FModPlaySoundFn>(&PlaySound));
    exports["_FSOUND_StopSound@4"] = ToLibraryFunction(static_cast<FModChannelFn>(&StopSound));
    exports["_FSOUND_SetVolume@8"] = ToLibraryFunction(static_cast<FModSetVolumeFn>(&FSoundSetVolume));
    exports["_FSOUND_SetPaused@8"] = ToLibraryFunction(static_cast<FModSetPausedFn>(&SetPaused));
    exports["_FSOUND_SetLoopMode@8"] = ToLibraryFunction(static_cast<FModSetLoopModeFn>(&SetLoopMode));
    exports["_FSOUND_IsPlaying@4"] = ToLibraryFunction(static_cast<FModChannelFn>(&IsPlaying));
    exports["_FSOUND_Stream_OpenFile@12"] = ToLibraryFunction(static_cast<FModStreamOpenFileFn>(&StreamOpenFile));
    exports["_FSOUND_Stream_Close@4"] = ToLibraryFunction(static_cast<FModStreamCloseFn>(&StreamClose));
    exports["_FSOUND_Stream_Play@8"] = ToLibraryFunction(static_cast<FModStreamPlayFn>(&FSoundStreamPlay));
    exports["_FMUSIC_LoadSong@4"] = ToLibraryFunction(static_cast<FModMusicLoadSongFn>(&MusicLoadSong));
    exports["_FMUSIC_PlaySong@4"] = ToLibraryFunction(static_cast<FModMusicFn>(&MusicPlaySong));
    exports["_FMUSIC_StopSong@4"] = ToLibraryFunction(static_cast<FModMusicFn>(&MusicStopSong));
    exports["_FMUSIC_SetLooping@8"] = ToLibraryFunction(static_cast<FModMusicSetFlagFn>(&MusicSetLooping));
    exports["_FMUSIC_SetOrder@8"] = ToLibraryFunction(static_cast<FModMusicSetIntFn>(&MusicSetOrder));
    exports["_FMUSIC_SetPaused@8"] = ToLibraryFunction(static_cast<FModMusicSetFlagFn>(&MusicSetPaused));
    exports["_FMUSIC_SetMasterVolume@8"] = ToLibraryFunction(static_cast<FModMusicSetIntFn>(&MusicSetMasterVolume));
    exports["_FMUSIC_IsPlaying@4"] = ToLibraryFunction(static_cast<FModMusicFn>(&MusicIsPlaying));
    library.mOnUnload = &FreeAllFMod;
    return library;
}

// Registers both definitions under their DLL names. Their shared states are not built here but on
// the first call that uses them.
void DefineAudioLibraries(Libraries& libraries)
{
    libraries.Define("bass.dll", MakeBassLibrary());
    libraries.Define("fmod.dll", MakeFModLibrary());
}

} // namespace Kolvi
