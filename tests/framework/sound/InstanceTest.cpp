/*
 * Checks a single playing sound: how its volume, pan and pitch are worked out, and when its
 * channel becomes free again. A SoundRig writes small WAV files, the manager loads them under an
 * id, and GetSoundInstance hands out an instance in a channel. Settings are read back from the
 * instance or heard in the frames that Render returns, which hold a left and a right value each.
 * Base values belong to the sound's id and are taken over when an instance is made.
 */
#include "SoundTestSupport.h"

using namespace Kolvi;
using namespace KolviTest;

TEST(SoundInstance, TakesTheBaseVolumeAndItsOwnVolumeMultiplies)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    rig.Manager().SetBaseVolume(0, 0.5);
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    EXPECT_EQ(VolumeOf(instance), -605);
    instance->SetVolume(0.5);
    // The two volumes are multiplied first and converted afterwards: 0.5 x 0.5 = 0.25. GetVolume
    // still reports the instance's own 0.5.
    EXPECT_EQ(VolumeOf(instance), VolumeToAttenuation(0.25));
    EXPECT_EQ(instance->GetVolume(), 0.5);
    // A base volume given later reaches only new instances.
    rig.Manager().SetBaseVolume(0, 1.0);
    EXPECT_EQ(VolumeOf(instance), VolumeToAttenuation(0.25));
    EXPECT_EQ(VolumeOf(rig.Manager().GetSoundInstance(0)), 0);
}

TEST(SoundInstance, PanIsItsOwnPlusTheBasePan)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    rig.Manager().SetBasePan(0, 2000);
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    EXPECT_EQ(PanOf(instance), 2000);
    instance->SetPan(3000);
    EXPECT_EQ(PanOf(instance), 5000);
}

TEST(SoundInstance, AdjustPitchIsAbsoluteAndClamped)
{
    SoundRig rig;
    rig.WriteTone("low.wav", 1, 16, 22050);
    rig.WriteTone("high.wav", 2, 8, 44100);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "low"));
    ASSERT_TRUE(rig.Manager().LoadSound(1, "high"));
    SoundInstance* low = rig.Manager().GetSoundInstance(0);
    SoundInstance* high = rig.Manager().GetSoundInstance(1);
    EXPECT_EQ(FrequencyOf(low), 22050u);
    low->AdjustPitch(12);
    // 12 semitones double the rate. The shift is always taken from the rate of the file, which is
    // why the same call again changes nothing.
    EXPECT_EQ(FrequencyOf(low), 44100u);
    low->AdjustPitch(12); // not added up
    EXPECT_EQ(FrequencyOf(low), 44100u);
    low->AdjustPitch(-120);
    // -120 semitones would be 22050 / 1024, about 21.5, so the lower limit of 100 applies.
    EXPECT_EQ(FrequencyOf(low), 100u);
    high->AdjustPitch(40);
    // 44100 x 2^(40/12) is about 444500, far above the upper limit of 100000.
    EXPECT_EQ(FrequencyOf(high), 100000u);
    high->AdjustPitch(0);
    // The limit did not stick: a shift of 0 leads back to the rate of the file.
    EXPECT_EQ(FrequencyOf(high), 44100u);
    high->AdjustPitch(1);
    EXPECT_EQ(FrequencyOf(high), 46722u); // 44100 x 2^(1/12) = 46722.2
}

TEST(SoundInstance, AFreshInstanceIsNotPlaying)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_FALSE(instance->IsReleased());
    EXPECT_TRUE(instance->Play(false, false));
    EXPECT_TRUE(instance->IsPlaying());
}

TEST(SoundInstance, LoopingAutoReleaseStaysUntilStoppedAndReleased)
{
    SoundRig rig;
    rig.WriteTone("a.wav", 1, 16, 44100, 100);
    ASSERT_TRUE(rig.Manager().LoadSound(0, "a"));
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    ASSERT_TRUE(instance->Play(true, true));
    // Ten times the 100 frames of the sound, so one that did not loop would have ended and been
    // released by the sweep.
    rig.Render(1000);
    rig.AdvanceClock(2000);
    rig.Manager().GetSoundInstance(0); // sweeps
    EXPECT_EQ(rig.Manager().GetChannel(0), instance);
    EXPECT_TRUE(instance->IsPlaying());
    EXPECT_FALSE(instance->IsReleased());
    instance->Stop(); // stopping drops the automatic release
    EXPECT_FALSE(instance->IsReleased());
    rig.AdvanceClock(2000);
    rig.Manager().GetSoundInstance(0);
    // The sweep passes a stopped instance by once its automatic release is dropped; the channel
    // stays taken until Release.
    EXPECT_EQ(rig.Manager().GetChannel(0), instance);
    instance->Release();
    EXPECT_TRUE(instance->IsReleased());
}

TEST(SoundInstance, PlayRestartsFromTheBeginning)
{
    SoundRig rig;
    rig.Write("ramp.wav",
        AudioFiles::WavFile({ 1, 44100, 16, AudioFiles::SampleBytes({ 10, 20, 30, 40, 50, 60 }) }));
    ASSERT_TRUE(rig.Manager().LoadSound(0, "ramp"));
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    instance->Play(false, false);
    // Index 2 is the left value of the second frame, since the mono sound goes to both sides: 10,
    // 10, 20, 20. Without a restart the next frame would be 30.
    EXPECT_EQ(rig.Render(2)[2], 20);
    instance->Play(false, false);
    EXPECT_EQ(rig.Render(1)[0], 10);
}

TEST(SoundInstance, TwoInstancesOfOneSoundPlayWithTheirOwnVolumeAndPan)
{
    SoundRig rig;
    rig.Write("flat.wav", AudioFiles::WavFile(TestAudio::ConstantAudio(16384, 44100, 1000, 1)));
    ASSERT_TRUE(rig.Manager().LoadSound(0, "flat"));
    SoundInstance* left = rig.Manager().GetSoundInstance(0);
    SoundInstance* right = rig.Manager().GetSoundInstance(0);
    left->SetPan(-10000);
    right->SetPan(10000);
    right->SetVolume(0.5);
    left->Play(false, true);
    right->Play(false, true);
    const std::vector<int16_t> out = rig.Render(10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[2 * i], 16384);
        // An attenuation of -605 hundredths of a decibel leaves 16384 x 10^(-6.05/20), about 8164.
        // The left side stays at exactly 16384, so nothing of the right instance leaks into it.
        EXPECT_NEAR(out[2 * i + 1], 8164, 1);
    }
}

TEST(SoundInstance, ASoundReleasedByItsIdKeepsPlayingInItsInstances)
{
    SoundRig rig;
    rig.Write("flat.wav", AudioFiles::WavFile(TestAudio::ConstantAudio(1000, 44100, 1000, 1)));
    ASSERT_TRUE(rig.Manager().LoadSound(0, "flat"));
    SoundInstance* instance = rig.Manager().GetSoundInstance(0);
    instance->Play(false, false);
    // Releasing the id must not take the sample data from an instance that is still playing it.
    rig.Manager().ReleaseSound(0);
    EXPECT_EQ(rig.Render(1), (std::vector<int16_t> { 1000, 1000 }));
    EXPECT_TRUE(instance->IsPlaying());
}
