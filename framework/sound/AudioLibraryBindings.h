#pragma once

#include "framework/sound/SoundManager.h"
#include "platform/Libraries.h"
#include "platform/audio/MusicLibraryApi.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Kolvi {

// The run-time binding of "bass.dll": the library and one pointer per
// function, looked up by export name. Of the older generation (no
// "BASS_SetConfig") BASS_Init and BASS_MusicLoad are filled, of the newer
// BASS_Init2 and BASS_MusicLoad2.
class BASS_INSTANCE {
public:
    explicit BASS_INSTANCE(const std::string& fileName);
    virtual ~BASS_INSTANCE();
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    LoadedLibrary* mModule = nullptr; // null when the library did not load
    bool mIsVersion2 = false;
    BassInitFn BASS_Init = nullptr;
    BassInit2Fn BASS_Init2 = nullptr;
    BassVoidFn BASS_Free = nullptr;
    BassVoidFn BASS_Stop = nullptr;
    BassVoidFn BASS_Start = nullptr;
    BassSetGlobalVolumesFn BASS_SetGlobalVolumes = nullptr;
    BassSetVolumeFn BASS_SetVolume = nullptr; // looked up, never called
    BassMusicSetAmplifyFn BASS_MusicSetAmplify = nullptr;
    BassSetConfigFn BASS_SetConfig = nullptr;
    BassChannelFn BASS_ChannelStop = nullptr;
    BassChannelFn BASS_ChannelPause = nullptr;
    BassChannelFn BASS_ChannelResume = nullptr;
    BassChannelSetAttributesFn BASS_ChannelSetAttributes = nullptr;
    BassChannelSetPositionFn BASS_ChannelSetPosition = nullptr;
    BassChannelIsActiveFn BASS_ChannelIsActive = nullptr;
    BassMusicLoadFn BASS_MusicLoad = nullptr;
    BassMusicLoad2Fn BASS_MusicLoad2 = nullptr;
    BassChannelFn BASS_MusicPlay = nullptr;
    BassMusicPlayExFn BASS_MusicPlayEx = nullptr;
    BassChannelFn BASS_MusicFree = nullptr;
    BassStreamCreateFileFn BASS_StreamCreateFile = nullptr;
    BassChannelFn BASS_StreamFree = nullptr;
    BassStreamPlayFn BASS_StreamPlay = nullptr;

    // Why the binding cannot be used (the box's text); empty when the
    // library loaded with every export it needs.
    std::string mFailure;
};

// The run-time binding of "fmod.dll", looked up under the decorated export
// names ("_FSOUND_Init@12"); every one is required.
class FMOD_INSTANCE {
public:
    explicit FMOD_INSTANCE(const std::string& fileName);
    virtual ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

    LoadedLibrary* mModule = nullptr;
    FModSetBufferSizeFn FSOUND_SetBufferSize = nullptr;
    FModSetHWNDFn FSOUND_SetHWND = nullptr;
    FModInitFn FSOUND_Init = nullptr;
    FModCloseFn FSOUND_Close = nullptr;
    FModSampleLoadFn FSOUND_Sample_Load = nullptr;
    FModSampleAllocFn FSOUND_Sample_Alloc = nullptr;
    FModSampleFreeFn FSOUND_Sample_Free = nullptr;
    FModSampleLockFn FSOUND_Sample_Lock = nullptr;
    FModSampleUnlockFn FSOUND_Sample_Unlock = nullptr;
    FModSampleSetLoopPointsFn FSOUND_Sample_SetLoopPoints = nullptr;
    FModSampleGetLengthFn FSOUND_Sample_GetLength = nullptr;
    FModSampleGetDefaultsFn FSOUND_Sample_GetDefaults = nullptr;
    FModSampleGetModeFn FSOUND_Sample_GetMode = nullptr;
    FModPlaySoundFn FSOUND_PlaySound = nullptr;
    FModChannelFn FSOUND_StopSound = nullptr;
    FModSetVolumeFn FSOUND_SetVolume = nullptr;
    FModSetPausedFn FSOUND_SetPaused = nullptr;
    FModSetLoopModeFn FSOUND_SetLoopMode = nullptr;
    FModChannelFn FSOUND_IsPlaying = nullptr;
    FModStreamOpenFileFn FSOUND_Stream_OpenFile = nullptr;
    FModStreamCloseFn FSOUND_Stream_Close = nullptr;
    FModStreamPlayFn FSOUND_Stream_Play = nullptr;
    FModMusicLoadSongFn FMUSIC_LoadSong = nullptr;
    FModMusicFn FMUSIC_PlaySong = nullptr;
    FModMusicFn FMUSIC_StopSong = nullptr;
    FModMusicSetFlagFn FMUSIC_SetLooping = nullptr;
    FModMusicSetIntFn FMUSIC_SetOrder = nullptr;
    FModMusicSetFlagFn FMUSIC_SetPaused = nullptr;
    FModMusicSetIntFn FMUSIC_SetMasterVolume = nullptr;
    FModMusicFn FMUSIC_IsPlaying = nullptr;

    std::string mFailure;
};

// The shared records (null when none) and their user counts.
extern BASS_INSTANCE* gBassInstance;
extern FMOD_INSTANCE* gFModInstance;
extern std::atomic<int32_t> gBassInstanceRefs;
extern std::atomic<int32_t> gFModInstanceRefs;

// One more user of the shared record, made on first use. A missing library
// or export shows the "Error" box and ends the process with code 1 through
// exitProcess (null: the platform's fatal exit); should exitProcess return,
// the fatal exit follows. Before the library is loaded the sound codecs are
// put on the sound system.
BASS_INSTANCE* AcquireBassInstance(const SoundExitFunction& exitProcess = nullptr);
FMOD_INSTANCE* AcquireFModInstance(const SoundExitFunction& exitProcess = nullptr);
// One user less; the last one deletes the record, which frees the library.
void ReleaseBassInstance();
void ReleaseFModInstance();

} // namespace Kolvi
