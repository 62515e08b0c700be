/*
 * Checks that Init creates the DirectSound-style manager and how the application behaves when
 * sound fails. The fake platform's audio can be made to fail at a chosen call, so the tests cover
 * a working device, sound switched off, a missing driver and a failed buffer duplication. The
 * first three leave the application usable; the last ends the process and so runs as a death test.
 */
#include "AppTestSupport.h"
#include "support/TempDir.h"

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "testaudio/TestAudio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace Kolvi;
using namespace KolviTest;

namespace {

DSoundManager* WorkingManager(KolviAppBase& app)
{
    // The cast gives null when the manager is absent or of another type, so callers assert on the
    // result before using it.
    return dynamic_cast<DSoundManager*>(app.mSoundManager);
}

} // namespace

TEST(SoundWiring, InitMakesTheWorkingManagerForTheMainWindow)
{
    AppFixture f;
    DSoundManager* manager = WorkingManager(*f.mApp);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->Initialized());
    EXPECT_EQ(manager->GetDevice()->GetCooperativeWindow(), f.mApp->mHWnd.get());
    // The effects volume reached it: a new instance plays at 0.85.
    TempDir dir;
    ASSERT_TRUE(TestAudio::WriteWav(dir.File("beep.wav"), TestAudio::ToneAudio(440, 22050, 500, 1, 16, 9000)));
    // The file is beep.wav but is loaded as "beep": the manager finds the extension itself.
    ASSERT_TRUE(manager->LoadSound(0, dir.File("beep")));
    SoundInstance* instance = manager->GetSoundInstance(0);
    int32_t volume = 0;
    static_cast<DSoundInstance*>(instance)->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, VolumeToAttenuation(0.85));
    instance->Release();
}

TEST(SoundWiring, NoSoundGivesASilentManager)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.mNoSound = true;
    app.Init();
    ASSERT_NE(WorkingManager(app), nullptr);
    EXPECT_FALSE(app.mSoundManager->Initialized());
    EXPECT_EQ(platform->GetAudio().GetDevice(), nullptr);
}

TEST(SoundWiring, WithoutASoundCardTheProgramRunsSilently)
{
    ScopedFakePlatform platform;
    // The fault has to be in place before Init, which opens the device.
    platform->GetAudio().GetFaults().Inject(AUDIOCALL_OPEN_OUTPUT, AUDIO_ERR_NO_DRIVER);
    TestApp app;
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    EXPECT_FALSE(app.mShutdown);
    EXPECT_FALSE(app.mSoundManager->Initialized());
    EXPECT_TRUE(platform->GetFakeMessageBoxes().mShown.empty());
    app.PlaySoundEffect(0);
    app.PlaySoundPanned(1, 500);
    EXPECT_FALSE(app.IsSoundPlaying(0));
    app.SetMasterVolume(0.5);
    EXPECT_NEAR(app.GetMasterVolume(), 0.5, 1e-4);
}

// The loading thread plays an effect whose buffer cannot be duplicated: the
// box names the failure and the process ends with 1.
TEST(SoundWiringDeathTest, ADuplicationFailureEndsTheProgramWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so its application and faults do not touch this one.
    // EXPECT_EXIT matches its pattern against the child's stderr, which is why the answerer prints
    // the box there as caption, colon and text.
    EXPECT_EXIT(
        {
            AppFixture f;
            f.mPlatform->GetFakeMessageBoxes().SetAnswerer(
                [](const std::string& text, const std::string& caption, uint32_t) {
                    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
                    return IDOK;
                });
            TempDir dir;
            TestAudio::WriteWav(dir.File("beep.wav"), TestAudio::ToneAudio(440, 22050, 500, 1, 16, 9000));
            f.mApp->mSoundManager->LoadSound(0, dir.File("beep"));
            f.mPlatform->GetAudio().GetFaults().Inject(AUDIOCALL_DUPLICATE, AUDIO_ERR_ALLOCATED);
            std::thread loading([&]() { f.mApp->PlaySoundEffect(0); });
            loading.join();
        },
        ::testing::ExitedWithCode(1), "Hey: DSERR_ALLOCATED");
}
