/*
 * Drives a fake FMOD library through its exports: sample memory, channels and modules. Samples and
 * modules can be made before Init, but nothing sounds until Init has set up the channels, and
 * Close frees what was loaded. Sound is checked by content: a sample that counts up from 100, or a
 * module with the known ramp, tells from one rendered value which source frame was reached. The
 * place moves with the renders, so the expected values depend on those made earlier in the test.
 */
#include "MusicTestSupport.h"

#include <cstring>

using namespace Kolvi;
using namespace KolviTest;

namespace {

struct FMod {
    // The number after @ is part of the export's name: in the 32-bit Windows stdcall form it
    // counts the bytes of arguments. Init takes three of 4 bytes, hence @12, so a changed
    // signature needs a changed name here too.
    explicit FMod(MusicLibraryRig& rig)
        : Init(rig.FMod<FModInitFn>("_FSOUND_Init@12"))
        , Close(rig.FMod<FModCloseFn>("_FSOUND_Close@0"))
        , SampleLoad(rig.FMod<FModSampleLoadFn>("_FSOUND_Sample_Load@16"))
        , SampleAlloc(rig.FMod<FModSampleAllocFn>("_FSOUND_Sample_Alloc@28"))
        , SampleFree(rig.FMod<FModSampleFreeFn>("_FSOUND_Sample_Free@4"))
        , SampleLock(rig.FMod<FModSampleLockFn>("_FSOUND_Sample_Lock@28"))
        , SampleUnlock(rig.FMod<FModSampleUnlockFn>("_FSOUND_Sample_Unlock@20"))
        , SetLoopPoints(rig.FMod<FModSampleSetLoopPointsFn>("_FSOUND_Sample_SetLoopPoints@12"))
        , GetLength(rig.FMod<FModSampleGetLengthFn>("_FSOUND_Sample_GetLength@4"))
        , GetDefaults(rig.FMod<FModSampleGetDefaultsFn>("_FSOUND_Sample_GetDefaults@20"))
        , GetMode(rig.FMod<FModSampleGetModeFn>("_FSOUND_Sample_GetMode@4"))
        , PlaySound(rig.FMod<FModPlaySoundFn>("_FSOUND_PlaySound@8"))
        , StopSound(rig.FMod<FModChannelFn>("_FSOUND_StopSound@4"))
        , SetVolume(rig.FMod<FModSetVolumeFn>("_FSOUND_SetVolume@8"))
        , SetPaused(rig.FMod<FModSetPausedFn>("_FSOUND_SetPaused@8"))
        , SetLoopMode(rig.FMod<FModSetLoopModeFn>("_FSOUND_SetLoopMode@8"))
        , IsPlaying(rig.FMod<FModChannelFn>("_FSOUND_IsPlaying@4"))
        , LoadSong(rig.FMod<FModMusicLoadSongFn>("_FMUSIC_LoadSong@4"))
        , PlaySong(rig.FMod<FModMusicFn>("_FMUSIC_PlaySong@4"))
        , SetLooping(rig.FMod<FModMusicSetFlagFn>("_FMUSIC_SetLooping@8"))
        , SetOrder(rig.FMod<FModMusicSetIntFn>("_FMUSIC_SetOrder@8"))
        , SongPaused(rig.FMod<FModMusicSetFlagFn>("_FMUSIC_SetPaused@8"))
        , SongVolume(rig.FMod<FModMusicSetIntFn>("_FMUSIC_SetMasterVolume@8"))
        , SongPlaying(rig.FMod<FModMusicFn>("_FMUSIC_IsPlaying@4"))
    {
    }
    FModInitFn Init;
    FModCloseFn Close;
    FModSampleLoadFn SampleLoad;
    FModSampleAllocFn SampleAlloc;
    FModSampleFreeFn SampleFree;
    FModSampleLockFn SampleLock;
    FModSampleUnlockFn SampleUnlock;
    FModSampleSetLoopPointsFn SetLoopPoints;
    FModSampleGetLengthFn GetLength;
    FModSampleGetDefaultsFn GetDefaults;
    FModSampleGetModeFn GetMode;
    FModPlaySoundFn PlaySound;
    FModChannelFn StopSound;
    FModSetVolumeFn SetVolume;
    FModSetPausedFn SetPaused;
    FModSetLoopModeFn SetLoopMode;
    FModChannelFn IsPlaying;
    FModMusicLoadSongFn LoadSong;
    FModMusicFn PlaySong;
    FModMusicSetFlagFn SetLooping;
    FModMusicSetIntFn SetOrder;
    FModMusicSetFlagFn SongPaused;
    FModMusicSetIntFn SongVolume;
    FModMusicFn SongPlaying;

    // A 16-bit mono sample at 44,100 Hz whose frame n holds 100 + n.
    FModSample* Counting(int frames, uint32_t mode)
    {
        // The caller adds only loop bits through mode. A sample it does not free lives until Close
        // or until the library goes.
        FModSample* sample = SampleAlloc(FMOD_FREE, frames, mode | FMOD_MODE_16BITS | FMOD_MODE_MONO, 44100, 255, 128, 0);
        void* first = nullptr;
        void* second = nullptr;
        uint32_t length = 0;
        uint32_t secondLength = 0;
        // Offset and length are bytes: 10 frames of 16 bits ask for 20. The part asked for does
        // not wrap, so it comes back in one piece and second stays null.
        EXPECT_EQ(SampleLock(sample, 0, 2 * frames, &first, &second, &length, &secondLength), 1);
        EXPECT_EQ(length, static_cast<uint32_t>(2 * frames));
        EXPECT_EQ(second, nullptr);
        for (int i = 0; i < frames; ++i) {
            // The longest sample made here has 1,000 frames and ends at 1,099. Past frame 32,667
            // the value would no longer fit 16 bits.
            const int16_t value = static_cast<int16_t>(100 + i);
            std::memcpy(static_cast<uint8_t*>(first) + 2 * i, &value, 2);
        }
        EXPECT_EQ(SampleUnlock(sample, first, second, length, secondLength), 1);
        return sample;
    }
};

std::vector<int> LeftSide(const std::vector<int16_t>& out)
{
    // Rendered samples alternate between left and right, so the even indices are the left side.
    std::vector<int> left;
    for (size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    return left;
}

} // namespace

TEST(FModStandIn, SamplesAreMemoryWithTheModeTheyWereMadeWith)
{
    MusicLibraryRig rig;
    FMod fmod(rig);
    FModSample* sample = fmod.SampleAlloc(FMOD_FREE, 1000, FMOD_MODE_8BITS | FMOD_MODE_MONO, 22050, 255, 128, 0);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(fmod.GetLength(sample), 1000u);
    // No loop mode was given to SampleAlloc, and the sample then reports FMOD_MODE_LOOP_OFF.
    EXPECT_EQ(fmod.GetMode(sample), FMOD_MODE_8BITS | FMOD_MODE_MONO | FMOD_MODE_LOOP_OFF);
    int frequency = 0;
    int volume = 0;
    ASSERT_EQ(fmod.GetDefaults(sample, &frequency, &volume, nullptr, nullptr), 1);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(volume, 100) << "255 is more than full";
    void* first = nullptr;
    void* second = nullptr;
    uint32_t length = 0;
    uint32_t secondLength = 0;
    // With 8-bit mono a byte is a frame: 10 + 990 ends exactly at 1,000 and is allowed, while 10 +
    // 991 is one too far.
    ASSERT_EQ(fmod.SampleLock(sample, 10, 990, &first, &second, &length, &secondLength), 1);
    EXPECT_EQ(static_cast<uint8_t*>(first)[0], 0x80) << "8-bit silence";
    EXPECT_EQ(fmod.SampleLock(sample, 10, 991, &first, &second, &length, &secondLength), 0) << "past the end";
    // The last argument is a length and not an end: 900 + 101 passes the 1,000 frames by one.
    EXPECT_EQ(fmod.SetLoopPoints(sample, 900, 101), 0) << "past the end";
    fmod.SampleFree(sample);
    // A freed or made-up sample is refused, never followed.
    EXPECT_EQ(fmod.GetLength(sample), 0u);
    fmod.SampleFree(sample);
    EXPECT_EQ(fmod.GetMode(reinterpret_cast<FModSample*>(0x1234)), 0u);

    FModSample* loaded = fmod.SampleLoad(FMOD_FREE, "ramp:300:2:32000", 0, 0);
    ASSERT_NE(loaded, nullptr);
    // The length counts frames, so two channels do not make it 600.
    EXPECT_EQ(fmod.GetLength(loaded), 300u);
    EXPECT_EQ(fmod.GetMode(loaded), FMOD_MODE_16BITS | FMOD_MODE_STEREO | FMOD_MODE_LOOP_OFF);
    EXPECT_EQ(fmod.SampleLoad(FMOD_FREE, "missing.ogg", 0, 0), nullptr);
}

TEST(FModStandIn, BeforeInitNothingSoundsAndNothingBreaks)
{
    MusicLibraryRig rig;
    FMod fmod(rig);
    // Making a sample, locking it and loading a song work without Init. Only starting them is
    // refused, with -1 for a sample and 0 for a song.
    FModSample* sample = fmod.Counting(100, 0);
    EXPECT_EQ(fmod.PlaySound(0, sample), -1);
    EXPECT_EQ(fmod.IsPlaying(0), 0);
    EXPECT_EQ(fmod.StopSound(0), 0);
    EXPECT_EQ(fmod.SetVolume(0, 50), 0);
    FModModule* song = fmod.LoadSong("module:1000");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(fmod.PlaySong(song), 0);
    EXPECT_EQ(fmod.SongPlaying(song), 0);
    EXPECT_EQ(rig.Audio().GetDevice(), nullptr);
}

TEST(FModStandIn, ASampleRepeatsItsLoopPartOnItsChannel)
{
    MusicLibraryRig rig;
    FMod fmod(rig);
    ASSERT_EQ(fmod.Init(44100, 64, 0), 1);
    FModSample* sample = fmod.Counting(10, FMOD_MODE_LOOP_NORMAL);
    // Loops 4 frames from frame 4: 0..7, then 4..7 again and again.
    ASSERT_EQ(fmod.SetLoopPoints(sample, 4, 4), 1);
    ASSERT_EQ(fmod.PlaySound(5, sample), 5);
    EXPECT_EQ(fmod.IsPlaying(5), 1);
    EXPECT_EQ(fmod.IsPlaying(4), 0);
    const std::vector<int> want { 100, 101, 102, 103, 104, 105, 106, 107, 104, 105, 106, 107, 104, 105 };
    // 14 frames are 8 up to the end of the loop part, one repeat of 4 and 2 more, so the next
    // frame due is 106.
    EXPECT_EQ(LeftSide(rig.Render(14)), want);
    // Loop mode off: the rest plays once, then the channel is free.
    ASSERT_EQ(fmod.SetLoopMode(5, FMOD_LOOP_OFF), 1);
    // With the loop off, the sample runs on past the old loop end to its own last frame, 109, and
    // then falls silent.
    const std::vector<int> rest { 106, 107, 108, 109, 0, 0 };
    EXPECT_EQ(LeftSide(rig.Render(6)), rest);
    EXPECT_EQ(fmod.IsPlaying(5), 0);
    // Channel 5 is free again too, but the lowest free number is taken.
    EXPECT_EQ(fmod.PlaySound(FMOD_FREE, sample), 0) << "the first free channel";
}

TEST(FModStandIn, VolumePauseAndStopOfAChannel)
{
    MusicLibraryRig rig;
    FMod fmod(rig);
    ASSERT_EQ(fmod.Init(44100, 8, 0), 1);
    EXPECT_EQ(fmod.PlaySound(8, fmod.Counting(10, 0)), -1) << "8 channels: 0 to 7";
    ASSERT_EQ(fmod.PlaySound(3, fmod.Counting(1000, FMOD_MODE_LOOP_NORMAL)), 3);
    ASSERT_EQ(fmod.SetVolume(3, 50), 1);
    // 100 and 101 both become 50 at half volume, as 50.5 is rounded down.
    EXPECT_EQ(LeftSide(rig.Render(2)), (std::vector<int> { 50, 50 }));
    ASSERT_EQ(fmod.SetPaused(3, 1), 1);
    EXPECT_EQ(fmod.IsPlaying(3), 1) << "paused still counts as playing";
    EXPECT_EQ(LeftSide(rig.Render(2)), (std::vector<int> { 0, 0 }));
    ASSERT_EQ(fmod.SetPaused(3, 0), 1);
    // Frame 2 holds 102 and comes out as 51, so the paused render moved nothing.
    EXPECT_EQ(LeftSide(rig.Render(1)), (std::vector<int> { 51 }));
    ASSERT_EQ(fmod.StopSound(3), 1);
    EXPECT_EQ(fmod.IsPlaying(3), 0);
}

TEST(FModStandIn, ModulesPlayPauseLoopAndSeekByOrder)
{
    MusicLibraryRig rig;
    FMod fmod(rig);
    ASSERT_EQ(fmod.Init(44100, 64, 0), 1);
    FModModule* song = fmod.LoadSong("module:3000");
    // The check at the end needs this: a looping song would still be playing there.
    ASSERT_EQ(fmod.SetLooping(song, 0), 1);
    ASSERT_EQ(fmod.PlaySong(song), 1);
    ASSERT_EQ(fmod.SetOrder(song, 2), 1);
    // Order 2 starts at frame 2,000, and setting it moves a song that is already playing.
    EXPECT_EQ(LeftSide(rig.Render(1))[0], RampSample(2000, 0));
    ASSERT_EQ(fmod.SongVolume(song, 50), 1);
    EXPECT_EQ(LeftSide(rig.Render(1))[0], (RampSample(2001, 0) * 32768) >> 16);
    ASSERT_EQ(fmod.SongPaused(song, 1), 1);
    EXPECT_EQ(fmod.SongPlaying(song), 1);
    rig.Render(100);
    ASSERT_EQ(fmod.SongPaused(song, 0), 1);
    EXPECT_EQ(LeftSide(rig.Render(1))[0], (RampSample(2002, 0) * 32768) >> 16);
    // Without looping it ends.
    rig.Render(2000);
    // After frame 2,002 only 997 of the 3,000 frames were left, so a render of 2,000 runs past the
    // end.
    EXPECT_EQ(fmod.SongPlaying(song), 0);
}

TEST(FModStandIn, CloseFreesEverythingAndTheDeviceGoes)
{
    MusicLibraryRig rig;
    FMod fmod(rig);
    ASSERT_EQ(fmod.Init(44100, 64, 0), 1);
    FModSample* sample = fmod.Counting(100, FMOD_MODE_LOOP_NORMAL);
    ASSERT_EQ(fmod.PlaySound(0, sample), 0);
    ASSERT_NE(fmod.LoadSong("module:1000"), nullptr);
    fmod.Close();
    // A length of zero is the answer for a sample the library no longer knows, so Close freed it
    // although a channel was playing it.
    EXPECT_EQ(fmod.GetLength(sample), 0u);
    EXPECT_EQ(fmod.IsPlaying(0), 0);
    EXPECT_EQ(rig.Audio().GetDevice(), nullptr);
    // What stays loaded at the end goes with the library.
    ASSERT_EQ(fmod.Init(44100, 64, 0), 1);
    // Init works again after Close, and the rig now goes away with a sample loaded and its channel
    // looping.
    ASSERT_EQ(fmod.PlaySound(0, fmod.Counting(100, FMOD_MODE_LOOP_NORMAL)), 0);
}
