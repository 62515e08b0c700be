/*
 * Checks the BASS music interface by the exact calls it makes to a fake library, which records
 * them as text in Log(). Songs are loaded under the caller's ids, while the fake hands out handles
 * counted from 1 in load order, so id 0 usually shows up as handle 1. Volumes are doubles from 0
 * to 1 inside a song record and whole percents in the calls. Fades move one step per Update, so
 * the tests call Update by count and compare both the log and the record from GetSong. Tests clear
 * the log after their setup to see just the calls in question.
 */
#include "MusicTestSupport.h"

#include <cmath>

using namespace Kolvi;
using namespace KolviTest;
using MusicFakes::Calls;
using MusicFakes::Log;

namespace {

using Calls_ = std::vector<std::string>;

// A BASS music interface over the recording library; the log starts empty
// after construction.
struct BassRig {
    explicit BassRig(bool newer = true)
    {
        // The fake must be in place before the interface is built, because construction acquires
        // the library and initialises it.
        rig.UseFakeBass(newer);
        music = std::make_unique<BassMusicInterface>(nullptr, ThrowingExit());
        Log().clear();
    }
    // Declared before music, so it is destroyed after it: the interface still needs the library
    // while it shuts down.
    MusicRig rig;
    std::unique_ptr<BassMusicInterface> music;
};

// The volumes Update sends while a sum of steps rises from 0: trunc(v x 100)
// of the running sum, until an addition passes the maximum.
std::vector<int> RisingVolumes(double step, double maxVolume)
{
    std::vector<int> sent;
    double volume = 0;
    for (;;) {
        volume += step;
        if (volume > maxVolume) {
            // The addition that passes the maximum sends the maximum itself and ends the fade.
            sent.push_back(static_cast<int>(maxVolume * 100));
            return sent;
        }
        sent.push_back(static_cast<int>(volume * 100));
    }
}

std::vector<int> SentVolumes(uint32_t handle)
{
    std::vector<int> volumes;
    // The text after the prefix is "2,-101)" for a volume of 2; stoi stops at the comma, so the
    // rest does no harm.
    const std::string prefix = "ChannelSetAttributes(" + std::to_string(handle) + ",-1,";
    for (const std::string& call : Calls(prefix))
        volumes.push_back(std::stoi(call.substr(prefix.size())));
    return volumes;
}

} // namespace

TEST(BassMusic, TheExtensionInLowerCaseChoosesStreamOrModule)
{
    BassRig bass;
    const struct {
        const char* mName;
        bool mStream;
    } cases[] = {
        { "a.OGG", true }, { "a.wav", true }, { "a.mp3", true }, { "a.xm", false }, { "music", false },
        { "data.ogg/song", false },
    };
    // Each case needs its own id, since a second load under a used id would keep the first song.
    int id = 0;
    for (const auto& c : cases) {
        Log().clear();
        ASSERT_TRUE(bass.music->LoadMusic(id, c.mName)) << c.mName;
        BassSongRecord song;
        ASSERT_TRUE(bass.music->GetSong(id, &song));
        EXPECT_EQ(song.mStream != 0, c.mStream) << c.mName;
        EXPECT_EQ(song.mModule != 0, !c.mStream) << c.mName;
        const std::string want = c.mStream ? FormatString("StreamCreateFile(0,%s,0,0,0)", c.mName)
                                           : FormatString("MusicLoad2(0,%s,0,0,0x204,0)", c.mName);
        EXPECT_EQ(Log(), Calls_ { want });
        ++id;
    }
}

TEST(BassMusic, ASecondLoadUnderOneIdKeepsTheFirstSong)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "first.ogg"));
    ASSERT_TRUE(bass.music->LoadMusic(0, "second.ogg"));
    BassSongRecord song;
    ASSERT_TRUE(bass.music->GetSong(0, &song));
    // Handle 1 is still that of first.ogg, although the second load also returned true.
    EXPECT_EQ(song.mStream, 1u);
    EXPECT_TRUE(Calls("StreamFree").empty()) << "the second handle is neither kept nor freed";
    MusicFakes::Bass().mLoadFails = true;
    // A failed load returns false and leaves no record under its id.
    EXPECT_FALSE(bass.music->LoadMusic(1, "missing.ogg"));
    EXPECT_FALSE(bass.music->GetSong(1, &song));
}

TEST(BassMusic, PlayMusicStopsThenStartsAtFullVolume)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "song.xm")); // handle 1
    ASSERT_TRUE(bass.music->LoadMusic(1, "song.ogg")); // handle 2
    Log().clear();
    bass.music->PlayMusic(0, 3, false);
    // The volume is sent before the stop and the start. Offset 3 goes straight into the module's
    // play call, and the flags lose the bit 0x4 when looping is refused: 0x204 here, 0x200 below.
    EXPECT_EQ(Log(), (Calls_ { "ChannelSetAttributes(1,-1,100,-101)", "ChannelStop(1)", "MusicPlayEx(1,3,0x204,1)" }));
    Log().clear();
    bass.music->PlayMusic(0, 0, true);
    EXPECT_EQ(Calls("MusicPlayEx"), Calls_ { "MusicPlayEx(1,0,0x200,1)" });
    Log().clear();
    bass.music->PlayMusic(1, 5, false);
    // A stream's play call takes no offset, so the position is set by a call of its own after the
    // start. An offset of -1 sends no position.
    EXPECT_EQ(Log(), (Calls_ { "ChannelSetAttributes(2,-1,100,-101)", "ChannelStop(2)", "StreamPlay(2,1,4)",
                         "ChannelSetPosition(2,5)" }));
    Log().clear();
    bass.music->PlayMusic(1, -1, true);
    EXPECT_EQ(Calls("StreamPlay"), Calls_ { "StreamPlay(2,0,0)" });
    EXPECT_TRUE(Calls("ChannelSetPosition").empty());
    BassSongRecord song;
    ASSERT_TRUE(bass.music->GetSong(1, &song));
    EXPECT_EQ(song.mVolume, 1.0);
    EXPECT_TRUE(song.mStopWhenFaded) << "no-loop";
}

TEST(BassMusic, FadeInOfAModuleWithoutOffsetPlaysItOn)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "song.xm"));
    Log().clear();
    bass.music->FadeIn(0, -1, 0.02, false);
    // MusicPlay takes no position, unlike the MusicPlayEx that PlayMusic uses, so the module goes
    // on from where it was. The volume sent is 0 because the song has not played yet.
    EXPECT_EQ(Log(), (Calls_ { "ChannelStop(1)", "ChannelSetAttributes(1,-1,0,-101)", "MusicPlay(1)" }));
}

TEST(BassMusic, AFadeInRisesByItsStepUntilItPassesTheMaximum)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "song.ogg"));
    Log().clear();
    bass.music->FadeIn(0, 0, 0.02, false);
    EXPECT_EQ(Log(), (Calls_ { "ChannelStop(1)", "ChannelSetAttributes(1,-1,0,-101)", "StreamPlay(1,1,4)" }));
    Log().clear();
    // At 0.02 a step the maximum is passed after about 50 updates. The remaining ones must send
    // nothing, or the list would be longer than the expected one.
    for (int i = 0; i < 60; ++i)
        bass.music->Update();
    const std::vector<int> want = RisingVolumes(0.02, 1.0);
    EXPECT_EQ(SentVolumes(1), want);
    EXPECT_EQ(want.front(), 2);
    EXPECT_EQ(want.back(), 100);
    BassSongRecord song;
    ASSERT_TRUE(bass.music->GetSong(0, &song));
    EXPECT_EQ(song.mVolume, 1.0);
    // A step of 0 marks the fade as finished, so later updates pass the song over.
    EXPECT_EQ(song.mFadeStep, 0.0);
    // A playing song faded in starts again from its volume.
    Log().clear();
    bass.music->FadeIn(0, 0, 0.02, false);
    // The volume is 100 and not 0: FadeIn does not reset the volume the song already has.
    EXPECT_EQ(Log(), (Calls_ { "ChannelStop(1)", "ChannelSetAttributes(1,-1,100,-101)", "StreamPlay(1,1,4)" }));
}

TEST(BassMusic, AFadeOutStopsOnTheUpdateThatGoesBelowZero)
{
    for (const bool stop : { true, false }) {
        BassRig bass;
        ASSERT_TRUE(bass.music->LoadMusic(0, "song.ogg"));
        // The song must be audible first, because FadeOut leaves the step of a silent song alone.
        bass.music->PlayMusic(0, 0, false);
        bass.music->FadeOut(0, stop, 0.02);
        Log().clear();
        // Counts the updates by the same repeated subtraction. A volume of exactly 0 does not end
        // the fade, only one below it, so rounding decides whether it takes one update more.
        double volume = 1.0;
        int updates = 0;
        while (volume >= 0) {
            volume -= 0.02;
            ++updates;
        }
        for (int i = 0; i < updates - 1; ++i)
            bass.music->Update();
        EXPECT_TRUE(Calls("ChannelStop").empty());
        BassSongRecord song;
        ASSERT_TRUE(bass.music->GetSong(0, &song));
        // One update short of the end the step is still negative and the song has not been
        // stopped.
        EXPECT_LT(song.mFadeStep, 0.0);
        Log().clear();
        bass.music->Update();
        ASSERT_TRUE(bass.music->GetSong(0, &song));
        EXPECT_EQ(song.mVolume, 0.0);
        EXPECT_EQ(song.mFadeStep, 0.0);
        // The channel is stopped before its volume is set to 0. Without the stop flag it plays on,
        // silently.
        const Calls_ want = stop ? Calls_ { "ChannelStop(1)", "ChannelSetAttributes(1,-1,0,-101)" }
                                 : Calls_ { "ChannelSetAttributes(1,-1,0,-101)" };
        EXPECT_EQ(Log(), want);
        Log().clear();
        bass.music->Update();
        EXPECT_TRUE(Log().empty()) << "the fade is over";
    }
}

TEST(BassMusic, FadeOutOfASilentSongKeepsItsStepButFadeOutAllSetsIt)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "song.ogg"));
    bass.music->FadeIn(0, 0, 0.02, false);
    // No Update has run since FadeIn, so the volume is still 0. FadeOut then keeps the rising step
    // of 0.02 but does take over the stop flag; FadeOutAll replaces both.
    bass.music->FadeOut(0, true, 0.5);
    BassSongRecord song;
    ASSERT_TRUE(bass.music->GetSong(0, &song));
    EXPECT_EQ(song.mFadeStep, 0.02);
    EXPECT_TRUE(song.mStopWhenFaded);
    bass.music->FadeOutAll(false, 0.5);
    ASSERT_TRUE(bass.music->GetSong(0, &song));
    EXPECT_EQ(song.mFadeStep, -0.5);
    EXPECT_FALSE(song.mStopWhenFaded);
}

TEST(BassMusic, TheMaximumVolumeLowersAtOnceOrOnlyLimitsLaterFades)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "a.ogg"));
    ASSERT_TRUE(bass.music->LoadMusic(1, "b.ogg"));
    bass.music->SetSongVolume(0, 0.8);
    bass.music->SetSongVolume(1, 0.3);
    Log().clear();
    bass.music->SetSongMaxVolume(0, 0.5);
    bass.music->SetSongMaxVolume(1, 0.5);
    // Song 0 drops from 0.8 to the new maximum of 0.5. Song 1 lies below it at 0.3 and keeps its
    // volume, which is sent all the same.
    EXPECT_EQ(Log(), (Calls_ { "ChannelSetAttributes(1,-1,50,-101)", "ChannelSetAttributes(2,-1,30,-101)" }));
    bass.music->FadeIn(1, -1, 0.1, false);
    // From 0.3 the volume goes to 0.4 and 0.5, and the step to 0.6 is held at 0.5. Five updates
    // leave some to spare, so a fade that ignored the limit would end at 0.8.
    for (int i = 0; i < 5; ++i)
        bass.music->Update();
    BassSongRecord song;
    ASSERT_TRUE(bass.music->GetSong(1, &song));
    EXPECT_EQ(song.mVolume, 0.5);
}

TEST(BassMusic, StopDuringAFadeInKeepsTheStep)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "song.ogg"));
    bass.music->FadeIn(0, 0, 0.02, false);
    bass.music->Update();
    bass.music->Update();
    Log().clear();
    bass.music->StopMusic(0);
    EXPECT_EQ(Log(), Calls_ { "ChannelStop(1)" });
    BassSongRecord song;
    ASSERT_TRUE(bass.music->GetSong(0, &song));
    EXPECT_EQ(song.mVolume, 0.0);
    // Stopping sets the volume to 0 but does not cancel the fade, so the next Update rises from 0
    // by 0.02 and sends 2.
    EXPECT_EQ(song.mFadeStep, 0.02);
    Log().clear();
    bass.music->Update();
    EXPECT_EQ(Log(), Calls_ { "ChannelSetAttributes(1,-1,2,-101)" });
}

TEST(BassMusic, AnIdNeverLoadedDoesNothing)
{
    BassRig bass;
    // No call on an unknown id may reach the library or create a record that Update would then
    // work on.
    bass.music->PlayMusic(7, 0, false);
    bass.music->StopMusic(7);
    bass.music->PauseMusic(7);
    bass.music->ResumeMusic(7);
    bass.music->UnloadMusic(7);
    bass.music->FadeIn(7, 0, 0.1, false);
    bass.music->FadeOut(7, true, 0.1);
    bass.music->SetSongVolume(7, 1);
    bass.music->SetSongMaxVolume(7, 1);
    bass.music->SetMusicAmplify(7, 1);
    bass.music->Update();
    EXPECT_FALSE(bass.music->IsPlaying(7));
    EXPECT_TRUE(Log().empty());
}

TEST(BassMusic, IsPlayingMeansActiveAndPlaying)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "song.ogg"));
    for (const auto& [answer, playing] : { std::pair(0u, false), std::pair(1u, true), std::pair(3u, false) }) {
        // Keyed by handle 1, the one of song 0. Of the three answers only 1 counts as playing: 3
        // is not zero, yet it must give false.
        MusicFakes::Bass().mActive[1] = answer;
        EXPECT_EQ(bass.music->IsPlaying(0), playing) << answer;
    }
}

TEST(BassMusic, UnloadStopsAndFreesTheRightHandle)
{
    BassRig bass;
    ASSERT_TRUE(bass.music->LoadMusic(0, "song.ogg"));
    ASSERT_TRUE(bass.music->LoadMusic(1, "song.it"));
    Log().clear();
    bass.music->UnloadMusic(0);
    bass.music->UnloadAllMusic();
    // Streams and modules are freed by different functions, and in both cases the channel is
    // stopped first. Song 0 appears once, since its unload had already removed the record.
    EXPECT_EQ(Log(), (Calls_ { "ChannelStop(1)", "StreamFree(1)", "ChannelStop(2)", "MusicFree(2)" }));
    BassSongRecord song;
    EXPECT_FALSE(bass.music->GetSong(1, &song));
}

TEST(BassMusic, TheGlobalVolumeOfEachGeneration)
{
    {
        BassRig bass(true);
        bass.music->SetVolume(0.85);
        EXPECT_EQ(Log(), (Calls_ { "SetConfig(6,85)", "SetConfig(5,85)" }));
        Log().clear();
        // Nothing is loaded under id 0 yet, so this call is dropped; that is why a single
        // MusicSetAmplify is expected below.
        bass.music->SetMusicAmplify(0, 0.5);
        ASSERT_TRUE(bass.music->LoadMusic(0, "a.mod"));
        bass.music->SetMusicAmplify(0, 0.5);
        EXPECT_EQ(Calls("MusicSetAmplify"), Calls_ { "MusicSetAmplify(1,50)" });
    }
    {
        BassRig bass(false);
        bass.music->SetVolume(0.5);
        // The older generation scales to 40 instead of 100, so 0.5 becomes 20, sent for all three
        // volumes.
        EXPECT_EQ(Log(), Calls_ { "SetGlobalVolumes(20,20,20)" });
        ASSERT_TRUE(bass.music->LoadMusic(0, "a.mod"));
        // The older load call has no trailing argument, and both it and the play call use 0x4
        // where the newer generation has 0x204.
        EXPECT_EQ(Calls("MusicLoad"), Calls_ { "MusicLoad(0,a.mod,0,0,0x4)" });
        bass.music->PlayMusic(0, 0, false);
        EXPECT_EQ(Calls("MusicPlayEx"), Calls_ { "MusicPlayEx(1,0,0x4,1)" });
    }
}

TEST(BassMusic, ConstructionInitialisesEachGenerationAndKeepsTheSystemVolume)
{
    for (const bool newer : { true, false }) {
        // A bare MusicRig is used here because BassRig would clear the very calls of the
        // construction that are compared.
        MusicRig rig;
        rig.UseFakeBass(newer);
        rig.Platform().GetAudio().SetMasterVolume(30000);
        uint32_t changed = 65535;
        // The fake changes the system volume to 65535 during initialisation. The interface has to
        // put back the 30000 that was set before.
        MusicFakes::Bass().mSystemVolumeDuringInit = &changed;
        auto window = rig.MakeWindow();
        auto music = std::make_unique<BassMusicInterface>(window.get(), ThrowingExit());
        const Calls_ want = newer ? Calls_ { "Init2(1,44100,0,window,null)", "SetConfig(0,2000)", "Start()" }
                                  : Calls_ { "Init(-1,44100,0,window)", "Start()" };
        EXPECT_EQ(Log(), want);
        EXPECT_EQ(rig.Platform().GetAudio().GetMasterVolume(), 30000u);
        Log().clear();
        music.reset();
        // Shutdown stops the output before freeing it, and the last reference then unloads the
        // library.
        EXPECT_EQ(Log(), (Calls_ { "Stop()", "Free()" }));
        EXPECT_FALSE(rig.Libraries().IsLoaded("bass.dll"));
    }
}

TEST(BassMusic, AVolumeOutsideZeroToOneIsHeldToIt)
{
    for (const WildVolume& c : kWildVolumes) {
        SCOPED_TRACE(c.mName);
        const std::string percent = std::to_string(c.mPercent);
        {
            BassRig bass(true);
            ASSERT_TRUE(bass.music->LoadMusic(0, "a.mod"));
            Log().clear();
            bass.music->SetVolume(c.mVolume);
            bass.music->SetSongVolume(0, c.mVolume);
            bass.music->SetMusicAmplify(0, c.mVolume);
            // The value is held to the range before it becomes a percent, so the four calls all
            // carry the same number.
            EXPECT_EQ(Log(),
                (Calls_ { "SetConfig(6," + percent + ")", "SetConfig(5," + percent + ")",
                    "ChannelSetAttributes(1,-1," + percent + ",-101)", "MusicSetAmplify(1," + percent + ")" }));
        }
        {
            // The older generation's global volume runs to 40.
            BassRig bass(false);
            bass.music->SetVolume(c.mVolume);
            // Multiplied before the integer division: 100 x 40 / 100 gives 40, whereas dividing
            // first would lose any value below 100.
            const std::string scaled = std::to_string(c.mPercent * 40 / 100);
            EXPECT_EQ(Log(), Calls_ { "SetGlobalVolumes(" + scaled + "," + scaled + "," + scaled + ")" });
        }
    }
}
