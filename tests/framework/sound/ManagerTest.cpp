/*
 * Checks the sound manager against a simulated audio device: how it starts and falls back, its
 * table of sound ids, its pool of channels, the way volumes combine and how it exits when a
 * duplication fails. The manager tests build a SoundRig, which holds the window, the device and
 * the manager; where sound data matters they write short tones, load them under ids and ask for
 * instances, which take the first free channel. Render moves playback on and AdvanceClock moves
 * time on. Faults injected into a device call make it refuse.
 */
#include "SoundTestSupport.h"

#include "platform/Win32Codes.h"

using namespace Kolvi;
using namespace KolviTest;

// The curve is not a plain 2000 * log10(volume): that would give -602 for 0.5 and -2000 for 0.1,
// where the table wants -605 and -1682. Results below -2000 jump to -10000, full silence, so there
// is no value between the two. Volumes above 1 count as 1.
TEST(VolumeToAttenuation, HundredthsOfADecibelCutTowardsZero)
{
    const struct {
        double mVolume;
        int mAttenuation;
    } cases[] = {
        { 1.0, 0 },
        { 0.5, -605 },
        { 0.25, -1138 },
        { 0.1, -1682 },
        { 0.0433, -1999 },
        // The bound holds for the value cut towards zero: -2000.94 is -2000.
        { 0.04324, -1999 }, // -1999.96
        { 0.04323, -2000 }, // -2000.02
        { 0.0432, -2000 }, // -2000.22
        { 0.04309, -2000 }, // -2000.94
        { 0.04308, -10000 }, // -2001.01
        { 0.043, -10000 },
        { 0.0, -10000 },
        { -5.0, -10000 }, // no volume at all is silence, never a fault
        { 3.0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToAttenuation(c.mVolume), c.mAttenuation) << c.mVolume;
}

TEST(SoundManager, StartsWithTheDeviceAtPriorityAndTheOutputFormat)
{
    SoundRig rig;
    DSoundManager& manager = rig.Manager();
    EXPECT_TRUE(manager.Initialized());
    ASSERT_NE(manager.GetDevice(), nullptr);
    EXPECT_EQ(manager.GetDevice()->GetCooperativeLevel(), AUDIO_LEVEL_PRIORITY);
    EXPECT_EQ(manager.GetDevice()->GetCooperativeWindow(), rig.mWindow.get());
    ASSERT_NE(manager.GetPrimaryBuffer(), nullptr);
    const AudioFormat& format = manager.GetDevice()->GetPrimaryFormat();
    EXPECT_EQ(format.mChannels, 2);
    EXPECT_EQ(format.mSamplesPerSec, 44100u);
    EXPECT_EQ(format.mBitsPerSample, 16);
    // These two follow from the three above: 2 channels of 2 bytes make a 4-byte block, and 44,100
    // blocks a second make 176,400 bytes.
    EXPECT_EQ(format.mBlockAlign, 4);
    EXPECT_EQ(format.mAvgBytesPerSec, 176400u);

    // The local takes the window over so that it outlives the call below. Locals die in reverse
    // order, so the window goes before the rig does, and by then the device must no longer refer
    // to it.
    auto window = std::move(rig.mWindow);
    manager.SetCooperativeWindow(nullptr, true);
    EXPECT_EQ(manager.GetDevice()->GetCooperativeLevel(), AUDIO_LEVEL_NORMAL);
    EXPECT_EQ(manager.GetDevice()->GetCooperativeWindow(), nullptr);
}

TEST(SoundManager, ARefusedPriorityLevelFallsBackToNormalWithoutPrimary)
{
    SoundRig rig;
    // The fault is set before Make() so that the manager meets it while it is being built. Only
    // one call may fail: the second try, at normal level, has to succeed for the checks below to
    // hold.
    rig.Audio().GetFaults().Inject(AUDIOCALL_SET_COOPERATIVE_LEVEL, AUDIO_ERR_PRIORITY_LEVEL_NEEDED, 0, 1);
    rig.Make();
    EXPECT_TRUE(rig.Manager().Initialized());
    EXPECT_EQ(rig.Manager().GetDevice()->GetCooperativeLevel(), AUDIO_LEVEL_NORMAL);
    EXPECT_EQ(rig.Manager().GetPrimaryBuffer(), nullptr);
}

TEST(SoundManager, WithoutAWindowItIsSilentButHandsOutInstances)
{
    SoundRig rig(false);
    DSoundManager& manager = rig.Manager();
    EXPECT_FALSE(manager.Initialized());
    EXPECT_EQ(rig.Audio().GetDevice(), nullptr);
    // Loading reports success although no such file exists: without a device a game can run on in
    // silence instead of stopping over its sounds.
    EXPECT_TRUE(manager.LoadSound(3, "nothing/here"));
    // Id 5 was never loaded. With a device this would give null, as
    // AnUnloadedIdGivesNullAndLeavesTheSlotFree shows; here the caller still gets an object it can
    // use without a check.
    SoundInstance* instance = manager.GetSoundInstance(5);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, false));
    EXPECT_FALSE(instance->IsPlaying());
    instance->SetVolume(0.5);
    instance->SetPan(300);
    instance->AdjustPitch(3);
    // The silent instance keeps the volume it was given, so code that reads a setting back sees
    // its own value.
    EXPECT_EQ(instance->GetVolume(), 0.5);
    EXPECT_EQ(manager.FindOrLoadSound("anything"), 255);
    instance->Release();
}

TEST(SoundManager, ADeviceThatCannotOpenGivesASilentManager)
{
    SoundRig rig;
    // Here a window exists, but the output fails to open. The manager must end up as silent as it
    // is without a window.
    rig.Audio().GetFaults().Inject(AUDIOCALL_OPEN_OUTPUT, AUDIO_ERR_NO_DRIVER, 0, 1);
    rig.Make();
    EXPECT_FALSE(rig.Manager().Initialized());
    rig.WriteTone("a.wav", 1, 16);
    // The file is really there, yet no buffer is made for it: true means only that the caller may
    // go on.
    EXPECT_TRUE(rig.Manager().LoadSound(0, "a"));
    EXPECT_EQ(rig.Manager().GetSoundBuffer(0), nullptr);
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, true));
}

TEST(SoundManager, IdsAboveTheTableAreRefused)
{
    SoundRig rig;
    DSoundManager& manager = rig.Manager();
    rig.WriteTone("a.wav", 1, 16);
    // Ids run from 0 to 255. The last valid one is tried first, so that the refusals of 256 and -1
    // below mark the exact edges.
    ASSERT_TRUE(manager.LoadSound(255, "a"));
    EXPECT_NE(manager.GetSoundInstance(255), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(256), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(-1), nullptr);
    EXPECT_FALSE(manager.LoadSound(256, "a"));
    EXPECT_FALSE(manager.LoadSound(-1, "a"));
    EXPECT_FALSE(manager.SetBaseVolume(256, 0.5));
    EXPECT_FALSE(manager.SetBasePan(256, 10));
    EXPECT_TRUE(manager.SetBasePan(255, 10));
}

TEST(SoundManager, AnUnloadedIdGivesNullAndLeavesTheSlotFree)
{
    SoundRig rig;
    EXPECT_EQ(rig.Manager().GetSoundInstance(7), nullptr);
    // The failed request must not use up a channel, or repeated requests for a missing sound would
    // fill the pool.
    EXPECT_EQ(rig.Manager().GetChannel(0), nullptr);
}

TEST(SoundManager, ThirtyTwoChannelsAtMost)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    // The instances are neither played nor released, so each holds its slot even though it is
    // silent.
    for (int i = 0; i < SoundManager::MAX_CHANNELS; ++i)
        ASSERT_NE(rig.Manager().GetSoundInstance(0), nullptr) << i;
    EXPECT_EQ(rig.Manager().GetSoundInstance(0), nullptr);
    rig.AdvanceClock(5000); // a sweep finds nothing released either
    EXPECT_EQ(rig.Manager().GetSoundInstance(0), nullptr);
}

TEST(SoundManager, AFinishedAutoReleaseInstanceGivesItsSlotAtOnce)
{
    SoundRig rig;
    // The tone is 300 frames long: after Render(100) it still runs, and after 300 more, 400 in
    // all, it is over.
    rig.WriteTone("a.wav", 1, 16, 44100, 300);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    SoundInstance* instances[SoundManager::MAX_CHANNELS];
    for (SoundInstance*& instance : instances)
        instance = rig.Manager().GetSoundInstance(0);
    // The second argument turns auto-release on. Only slot 5 plays, so it is the only one that can
    // come free.
    ASSERT_TRUE(instances[5]->Play(false, true));
    rig.Render(100);
    EXPECT_EQ(rig.Manager().GetSoundInstance(0), nullptr); // still playing
    rig.Render(300);
    // No time has passed: the search itself finds the released one.
    SoundInstance* again = rig.Manager().GetSoundInstance(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rig.Manager().GetChannel(5), again);
}

TEST(SoundManager, StopAllSoundsLetsTheSweepTakeOnlyAutoReleaseInstances)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    SoundInstance* automatic = rig.Manager().GetSoundInstance(0);
    SoundInstance* kept = rig.Manager().GetSoundInstance(0);
    SoundInstance* looping = rig.Manager().GetSoundInstance(0);
    // Slots 0, 1 and 2 in this order. Only the middle one is played without auto-release, and the
    // looping one would never end by itself.
    automatic->Play(false, true);
    kept->Play(false, false);
    looping->Play(true, true);
    rig.Manager().StopAllSounds();
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_FALSE(rig.Manager().IsSoundPlaying(0));
    rig.AdvanceClock(1001);
    // Finding a slot sweeps first: the two automatic ones are gone, so the
    // new instance takes the first of their slots.
    SoundInstance* fresh = rig.Manager().GetSoundInstance(0);
    EXPECT_EQ(rig.Manager().GetChannel(0), fresh);
    EXPECT_EQ(rig.Manager().GetChannel(1), kept);
    EXPECT_EQ(rig.Manager().GetChannel(2), nullptr);
    // An instance without auto-release belongs to its caller until released, even when stopped;
    // freeing it here would leave the caller with a dangling pointer.
    EXPECT_FALSE(kept->IsReleased());
}

TEST(SoundManager, SetVolumeReachesEveryRunningInstanceAtOnce)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    // The base volume, the instance's volume and the manager's volume are multiplied: the first
    // ends at 0.5 * 1 * 1 = 0.5, the second at 0.5 * 0.5 * 1 = 0.25.
    ASSERT_TRUE(rig.Manager().SetBaseVolume(0, 0.5));
    SoundInstance* first = rig.Manager().GetSoundInstance(0);
    SoundInstance* second = rig.Manager().GetSoundInstance(0);
    second->SetVolume(0.5);
    first->Play(true, false);
    second->Play(true, false);
    rig.Manager().SetVolume(0);
    EXPECT_EQ(VolumeOf(first), -10000);
    EXPECT_EQ(VolumeOf(second), -10000);
    // Four stereo frames are eight samples, and all of them must be zero.
    EXPECT_EQ(rig.Render(4), std::vector<int16_t>(8, 0));
    rig.Manager().SetVolume(1);
    // Coming back from 0 restores both levels, so the silence did not overwrite the factors kept
    // for each sound and instance.
    EXPECT_EQ(VolumeOf(first), VolumeToAttenuation(0.5));
    EXPECT_EQ(VolumeOf(second), VolumeToAttenuation(0.25));
}

TEST(SoundManager, FindOrLoadSoundReusesANameWithoutReadingAndFillsFromTheTop)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    rig.WriteTone("b.wav", 1, 16);
    EXPECT_EQ(rig.Manager().FindOrLoadSound("a"), 255);
    // With the file gone, a second read would fail; getting 255 again proves that the name alone
    // was enough.
    std::filesystem::remove("a.wav");
    EXPECT_EQ(rig.Manager().FindOrLoadSound("a"), 255);
    EXPECT_EQ(rig.Manager().FindOrLoadSound("b"), 254);
    EXPECT_EQ(rig.Manager().FindOrLoadSound("missing"), -1);
    EXPECT_EQ(rig.Manager().GetSourceFileName(253), "missing"); // the name stays after a failure
    EXPECT_EQ(rig.Manager().GetSoundBuffer(253), nullptr);
}

TEST(SoundManager, ReleaseSoundEmptiesTheIdAndItsNameButReleaseSoundsKeepsNames)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(1, "a"));
    // The same file under two ids gives two independent entries, so releasing id 1 must leave id 2
    // alone.
    ASSERT_TRUE(rig.Manager().LoadSound(2, "a"));
    rig.Manager().ReleaseSound(1);
    EXPECT_EQ(rig.Manager().GetSoundBuffer(1), nullptr);
    EXPECT_EQ(rig.Manager().GetSourceFileName(1), "");
    rig.Manager().ReleaseSounds();
    EXPECT_EQ(rig.Manager().GetSoundBuffer(2), nullptr);
    EXPECT_EQ(rig.Manager().GetSourceFileName(2), "a");
}

TEST(SoundManager, MasterVolumeIsTheSystemsSixteenBitValue)
{
    SoundRig rig;
    rig.Manager().SetMasterVolume(0.5);
    // 0.5 * 65535 is 32767.5, cut to 32767.
    EXPECT_EQ(rig.Audio().GetMasterVolume(), 32767u);
    rig.Audio().SetMasterVolume(65535);
    EXPECT_EQ(rig.Manager().GetMasterVolume(), 1.0);
    rig.Manager().SetMasterVolume(0);
    EXPECT_EQ(rig.Audio().GetMasterVolume(), 0u);
}

TEST(SoundManager, IsSoundPlayingAsksTheLiveInstancesOnly)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16, 44100, 100);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    // The same file under a second id: the question is answered by id, not by file name.
    ASSERT_TRUE(rig.Manager().LoadSound(1, "a"));
    EXPECT_FALSE(rig.Manager().IsSoundPlaying(0));
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    instance->Play(false, true);
    EXPECT_TRUE(rig.Manager().IsSoundPlaying(0));
    EXPECT_FALSE(rig.Manager().IsSoundPlaying(1));
    // 200 frames run past the 100 of the tone, so the instance has ended by the time of the next
    // question.
    rig.Render(200);
    EXPECT_FALSE(rig.Manager().IsSoundPlaying(0));
    EXPECT_EQ(rig.Manager().GetChannel(1), nullptr); // asking took no slot
}

TEST(SoundManager, ADuplicationFailureShowsItsNameAndEndsWithOne)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    auto& boxes = static_cast<FakePlatform&>(GetPlatform()).GetFakeMessageBoxes();
    const struct {
        AudioResult mCode;
        const char* mText;
    } cases[] = {
        { AUDIO_ERR_ALLOCATED, "DSERR_ALLOCATED" },
        { AUDIO_ERR_INVALID_CALL, "DSERR_INVALIDCALL" },
        { AUDIO_ERR_UNINITIALIZED, "DSERR_UNINITIALIZED" },
        { AUDIO_ERR_OUT_OF_MEMORY, "DSERR_OUTOFMEMORY" },
        { AUDIO_ERR_INVALID_PARAM, "DSERR_INVALIDPARAM" },
        { AUDIO_ERR_GENERIC, nullptr },
    };
    for (const auto& c : cases) {
        // The list of boxes is shared by the whole loop, so it is emptied to let the size check
        // below count this case alone.
        boxes.mShown.clear();
        rig.Audio().GetFaults().Inject(AUDIOCALL_DUPLICATE, c.mCode, 0, 1);
        try {
            rig.Manager().GetSoundInstance(0);
            // Reached only if the call returns. The rig turns the manager's exit into a SoundExit
            // exception, so the test can go on after it.
            ADD_FAILURE() << "no exit";
        } catch (const SoundExit& exit) {
            EXPECT_EQ(exit.mCode, 1);
        }
        if (c.mText == nullptr) {
            // An error without a name of its own shows no box but still ends with code 1.
            EXPECT_TRUE(boxes.mShown.empty());
        } else {
            ASSERT_EQ(boxes.mShown.size(), 1u);
            EXPECT_EQ(boxes.mShown[0].mText, c.mText);
            EXPECT_EQ(boxes.mShown[0].mCaption, "Hey");
            EXPECT_EQ(boxes.mShown[0].mFlags, MB_OK);
        }
    }
    // Nothing was left behind: the slots are free and the lock is open.
    EXPECT_EQ(rig.Manager().GetChannel(0), nullptr);
    EXPECT_NE(rig.Manager().GetSoundInstance(0), nullptr);
}
