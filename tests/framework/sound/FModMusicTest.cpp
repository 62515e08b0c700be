/*
 * Checks the FMOD music interface, which plays two kinds of songs: modules through the FMUSIC
 * calls and decoded samples through the FSOUND calls. A module is addressed by the handle FMOD
 * gave it, a sample by a channel whose number is the song's id. Most tests run on a fake that
 * records its calls in Log() and finds its samples in mFiles, which must be filled before the
 * load. The test of the cached copy uses the program's own library and real files instead. Volumes
 * sent are the global volume times the song's own, in percent.
 */
#include "MusicTestSupport.h"

using namespace Kolvi;
using namespace KolviTest;
using MusicFakes::Calls;
using MusicFakes::Log;

namespace {

using Calls_ = std::vector<std::string>;

struct FModRig {
    FModRig()
    {
        // Comes before the interface, which acquires the library as it is built. The log is not
        // cleared here, so tests that compare all of it clear it themselves.
        rig.UseFakeFMod();
        music = std::make_unique<FModMusicInterface>(nullptr, ThrowingExit());
    }
    // Declared first and so destroyed last, after the interface has let go of the library.
    MusicRig rig;
    std::unique_ptr<FModMusicInterface> music;
};

MusicFakes::FakeSample FileSample(uint32_t mode, int frequency, uint32_t frames, uint8_t fill)
{
    MusicFakes::FakeSample sample;
    sample.mMode = mode;
    sample.mFrequency = frequency;
    sample.mFrames = frames;
    // Bit 0x20 means one channel instead of two and 0x08 one byte per value instead of two. 100
    // frames with 0x10 | 0x40 therefore take 100 x 2 x 2 = 400 bytes.
    sample.mBytes.assign(static_cast<size_t>(frames) * ((mode & 0x20) ? 1 : 2) * ((mode & 0x08) ? 1 : 2), fill);
    return sample;
}

// Song 0 a module (FMOD's module 1) and song 2 a sample, both playing, the
// log emptied.
void PlayModuleAndSample(FModRig& fmod)
{
    // A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(fmod.music->LoadMusic(0, "song.xm")); // module 1
    MusicFakes::FMod().mFiles["tune.ogg"] = FileSample(0x10 | 0x40, 44100, 100, 0);
    // Samples are named without their extension; the file found is tune.ogg.
    ASSERT_TRUE(fmod.music->LoadSample(2, "tune", false));
    fmod.music->PlayMusic(0, 0, false);
    fmod.music->PlayMusic(2, 0, false);
    Log().clear();
}

} // namespace

TEST(FModMusic, TheGlobalVolumeIsSentToEverySong)
{
    FModRig fmod;
    ASSERT_NO_FATAL_FAILURE(PlayModuleAndSample(fmod));
    fmod.music->SetVolume(0.5);
    // The 1 is the module's handle, the 2 the sample's channel.
    EXPECT_EQ(Log(), (Calls_ { "FMUSIC_SetMasterVolume(1,50)", "FSOUND_SetVolume(2,50)" }));
}

TEST(FModMusic, ASampleLoopsAsLoadedWhateverNoLoopSays)
{
    FModRig fmod;
    MusicFakes::FMod().mFiles["tune.ogg"] = FileSample(0x10 | 0x40, 44100, 100, 0);
    ASSERT_TRUE(fmod.music->LoadSample(5, "tune", true));
    Log().clear();
    fmod.music->PlayMusic(5, 0, true);
    // The fake writes a sample as its frame count, so the 100 in PlaySound is the sample and the
    // 100 in SetVolume is percent. Loop mode 2 comes from the load and stays, although PlayMusic
    // was asked not to loop.
    EXPECT_EQ(Log(), (Calls_ { "FSOUND_PlaySound(5,100)", "FSOUND_SetLoopMode(5,2)", "FSOUND_SetVolume(5,100)" }));
}

TEST(FModMusic, ModulesPlayOnceAndSeekUnlessTheOffsetIsNone)
{
    FModRig fmod;
    ASSERT_TRUE(fmod.music->LoadMusic(0, "song.xm"));
    Log().clear();
    fmod.music->PlayMusic(0, 2, true);
    // Refusing the loop switches looping off, and the offset is applied as an order after the song
    // has started. An offset of -1 would send no SetOrder.
    EXPECT_EQ(Log(), (Calls_ { "FMUSIC_SetMasterVolume(1,100)", "FMUSIC_SetLooping(1,0)", "FMUSIC_PlaySong(1)",
                         "FMUSIC_SetOrder(1,2)" }));
    // Playing: FadeIn goes on without starting it again.
    Log().clear();
    fmod.music->FadeIn(0, -1, 0.01, false);
    // The volume stays at 100, since FadeIn goes on from the volume the song has. Looping is set
    // again from its own argument.
    EXPECT_EQ(Log(), (Calls_ { "FMUSIC_SetMasterVolume(1,100)", "FMUSIC_SetLooping(1,1)" }));
    Log().clear();
    fmod.music->FadeIn(0, 4, 0.01, false);
    EXPECT_EQ(Calls("FMUSIC_SetOrder"), Calls_ { "FMUSIC_SetOrder(1,4)" });
    EXPECT_TRUE(Calls("FMUSIC_PlaySong").empty());
    // Stopped: FadeIn starts it.
    fmod.music->StopMusic(0);
    Log().clear();
    fmod.music->FadeIn(0, -1, 0.01, false);
    EXPECT_EQ(Log(),
        (Calls_ { "FMUSIC_SetMasterVolume(1,0)", "FMUSIC_SetLooping(1,1)", "FMUSIC_PlaySong(1)" }));
    FModSongRecord song;
    ASSERT_TRUE(fmod.music->GetSong(0, &song));
    EXPECT_FALSE(song.mStopWhenFaded) << "PlayMusic and FadeIn leave the flag alone";
}

TEST(FModMusic, FadeOutAllStopsEverySongBelowZero)
{
    FModRig fmod;
    ASSERT_TRUE(fmod.music->LoadMusic(0, "a.xm"));
    MusicFakes::FMod().mFiles["b.ogg"] = FileSample(0x10 | 0x40, 44100, 100, 0);
    ASSERT_TRUE(fmod.music->LoadSample(2, "b", true));
    fmod.music->PlayMusic(0, 0, false);
    fmod.music->PlayMusic(2, 0, false);
    fmod.music->FadeOutAll(true, 0.01);
    EXPECT_TRUE(fmod.music->IsPlaying(0));
    EXPECT_TRUE(fmod.music->IsPlaying(2));
    // Repeats the subtraction of the fade to find the update that first goes below 0, because
    // rounding makes it unsure whether that is the one after 100 steps or the 100th itself.
    double volume = 1.0;
    int updates = 0;
    while (volume >= 0) {
        volume -= 0.01;
        ++updates;
    }
    for (int i = 0; i < updates - 1; ++i)
        fmod.music->Update();
    EXPECT_TRUE(Calls("FMUSIC_StopSong").empty());
    Log().clear();
    fmod.music->Update();
    // Both songs end in the same Update, in the order of their ids, and each is stopped before its
    // volume goes to 0.
    EXPECT_EQ(Log(), (Calls_ { "FMUSIC_StopSong(1)", "FMUSIC_SetMasterVolume(1,0)", "FSOUND_StopSound(2)",
                         "FSOUND_SetVolume(2,0)" }));
    EXPECT_FALSE(fmod.music->IsPlaying(0));
    EXPECT_FALSE(fmod.music->IsPlaying(2));
}

TEST(FModMusic, IsPlayingOfASampleFollowsItsChannel)
{
    FModRig fmod;
    MusicFakes::FMod().mFiles["c.ogg"] = FileSample(0x10 | 0x40, 44100, 100, 0);
    ASSERT_TRUE(fmod.music->LoadSample(3, "c", false));
    EXPECT_FALSE(fmod.music->IsPlaying(3));
    // Playing is read from the channel and not remembered by the interface: setting the fake's
    // channel 3 is enough, without any PlayMusic.
    MusicFakes::FMod().mChannelPlaying[3] = true;
    EXPECT_TRUE(fmod.music->IsPlaying(3));
    EXPECT_FALSE(fmod.music->IsPlaying(4)) << "never loaded";
    // Only modules load through LoadMusic.
    Log().clear();
    fmod.music->LoadMusic(6, "c.ogg");
    // The extension is not looked at here, unlike in the BASS interface: even an Ogg name goes to
    // the module loader.
    EXPECT_EQ(Log(), Calls_ { "FMUSIC_LoadSong(c.ogg)" });
}

TEST(FModMusic, IntroAndLoopJoinsTwoSamplesOfOneFormat)
{
    FModRig fmod;
    MusicFakes::FMod().mFiles["m/intro.ogg"] = FileSample(0x10 | 0x40, 44100, 100, 0x11);
    MusicFakes::FMod().mFiles["m/loop.ogg"] = FileSample(0x10 | 0x40, 44100, 300, 0x22);
    Log().clear();
    ASSERT_TRUE(fmod.music->LoadIntroAndLoopSample(1, "m/intro", "m/loop", true));
    // The joined sample has room for 100 + 300 = 400 frames. Its mode 0x52 is the 0x50 of both
    // files with 0x02 added.
    EXPECT_EQ(Calls("FSOUND_Sample_Alloc"), Calls_ { "FSOUND_Sample_Alloc(-1,400,0x52,44100,255,128,0)" });
    // Both source samples are freed once their data has been copied, so only the joined one
    // remains.
    EXPECT_EQ(Calls("FSOUND_Sample_Free"), (Calls_ { "FSOUND_Sample_Free(100)", "FSOUND_Sample_Free(300)" }));
    EXPECT_EQ(Calls("FSOUND_Sample_SetLoopPoints"), Calls_ { "FSOUND_Sample_SetLoopPoints(400,100,300)" });
    FModSongRecord song;
    ASSERT_TRUE(fmod.music->GetSong(1, &song));
    const MusicFakes::FakeSample& joined = *MusicFakes::FromSample(song.mSample);
    // 400 frames of 4 bytes make 1600. The intro fills bytes 0 to 399 and the loop the rest, so
    // the checks on both sides of 400 catch a gap or an overlap.
    ASSERT_EQ(joined.mBytes.size(), 1600u);
    EXPECT_EQ(joined.mBytes[0], 0x11);
    EXPECT_EQ(joined.mBytes[399], 0x11);
    EXPECT_EQ(joined.mBytes[400], 0x22);
    EXPECT_EQ(joined.mBytes[1599], 0x22);
    EXPECT_TRUE(song.mLoop);

    // Different rates or channel counts do not join.
    MusicFakes::FMod().mFiles["m/slow.ogg"] = FileSample(0x10 | 0x40, 22050, 100, 0);
    MusicFakes::FMod().mFiles["m/mono.ogg"] = FileSample(0x10 | 0x20, 44100, 100, 0);
    EXPECT_FALSE(fmod.music->LoadIntroAndLoopSample(2, "m/slow", "m/loop", true));
    EXPECT_FALSE(fmod.music->LoadIntroAndLoopSample(2, "m/mono", "m/loop", true));
    EXPECT_FALSE(fmod.music->LoadIntroAndLoopSample(2, "m/none", "m/loop", true));
    // A refused join, or a file that is not there, leaves no record under the id.
    EXPECT_FALSE(fmod.music->GetSong(2, &song));
}

TEST(FModMusic, ASampleIsDecodedOnceAndKeptAsAPlainWavBesideIt)
{
    MusicRig rig; // the program's own library
    std::filesystem::create_directories("music");
    ASSERT_TRUE(TestAudio::WriteOggTone("music/intro.ogg", 440, 22050, 4000, 2));
    DecodedSound decoded;
    ASSERT_TRUE(ReadOggSound("music/intro.ogg", decoded));
    {
        // The interface lives in a block of its own, so that the second load below cannot find the
        // song in memory and has to go to the disk.
        FModMusicInterface music(nullptr, ThrowingExit());
        ASSERT_TRUE(music.LoadSample(0, "music/intro", true));
    }
    const std::vector<uint8_t> cache = FileBytes("music/cached_intro.wav");
    // 44 bytes of WAV header come before the samples.
    ASSERT_EQ(cache.size(), 44 + decoded.mPcm.size());
    EXPECT_EQ(std::string(cache.begin(), cache.begin() + 4), "RIFF");
    // The RIFF size is stored low byte first and leaves out the 8 bytes of the tag and the size
    // itself.
    EXPECT_EQ(cache[4] | cache[5] << 8 | cache[6] << 16 | cache[7] << 24, static_cast<int>(cache.size() - 8));
    EXPECT_EQ(std::string(cache.begin() + 36, cache.begin() + 40), "data");
    EXPECT_EQ(std::vector<uint8_t>(cache.begin() + 44, cache.end()), decoded.mPcm);

    // The next load reads the copy, even when the Ogg file is now damaged.
    rig.Libraries().ClearLookups();
    { std::ofstream("music/intro.ogg", std::ios::binary | std::ios::trunc) << "damaged"; }
    {
        FModMusicInterface music(nullptr, ThrowingExit());
        ASSERT_TRUE(music.LoadSample(0, "music/intro", true));
    }
    // Without a folder the copy lies in the working folder.
    ASSERT_TRUE(TestAudio::WriteOggTone("bare.ogg", 440, 22050, 1000, 1));
    {
        FModMusicInterface music(nullptr, ThrowingExit());
        ASSERT_TRUE(music.LoadSample(0, "bare", false));
        EXPECT_FALSE(music.LoadSample(1, "absent", false));
    }
    EXPECT_TRUE(std::filesystem::exists("cached_bare.wav"));
}

TEST(FModMusic, AVolumeOutsideZeroToOneIsHeldToIt)
{
    for (const WildVolume& c : kWildVolumes) {
        SCOPED_TRACE(c.mName);
        const std::string percent = std::to_string(c.mPercent);
        FModRig fmod;
        ASSERT_NO_FATAL_FAILURE(PlayModuleAndSample(fmod));
        fmod.music->SetVolume(c.mVolume);
        fmod.music->SetSongVolume(0, 0.5); // the global volume held first, then multiplied
        fmod.music->SetVolume(1);
        fmod.music->SetSongVolume(2, c.mVolume);
        // With a percent of 100 the calls carry 100, 100, 50, 50, 100, 100; with 0 they carry 0,
        // 0, 0, 50, 100, 0. The fourth shows that song 0 kept its own 0.5 while the global volume
        // changed.
        EXPECT_EQ(Log(),
            (Calls_ { "FMUSIC_SetMasterVolume(1," + percent + ")", "FSOUND_SetVolume(2," + percent + ")",
                "FMUSIC_SetMasterVolume(1," + std::to_string(c.mPercent / 2) + ")", "FMUSIC_SetMasterVolume(1,50)",
                "FSOUND_SetVolume(2,100)", "FSOUND_SetVolume(2," + percent + ")" }));
    }
}
