/*
 * Binds "bass.dll" and "fmod.dll" at run time and shares one record of each among its users. The
 * first Acquire builds the record, whose constructor loads the library and looks up its exports
 * through ExportFinder; later calls only raise the count. A constructor does not report failure
 * itself: it leaves mModule null or a text in mFailure, which Acquire turns into the message box
 * and the exit. Each successful Acquire must be paired with one Release, as the last Release
 * unloads the library and ends the life of every pointer taken from the record.
 */
#include "framework/sound/AudioLibraryBindings.h"

#include "framework/sound/MusicDecoders.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/Win32Codes.h"

#include <mutex>

namespace Kolvi {

// Acquire and Release change these four under gRecordLock. That lock is local to this file, so
// code elsewhere can read the counts only because they are atomic, and must not write the
// pointers.
BASS_INSTANCE* gBassInstance = nullptr;
FMOD_INSTANCE* gFModInstance = nullptr;
std::atomic<int32_t> gBassInstanceRefs { 0 };
std::atomic<int32_t> gFModInstanceRefs { 0 };

namespace {

// Creating and deleting the shared records: users on several threads never
// make two.
std::mutex gRecordLock;

// Looks exports up in one library until one is missing.
class ExportFinder {
public:
    // Keeps a reference to the record's own failure text, which has to be empty at the start: Need
    // takes any text as an earlier failure and looks nothing up.
    ExportFinder(LoadedLibrary* module, std::string& failure)
        : mModule(module)
        , mFailure(failure)
    {
    }

    // Used directly for optional exports: a null result is handed back and the failure text stays
    // as it was.
    LibraryFunction Find(const std::string& name) { return GetPlatform().GetLibraries().Find(mModule, name); }

    // A required export: when it is missing the failure text is the format
    // filled with the name, and every later lookup is skipped.
    template <class Function> bool Need(Function& field, const std::string& name, const char* format)
    {
        // The first missing export is the one reported. Skipped fields keep their null default, so
        // a record with a failure text is only partly filled.
        if (!mFailure.empty())
            return false;
        field = reinterpret_cast<Function>(Find(name));
        if (field == nullptr)
            mFailure = FormatString(format, name.c_str());
        return field != nullptr;
    }

private:
    LoadedLibrary* mModule;
    std::string& mFailure;
};

constexpr const char* kBassMissing = "%s function not found in bass.dll";
// The decorated name between double quotes.
constexpr const char* kFModMissing = "\"%s\" function not found in fmod.dll";

// Must not return, as Acquire has no record to hand back after calling it. That is why the fatal
// exit stands last, behind an exit function that may be null or may come back.
[[noreturn]] void Fail(const std::string& text, const SoundExitFunction& exitProcess)
{
    GetPlatform().GetMessageBoxes().Show(text, "Error", MB_OK | MB_ICONERROR, nullptr);
    // A missing library is a failure: the process ends with 1.
    if (exitProcess)
        exitProcess(1);
    FatalExit(1);
}

// Looks for the shared record, and if there is none builds one, all under a single hold of the
// lock, so that two first users cannot both load the library. The record is published in shared
// only once it is known to be complete.
template <class Record>
Record* Acquire(Record*& shared, std::atomic<int32_t>& refs, const char* fileName, const char* missingLibrary,
    const SoundExitFunction& exitProcess)
{
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(gRecordLock);
        ++refs;
        // The count was raised above, so this early return also owes a Release.
        if (shared != nullptr)
            return shared;
        InstallSoundCodecs();
        auto* record = new Record(fileName);
        // A library that did not load leaves mFailure empty, so mModule has to be tested first;
        // otherwise the record would pass as usable.
        if (record->mModule == nullptr)
            failure = missingLibrary;
        else
            failure = record->mFailure;
        if (failure.empty()) {
            shared = record;
            return record;
        }
        // Put back as it was, should the exit function not end the process.
        delete record;
        --refs;
    }
    // Called after the lock is released: the message box may stay open for long, and an exit
    // function that releases a record would block for ever on a lock its own thread holds.
    Fail(failure, exitProcess);
}

// Gives back one use. With two users the count goes 2, 1, 0 and only the second call deletes. The
// pointer is cleared under the lock, so a later Acquire builds a new record, while the unloading
// itself happens outside it.
template <class Record> void Release(Record*& shared, std::atomic<int32_t>& refs)
{
    Record* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(gRecordLock);
        // Without a record there is no use to give back, and the count stays at 0.
        if (shared == nullptr)
            return;
        if (--refs <= 0) {
            gone = shared;
            shared = nullptr;
        }
    }
    delete gone;
}

} // namespace

BASS_INSTANCE::BASS_INSTANCE(const std::string& fileName)
{
    mModule = GetPlatform().GetLibraries().Load(fileName);
    if (mModule == nullptr)
        return;
    ExportFinder find(mModule, mFailure);
    // The two exports whose shape differs between the generations are kept
    // in the older shape until the generation is known.
    find.Need(BASS_Init, "BASS_Init", kBassMissing);
    find.Need(BASS_Free, "BASS_Free", kBassMissing);
    find.Need(BASS_Stop, "BASS_Stop", kBassMissing);
    find.Need(BASS_Start, "BASS_Start", kBassMissing);
    // Stops here so that the volume check below cannot replace the name of the export already
    // found missing.
    if (!mFailure.empty())
        return;
    BASS_SetGlobalVolumes = reinterpret_cast<BassSetGlobalVolumesFn>(find.Find("BASS_SetGlobalVolumes"));
    BASS_SetVolume = reinterpret_cast<BassSetVolumeFn>(find.Find("BASS_SetVolume"));
    // Either export is enough for the binding to be accepted; only the lack of both is a failure.
    if (BASS_SetGlobalVolumes == nullptr && BASS_SetVolume == nullptr) {
        mFailure = "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll";
        return;
    }
    // Optional: a null here is no failure but marks the older generation, as decided below.
    BASS_SetConfig = reinterpret_cast<BassSetConfigFn>(find.Find("BASS_SetConfig"));
    find.Need(BASS_MusicSetAmplify, "BASS_MusicSetAmplify", kBassMissing);
    find.Need(BASS_ChannelStop, "BASS_ChannelStop", kBassMissing);
    find.Need(BASS_ChannelPause, "BASS_ChannelPause", kBassMissing);
    find.Need(BASS_ChannelResume, "BASS_ChannelResume", kBassMissing);
    find.Need(BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes", kBassMissing);
    find.Need(BASS_ChannelSetPosition, "BASS_ChannelSetPosition", kBassMissing);
    find.Need(BASS_ChannelIsActive, "BASS_ChannelIsActive", kBassMissing);
    find.Need(BASS_MusicLoad, "BASS_MusicLoad", kBassMissing);
    find.Need(BASS_MusicPlay, "BASS_MusicPlay", kBassMissing);
    find.Need(BASS_MusicPlayEx, "BASS_MusicPlayEx", kBassMissing);
    find.Need(BASS_MusicFree, "BASS_MusicFree", kBassMissing);
    find.Need(BASS_StreamCreateFile, "BASS_StreamCreateFile", kBassMissing);
    find.Need(BASS_StreamFree, "BASS_StreamFree", kBassMissing);
    find.Need(BASS_StreamPlay, "BASS_StreamPlay", kBassMissing);
    if (!mFailure.empty())
        return;
    mIsVersion2 = BASS_SetConfig != nullptr;
    // The same two addresses are moved to the fields with the newer signatures. Clearing the old
    // fields leaves one usable pointer of each pair, so callers have to test mIsVersion2 before
    // initialising or loading a module.
    if (mIsVersion2) {
        BASS_Init2 = reinterpret_cast<BassInit2Fn>(ToLibraryFunction(BASS_Init));
        BASS_MusicLoad2 = reinterpret_cast<BassMusicLoad2Fn>(ToLibraryFunction(BASS_MusicLoad));
        BASS_Init = nullptr;
        BASS_MusicLoad = nullptr;
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    if (mModule != nullptr)
        GetPlatform().GetLibraries().Free(mModule);
}

FMOD_INSTANCE::FMOD_INSTANCE(const std::string& fileName)
{
    mModule = GetPlatform().GetLibraries().Load(fileName);
    if (mModule == nullptr)
        return;
    ExportFinder find(mModule, mFailure);
    // The number after "@" is part of the name looked up. In this x86 calling convention it is the
    // size of the arguments in bytes, so "@12" stands for three 4-byte arguments.
    find.Need(FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4", kFModMissing);
    find.Need(FSOUND_SetHWND, "_FSOUND_SetHWND@4", kFModMissing);
    find.Need(FSOUND_Init, "_FSOUND_Init@12", kFModMissing);
    find.Need(FSOUND_Close, "_FSOUND_Close@0", kFModMissing);
    find.Need(FSOUND_Sample_Load, "_FSOUND_Sample_Load@16", kFModMissing);
    find.Need(FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28", kFModMissing);
    find.Need(FSOUND_Sample_Free, "_FSOUND_Sample_Free@4", kFModMissing);
    find.Need(FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28", kFModMissing);
    find.Need(FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20", kFModMissing);
    find.Need(FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12", kFModMissing);
    find.Need(FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4", kFModMissing);
    find.Need(FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20", kFModMissing);
    find.Need(FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4", kFModMissing);
    find.Need(FSOUND_PlaySound, "_FSOUND_PlaySound@8", kFModMissing);
    find.Need(FSOUND_StopSound, "_FSOUND_StopSound@4", kFModMissing);
    find.Need(FSOUND_SetVolume, "_FSOUND_SetVolume@8", kFModMissing);
    find.Need(FSOUND_SetPaused, "_FSOUND_SetPaused@8", kFModMissing);
    find.Need(FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8", kFModMissing);
    find.Need(FSOUND_IsPlaying, "_FSOUND_IsPlaying@4", kFModMissing);
    find.Need(FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12", kFModMissing);
    find.Need(FSOUND_Stream_Close, "_FSOUND_Stream_Close@4", kFModMissing);
    find.Need(FSOUND_Stream_Play, "_FSOUND_Stream_Play@8", kFModMissing);
    find.Need(FMUSIC_LoadSong, "_FMUSIC_LoadSong@4", kFModMissing);
    find.Need(FMUSIC_PlaySong, "_FMUSIC_PlaySong@4", kFModMissing);
    find.Need(FMUSIC_StopSong, "_FMUSIC_StopSong@4", kFModMissing);
    find.Need(FMUSIC_SetLooping, "_FMUSIC_SetLooping@8", kFModMissing);
    find.Need(FMUSIC_SetOrder, "_FMUSIC_SetOrder@8", kFModMissing);
    find.Need(FMUSIC_SetPaused, "_FMUSIC_SetPaused@8", kFModMissing);
    find.Need(FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8", kFModMissing);
    find.Need(FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4", kFModMissing);
}

FMOD_INSTANCE::~FMOD_INSTANCE()
{
    if (mModule != nullptr)
        GetPlatform().GetLibraries().Free(mModule);
}

BASS_INSTANCE* AcquireBassInstance(const SoundExitFunction& exitProcess)
{
    return Acquire(gBassInstance, gBassInstanceRefs, "bass.dll", "Can't find bass.dll.", exitProcess);
}

FMOD_INSTANCE* AcquireFModInstance(const SoundExitFunction& exitProcess)
{
    return Acquire(gFModInstance, gFModInstanceRefs, "fmod.dll", "Can't find fmod.dll.", exitProcess);
}

void ReleaseBassInstance()
{
    Release(gBassInstance, gBassInstanceRefs);
}

void ReleaseFModInstance()
{
    Release(gFModInstance, gFModInstanceRefs);
}

} // namespace Kolvi
