/*
 * Pins down what the base sound classes answer when used directly, with no platform or device
 * behind them. Calls are accepted and ids are checked against their range, but nothing ever plays.
 */
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kolvi;

TEST(PlainSoundManager, BehavesLikeAManagerWithoutADevice)
{
    auto manager = std::make_unique<SoundManager>();
    EXPECT_FALSE(manager->Initialized());
    // Ids run from 0 to 255, so 255 and 256 test both sides of the upper limit.
    EXPECT_TRUE(manager->LoadSound(0, "sound/button"));
    EXPECT_TRUE(manager->LoadSound(255, "sound/button"));
    EXPECT_FALSE(manager->LoadSound(256, "sound/button"));
    EXPECT_TRUE(manager->SetBaseVolume(255, 0.5));
    EXPECT_FALSE(manager->SetBaseVolume(256, 0.5));
    EXPECT_TRUE(manager->SetBasePan(3, -100));
    EXPECT_FALSE(manager->SetBasePan(-1, 0));
    // Even an id that loaded gives no instance, so callers have to expect null.
    EXPECT_EQ(manager->GetSoundInstance(0), nullptr);
    EXPECT_FALSE(manager->IsSoundPlaying(0));
    manager->SetVolume(0.3);
    manager->StopAllSounds();
}

TEST(PlainSoundInstance, PlaysNothingAndReleasesItselfWhenAutoReleased)
{
    SoundInstance* kept = new SoundInstance();
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_FALSE(kept->Play(false, false));
    EXPECT_FALSE(kept->IsPlaying());
    // Played without auto-release, the instance still belongs to the caller, who must release it.
    kept->Release();
    SoundInstance* released = new SoundInstance();
    // Play answers false and still releases the instance, so the pointer must not be used after
    // this.
    EXPECT_FALSE(released->Play(false, true)); // gone afterwards (ASan checks)
}

TEST(PlainMusicInterface, DoesNothingAndAnswersFalse)
{
    // The plain form serves when sound is off; the factories' back ends have
    // tests of their own.
    for (MusicInterface* music : { new MusicInterface() }) {
        EXPECT_FALSE(music->LoadMusic(0, "data/sound/menu_sample.ogg"));
        music->FadeIn(0, 0, 0.01, false);
        music->Update();
        EXPECT_FALSE(music->IsPlaying(0));
        music->FadeOut(0, true, 0.01);
        music->StopMusic(0);
        music->StopAllMusic();
        music->SetVolume(0);
        delete music;
    }
}
