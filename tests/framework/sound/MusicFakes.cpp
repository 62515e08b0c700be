#include "MusicFakes.h"

#include "framework/util/StringUtil.h"
#include "platform/Platform.h"

#include <cstring>

using namespace Kolvi;

namespace KolviTest::MusicFakes {

namespace {

// The pointer is read as a zero-terminated string whatever the caller's inMemory flag says, so
// only file names may be passed through the load calls. Null becomes the word null.
std::string Text(const void* file)
{
    return file != nullptr ? static_cast<const char*>(file) : "null";
}

// Shared by BASS music, BASS streams and FMOD modules, so no two of them get the same number
// before a Reset. It starts at 1 because 0 means a failed load.
uint32_t gNextHandle = 1;

// ---- bass ----
BassBool Init(int device, uint32_t frequency, uint32_t flags, Window* window)
{
    // Pointers are logged only as present or null, since their values change from run to run and
    // could not be compared.
    Log().push_back(FormatString("Init(%d,%u,%u,%s)", device, frequency, flags, window ? "window" : "null"));
    // When set, the call changes the system's master volume as a side effect, which lets a test
    // see how the caller copes with a volume that moves during start-up.
    if (Bass().mSystemVolumeDuringInit != nullptr)
        GetPlatform().GetAudio().SetMasterVolume(*Bass().mSystemVolumeDuringInit);
    return 1;
}
BassBool Init2(int device, uint32_t frequency, uint32_t flags, Window* window, const void* classId)
{
    // The newer form of the call has a fifth argument, so it logs under a name of its own and a
    // test can tell which form was used.
    Log().push_back(FormatString("Init2(%d,%u,%u,%s,%s)", device, frequency, flags, window ? "window" : "null",
        classId ? "id" : "null"));
    if (Bass().mSystemVolumeDuringInit != nullptr)
        GetPlatform().GetAudio().SetMasterVolume(*Bass().mSystemVolumeDuringInit);
    return 1;
}
BassBool Free()
{
    Log().push_back("Free()");
    return 1;
}
BassBool Stop()
{
    Log().push_back("Stop()");
    return 1;
}
BassBool Start()
{
    Log().push_back("Start()");
    return 1;
}
BassBool SetGlobalVolumes(int music, int sample, int stream)
{
    Log().push_back(FormatString("SetGlobalVolumes(%d,%d,%d)", music, sample, stream));
    return 1;
}
BassBool SetVolume(uint32_t volume)
{
    Log().push_back(FormatString("SetVolume(%u)", volume));
    return 1;
}
uint32_t SetConfig(uint32_t option, uint32_t value)
{
    Log().push_back(FormatString("SetConfig(%u,%u)", option, value));
    return 1;
}
BassBool MusicSetAmplify(BassHandle handle, uint32_t amplify)
{
    Log().push_back(FormatString("MusicSetAmplify(%u,%u)", handle, amplify));
    return 1;
}
// The name serves both as the function's name and, through #name, as the start of its log line:
// ChannelStop on handle 3 logs ChannelStop(3). It fits only calls that take a handle and nothing
// else.
#define KOLVI_FAKE_CHANNEL_CALL(name)                                                                                \
    BassBool name(BassHandle handle)                                                                                 \
    {                                                                                                                \
        Log().push_back(FormatString(#name "(%u)", handle));                                                         \
        return 1;                                                                                                    \
    }
KOLVI_FAKE_CHANNEL_CALL(ChannelStop)
KOLVI_FAKE_CHANNEL_CALL(ChannelPause)
KOLVI_FAKE_CHANNEL_CALL(ChannelResume)
KOLVI_FAKE_CHANNEL_CALL(MusicPlay)
KOLVI_FAKE_CHANNEL_CALL(MusicFree)
KOLVI_FAKE_CHANNEL_CALL(StreamFree)
#undef KOLVI_FAKE_CHANNEL_CALL
BassBool ChannelSetAttributes(BassHandle handle, int frequency, int volume, int pan)
{
    Log().push_back(FormatString("ChannelSetAttributes(%u,%d,%d,%d)", handle, frequency, volume, pan));
    return 1;
}
BassBool ChannelSetPosition(BassHandle handle, uint64_t position)
{
    // The cast makes the argument match %llu on platforms where uint64_t is a different type.
    Log().push_back(FormatString("ChannelSetPosition(%u,%llu)", handle, static_cast<unsigned long long>(position)));
    return 1;
}
uint32_t ChannelIsActive(BassHandle handle)
{
    Log().push_back(FormatString("ChannelIsActive(%u)", handle));
    // Looked up with find, so that asking adds no entry. A handle the test has not listed counts
    // as 0, not active.
    const auto found = Bass().mActive.find(handle);
    return found != Bass().mActive.end() ? found->second : 0;
}
BassHandle MusicLoad(BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags)
{
    Log().push_back(
        FormatString("MusicLoad(%d,%s,%u,%u,0x%X)", inMemory, Text(file).c_str(), offset, length, flags));
    // A failed load is still logged but uses up no number, so the next load that succeeds gets the
    // handle it would have had.
    return Bass().mLoadFails ? 0 : gNextHandle++;
}
BassHandle MusicLoad2(
    BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags, uint32_t frequency)
{
    Log().push_back(FormatString(
        "MusicLoad2(%d,%s,%u,%u,0x%X,%u)", inMemory, Text(file).c_str(), offset, length, flags, frequency));
    return Bass().mLoadFails ? 0 : gNextHandle++;
}
BassBool MusicPlayEx(BassHandle handle, uint32_t position, int flags, BassBool reset)
{
    // The position is logged as signed, so 0xFFFFFFFF reads as -1 in the expected text.
    Log().push_back(FormatString("MusicPlayEx(%u,%d,0x%X,%d)", handle, static_cast<int>(position), flags, reset));
    return 1;
}
BassHandle StreamCreateFile(BassBool inMemory, const void* file, uint32_t offset, uint32_t length, uint32_t flags)
{
    // The flags are decimal here but hexadecimal in the MusicLoad lines; expected strings have to
    // follow each call's own form.
    Log().push_back(
        FormatString("StreamCreateFile(%d,%s,%u,%u,%u)", inMemory, Text(file).c_str(), offset, length, flags));
    return Bass().mLoadFails ? 0 : gNextHandle++;
}
BassBool StreamPlay(BassHandle handle, BassBool flush, uint32_t flags)
{
    Log().push_back(FormatString("StreamPlay(%u,%d,%u)", handle, flush, flags));
    return 1;
}

// ---- fmod ----
FModBool SetBufferSize(int ms)
{
    Log().push_back(FormatString("FSOUND_SetBufferSize(%d)", ms));
    return 1;
}
FModBool SetHWND(Window* window)
{
    Log().push_back(FormatString("FSOUND_SetHWND(%s)", window ? "window" : "null"));
    return 1;
}
FModBool FInit(int rate, int channels, uint32_t flags)
{
    Log().push_back(FormatString("FSOUND_Init(%d,%d,%u)", rate, channels, flags));
    return 1;
}
void Close()
{
    Log().push_back("FSOUND_Close()");
}
FakeSample* NewSample(const FakeSample& from)
{
    // Each sample is allocated on its own, so its address, which callers hold as their handle,
    // stays valid while the vector grows. It remains until Reset, even after it has been freed.
    FMod().mSamples.push_back(std::make_unique<FakeSample>(from));
    return FMod().mSamples.back().get();
}
FModSample* SampleLoad(int index, const char* name, uint32_t mode, int length)
{
    Log().push_back(FormatString("FSOUND_Sample_Load(%d,%s,%u,%d)", index, Text(name).c_str(), mode, length));
    // The sample is a copy of the one the test registered under this name, so changes to it do not
    // reach the registered one. Mode and length are only logged: the format comes from the
    // registered sample. An unknown name gives null.
    const auto found = FMod().mFiles.find(Text(name));
    return found != FMod().mFiles.end() ? AsSample(NewSample(found->second)) : nullptr;
}
FModSample* SampleAlloc(int index, int length, uint32_t mode, int frequency, int volume, int pan, int priority)
{
    Log().push_back(FormatString(
        "FSOUND_Sample_Alloc(%d,%d,0x%X,%d,%d,%d,%d)", index, length, mode, frequency, volume, pan, priority));
    FakeSample sample;
    sample.mMode = mode;
    sample.mFrequency = frequency;
    sample.mFrames = static_cast<uint32_t>(length);
    // Without 0x20 a frame has two channels, without 0x08 a sample has two bytes. 1000 frames take
    // 4000 bytes with neither flag and 1000 with both. The buffer starts as zeros.
    sample.mBytes.assign(static_cast<size_t>(length) * ((mode & 0x20) ? 1 : 2) * ((mode & 0x08) ? 1 : 2), 0);
    return AsSample(NewSample(sample));
}
void SampleFree(FModSample* sample)
{
    // Samples appear in the log by their frame count, since an address would differ between runs.
    // Tests with several samples need different lengths to tell them apart.
    Log().push_back("FSOUND_Sample_Free(" + std::to_string(FromSample(sample)->mFrames) + ")");
    // Only marked, not destroyed, so a test can still look at the sample and see that it was
    // freed.
    FromSample(sample)->mFreed = true;
}
FModBool SampleLock(FModSample* sample, int offset, int length, void** first, void** second, uint32_t* firstLength,
    uint32_t* secondLength)
{
    FakeSample* fake = FromSample(sample);
    Log().push_back(FormatString("FSOUND_Sample_Lock(%u,%d,%d)", fake->mFrames, offset, length));
    // Offset and length are in bytes. With 1000 bytes, a lock of 1000 at 0 succeeds, while 1000 at
    // 1 returns 0 and leaves the caller's four outputs untouched. The attempt is already in the
    // log by then.
    if (static_cast<size_t>(offset + length) > fake->mBytes.size())
        return 0;
    *first = fake->mBytes.data() + offset;
    *second = nullptr;
    *firstLength = static_cast<uint32_t>(length);
    *secondLength = 0;
    return 1;
}
FModBool SampleUnlock(FModSample* sample, void*, void*, uint32_t firstLength, uint32_t)
{
    Log().push_back(FormatString("FSOUND_Sample_Unlock(%u,%u)", FromSample(sample)->mFrames, firstLength));
    return 1;
}
FModBool SetLoopPoints(FModSample* sample, int start, int end)
{
    Log().push_back(FormatString("FSOUND_Sample_SetLoopPoints(%u,%d,%d)", FromSample(sample)->mFrames, start, end));
    FromSample(sample)->mLoopStart = start;
    FromSample(sample)->mLoopLength = end;
    return 1;
}
uint32_t GetLength(FModSample* sample)
{
    // The plain queries write nothing to the log, so the caller may ask as often as it likes
    // without changing the expected lines.
    return FromSample(sample)->mFrames;
}
FModBool GetDefaults(FModSample* sample, int* frequency, int* volume, int* pan, int* priority)
{
    // Each output may be null when the caller does not want it. Only the frequency comes from the
    // sample; the other three are fixed, whatever SampleAlloc was given.
    if (frequency)
        *frequency = FromSample(sample)->mFrequency;
    if (volume)
        *volume = 255;
    if (pan)
        *pan = 128;
    if (priority)
        *priority = 0;
    return 1;
}
uint32_t GetMode(FModSample* sample)
{
    return FromSample(sample)->mMode;
}
int PlaySound(int channel, FModSample* sample)
{
    Log().push_back(FormatString("FSOUND_PlaySound(%d,%u)", channel, FromSample(sample)->mFrames));
    // The channel counts as playing until StopSound, as no time passes here and nothing ends by
    // itself. The number passed in is also the result; the fake does not pick a free channel.
    FMod().mChannelPlaying[channel] = true;
    return channel;
}
FModBool StopSound(int channel)
{
    Log().push_back(FormatString("FSOUND_StopSound(%d)", channel));
    FMod().mChannelPlaying[channel] = false;
    return 1;
}
FModBool FSetVolume(int channel, int volume)
{
    Log().push_back(FormatString("FSOUND_SetVolume(%d,%d)", channel, volume));
    return 1;
}
FModBool SetPaused(int channel, FModBool paused)
{
    Log().push_back(FormatString("FSOUND_SetPaused(%d,%d)", channel, paused));
    return 1;
}
FModBool SetLoopMode(int channel, uint32_t mode)
{
    Log().push_back(FormatString("FSOUND_SetLoopMode(%d,%u)", channel, mode));
    return 1;
}
FModBool IsPlaying(int channel)
{
    // A channel that was never played reads as not playing.
    return FMod().mChannelPlaying[channel] ? 1 : 0;
}
FModStream* StreamOpenFile(const char*, uint32_t, int)
{
    // Streams are present in the table but do not work: opening gives null, closing 0 and playing
    // -1, and none of the three is logged.
    return nullptr;
}
FModBool StreamClose(FModStream*)
{
    return 0;
}
int StreamPlayF(int, FModStream*)
{
    return -1;
}
FModModule* LoadSong(const char* name)
{
    Log().push_back("FMUSIC_LoadSong(" + Text(name) + ")");
    // The handle is a plain number dressed as a pointer and must never be dereferenced. The
    // failure switch is the one in Bass(), so a single setting makes the loads of both libraries
    // fail.
    return Bass().mLoadFails ? nullptr : reinterpret_cast<FModModule*>(static_cast<uintptr_t>(gNextHandle++));
}
std::string M(FModModule* module)
{
    // Turns the pointer back into its number, so the first handle after a Reset logs as 1.
    return std::to_string(reinterpret_cast<uintptr_t>(module));
}
FModBool PlaySong(FModModule* module)
{
    Log().push_back("FMUSIC_PlaySong(" + M(module) + ")");
    // Keyed by the handle's number. Only StopSong sets it back to false: pausing does not, so a
    // paused module still counts as playing.
    FMod().mModulePlaying[reinterpret_cast<uintptr_t>(module)] = true;
    return 1;
}
FModBool StopSong(FModModule* module)
{
    Log().push_back("FMUSIC_StopSong(" + M(module) + ")");
    FMod().mModulePlaying[reinterpret_cast<uintptr_t>(module)] = false;
    return 1;
}
FModBool SetLooping(FModModule* module, FModBool flag)
{
    Log().push_back("FMUSIC_SetLooping(" + M(module) + "," + std::to_string(flag) + ")");
    return 1;
}
FModBool SetOrder(FModModule* module, int order)
{
    Log().push_back("FMUSIC_SetOrder(" + M(module) + "," + std::to_string(order) + ")");
    return 1;
}
FModBool MSetPaused(FModModule* module, FModBool flag)
{
    Log().push_back("FMUSIC_SetPaused(" + M(module) + "," + std::to_string(flag) + ")");
    return 1;
}
FModBool SetMasterVolume(FModModule* module, int volume)
{
    Log().push_back("FMUSIC_SetMasterVolume(" + M(module) + "," + std::to_string(volume) + ")");
    return 1;
}
FModBool SongPlaying(FModModule* module)
{
    return FMod().mModulePlaying[reinterpret_cast<uintptr_t>(module)] ? 1 : 0;
}

} // namespace

std::vector<std::string>& Log()
{
    // Created on first use and handed out by reference, so callers can clear it in place.
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string> Calls(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& entry : Log()) {
        // Matches only at the start of an entry. The prefix MusicPlay also finds MusicPlayEx
        // lines; MusicPlay( with its bracket does not.
        if (entry.rfind(prefix, 0) == 0)
            found.push_back(entry);
    }
    return found;
}

BassFake& Bass()
{
    static BassFake fake;
    return fake;
}

FModFake& FMod()
{
    static FModFake fake;
    return fake;
}

FModSample* AsSample(FakeSample* sample)
{
    // The FMOD type serves only as an opaque handle. It must go back through FromSample before
    // anything is read from it.
    return reinterpret_cast<FModSample*>(sample);
}

FakeSample* FromSample(FModSample* sample)
{
    return reinterpret_cast<FakeSample*>(sample);
}

void Reset()
{
    // Emptied in place, so references to the log stay valid. Sample pointers do not: clearing
    // mSamples below destroys the objects they point to.
    Log().clear();
    Bass() = BassFake();
    FMod().mFiles.clear();
    FMod().mSamples.clear();
    FMod().mChannelPlaying.clear();
    FMod().mModulePlaying.clear();
    // Handle numbers appear in the log lines, so each test has to start again from 1 to expect
    // fixed text.
    gNextHandle = 1;
}

LibraryDefinition BassLibrary(bool newer)
{
    LibraryDefinition library;
    auto& e = library.mExports;
    // The same export name leads to functions with different arguments, five for the newer library
    // and four for the older. The caller must know which one it has before it calls;
    // BASS_MusicLoad below differs in the same way.
    e["BASS_Init"] = newer ? ToLibraryFunction(&Init2) : ToLibraryFunction(&Init);
    e["BASS_Free"] = ToLibraryFunction(&Free);
    e["BASS_Stop"] = ToLibraryFunction(&Stop);
    e["BASS_Start"] = ToLibraryFunction(&Start);
    e["BASS_SetGlobalVolumes"] = ToLibraryFunction(&SetGlobalVolumes);
    e["BASS_SetVolume"] = ToLibraryFunction(&SetVolume);
    // Left out of the older table, so looking it up there finds nothing, which lets a caller tell
    // the two apart.
    if (newer)
        e["BASS_SetConfig"] = ToLibraryFunction(&SetConfig);
    e["BASS_MusicSetAmplify"] = ToLibraryFunction(&MusicSetAmplify);
    e["BASS_ChannelStop"] = ToLibraryFunction(&ChannelStop);
    e["BASS_ChannelPause"] = ToLibraryFunction(&ChannelPause);
    e["BASS_ChannelResume"] = ToLibraryFunction(&ChannelResume);
    e["BASS_ChannelSetAttributes"] = ToLibraryFunction(&ChannelSetAttributes);
    e["BASS_ChannelSetPosition"] = ToLibraryFunction(&ChannelSetPosition);
    e["BASS_ChannelIsActive"] = ToLibraryFunction(&ChannelIsActive);
    e["BASS_MusicLoad"] = newer ? ToLibraryFunction(&MusicLoad2) : ToLibraryFunction(&MusicLoad);
    e["BASS_MusicPlay"] = ToLibraryFunction(&MusicPlay);
    e["BASS_MusicPlayEx"] = ToLibraryFunction(&MusicPlayEx);
    e["BASS_MusicFree"] = ToLibraryFunction(&MusicFree);
    e["BASS_StreamCreateFile"] = ToLibraryFunction(&StreamCreateFile);
    e["BASS_StreamFree"] = ToLibraryFunction(&StreamFree);
    e["BASS_StreamPlay"] = ToLibraryFunction(&StreamPlay);
    return library;
}

LibraryDefinition FModLibrary(const std::string& from, const std::string& to)
{
    LibraryDefinition library;
    auto& e = library.mExports;
    // The names carry the 32-bit stdcall decoration: an underscore in front and the size of the
    // arguments in bytes behind. Three arguments of 4 bytes give @12, the seven of Sample_Alloc
    // give @28.
    e["_FSOUND_SetBufferSize@4"] = ToLibraryFunction(&SetBufferSize);
    e["_FSOUND_SetHWND@4"] = ToLibraryFunction(&SetHWND);
    e["_FSOUND_Init@12"] = ToLibraryFunction(&FInit);
    e["_FSOUND_Close@0"] = ToLibraryFunction(&Close);
    e["_FSOUND_Sample_Load@16"] = ToLibraryFunction(&SampleLoad);
    e["_FSOUND_Sample_Alloc@28"] = ToLibraryFunction(&SampleAlloc);
    e["_FSOUND_Sample_Free@4"] = ToLibraryFunction(&SampleFree);
    e["_FSOUND_Sample_Lock@28"] = ToLibraryFunction(&SampleLock);
    e["_FSOUND_Sample_Unlock@20"] = ToLibraryFunction(&SampleUnlock);
    e["_FSOUND_Sample_SetLoopPoints@12"] = ToLibraryFunction(&SetLoopPoints);
    e["_FSOUND_Sample_GetLength@4"] = ToLibraryFunction(&GetLength);
    e["_FSOUND_Sample_GetDefaults@20"] = ToLibraryFunction(&GetDefaults);
    e["_FSOUND_Sample_GetMode@4"] = ToLibraryFunction(&GetMode);
    e["_FSOUND_PlaySound@8"] = ToLibraryFunction(&PlaySound);
    e["_FSOUND_StopSound@4"] = ToLibraryFunction(&StopSound);
    e["_FSOUND_SetVolume@8"] = ToLibraryFunction(&FSetVolume);
    e["_FSOUND_SetPaused@8"] = ToLibraryFunction(&SetPaused);
    e["_FSOUND_SetLoopMode@8"] = ToLibraryFunction(&SetLoopMode);
    e["_FSOUND_IsPlaying@4"] = ToLibraryFunction(&IsPlaying);
    e["_FSOUND_Stream_OpenFile@12"] = ToLibraryFunction(&StreamOpenFile);
    e["_FSOUND_Stream_Close@4"] = ToLibraryFunction(&StreamClose);
    e["_FSOUND_Stream_Play@8"] = ToLibraryFunction(&StreamPlayF);
    e["_FMUSIC_LoadSong@4"] = ToLibraryFunction(&LoadSong);
    e["_FMUSIC_PlaySong@4"] = ToLibraryFunction(&PlaySong);
    e["_FMUSIC_StopSong@4"] = ToLibraryFunction(&StopSong);
    e["_FMUSIC_SetLooping@8"] = ToLibraryFunction(&SetLooping);
    e["_FMUSIC_SetOrder@8"] = ToLibraryFunction(&SetOrder);
    e["_FMUSIC_SetPaused@8"] = ToLibraryFunction(&MSetPaused);
    e["_FMUSIC_SetMasterVolume@8"] = ToLibraryFunction(&SetMasterVolume);
    e["_FMUSIC_IsPlaying@4"] = ToLibraryFunction(&SongPlaying);
    // Moves one function to another name, so that a lookup of the old name fails. An empty from
    // leaves the table whole. The two names must differ, since the erase comes last and would
    // otherwise remove the function altogether.
    if (!from.empty()) {
        e[to] = e[from];
        e.erase(from);
    }
    return library;
}

} // namespace KolviTest::MusicFakes
