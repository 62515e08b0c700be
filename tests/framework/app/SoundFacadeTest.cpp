/*
 * Checks the application's volume, mute and play calls against a fake sound manager and a fake
 * music object that record what reaches them. The fakes are put in place before Init, which keeps
 * them and pushes the starting volumes into them; after that a test calls the application and
 * reads the recorded values. Stored and applied volumes are separate: muting sends 0 to both
 * outputs while the getters keep their values. The last two tests drive muting through window
 * messages and a demo fast-forward.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

class FakeInstance;

// A sound manager with 32 channels whose instances play until told to stop.
class FakeSoundManager : public SoundManager {
public:
    // Instances handed out and not yet released, playing or not. The list owns them: Release takes
    // an instance out and deletes it, and the destructor releases what is left.
    std::vector<FakeInstance*> mLive;
    int mInstancesTaken = 0;
    std::vector<double> mVolumes;
    double mMaster = 0.5;
    int mStopAll = 0;

    SoundInstance* GetSoundInstance(int id) override;
    bool IsSoundPlaying(int id) override;
    void SetVolume(double volume) override { mVolumes.push_back(volume); }
    double GetMasterVolume() override { return mMaster; }
    void SetMasterVolume(double volume) override { mMaster = volume; }
    void StopAllSounds() override { ++mStopAll; }
    ~FakeSoundManager() override;
};

class FakeInstance : public SoundInstance {
public:
    FakeSoundManager* mManager = nullptr;
    int mId = 0;
    bool mPlaying = false;
    int mPan = 0;

    // The instance must leave the list before it deletes itself, or the manager would keep a
    // dangling pointer. It has to be in the list, because erasing the end iterator is undefined,
    // and a caller must not use it afterwards.
    void Release() override
    {
        auto& live = mManager->mLive;
        live.erase(std::find(live.begin(), live.end(), this));
        delete this;
    }
    void SetPan(int pan) override { mPan = pan; }
    // The application is expected to play effects once through and to ask for automatic release.
    // The fake checks both flags but does not act on autoRelease, so a played instance keeps its
    // channel for the rest of the test.
    bool Play(bool looping, bool autoRelease) override
    {
        EXPECT_FALSE(looping);
        EXPECT_TRUE(autoRelease);
        mPlaying = true;
        return true;
    }
    bool IsPlaying() override { return mPlaying; }
};

SoundInstance* FakeSoundManager::GetSoundInstance(int id)
{
    if (mLive.size() >= static_cast<size_t>(MAX_CHANNELS))
        return nullptr;
    ++mInstancesTaken;
    auto* instance = new FakeInstance();
    instance->mManager = this;
    instance->mId = id;
    mLive.push_back(instance);
    return instance;
}

bool FakeSoundManager::IsSoundPlaying(int id)
{
    for (FakeInstance* instance : mLive) {
        if (instance->mId == id && instance->mPlaying)
            return true;
    }
    return false;
}

FakeSoundManager::~FakeSoundManager()
{
    // Release erases from mLive, which would invalidate the iterators of a range loop, so this
    // takes the last instance until none is left.
    while (!mLive.empty())
        mLive.back()->Release();
}

class RecordingMusic : public MusicInterface {
public:
    std::vector<double> mVolumes;
    void SetVolume(double volume) override { mVolumes.push_back(volume); }
};

// The member order matters: the platform is built before the application and destroyed after it.
struct SoundApp {
    ScopedFakePlatform mPlatform;
    TestApp mApp;
    FakeSoundManager* mSound = new FakeSoundManager();
    RecordingMusic* mMusic = new RecordingMusic();

    SoundApp()
    {
        mApp.mSoundManager = mSound;
        mApp.mMusicToUse = mMusic;
        mApp.Init();
    }
};

} // namespace

TEST(SoundFacade, InitAppliesTheVolumesToWhatItCreated)
{
    SoundApp s;
    EXPECT_EQ(s.mApp.mSoundManager, s.mSound); // an existing manager is kept
    EXPECT_EQ(s.mApp.mMusicInterface, s.mMusic);
    EXPECT_EQ(s.mSound->mVolumes, (std::vector<double> { 0.85 }));
    EXPECT_EQ(s.mMusic->mVolumes, (std::vector<double> { 0.85 }));
}

// Mutes are counted. After two mutes and one unmute the count is 1, so both outputs stay at 0; the
// second unmute brings back 0.85, and a third leaves the count at 0 instead of taking it to -1.
TEST(SoundFacade, MutesNestAndKeepTheVolumes)
{
    SoundApp s;
    s.mApp.Mute();
    s.mApp.Mute();
    s.mApp.Unmute();
    EXPECT_TRUE(s.mApp.IsMuted());
    EXPECT_EQ(s.mApp.GetMusicVolume(), 0.85);
    EXPECT_EQ(s.mApp.GetSfxVolume(), 0.85);
    EXPECT_EQ(s.mMusic->mVolumes.back(), 0.0);
    EXPECT_EQ(s.mSound->mVolumes.back(), 0.0);
    s.mApp.Unmute();
    EXPECT_FALSE(s.mApp.IsMuted());
    EXPECT_EQ(s.mMusic->mVolumes.back(), 0.85);
    EXPECT_EQ(s.mSound->mVolumes.back(), 0.85);
    s.mApp.Unmute(); // nothing left to undo
    EXPECT_EQ(s.mApp.mMuteCount, 0);
}

TEST(SoundFacade, AVolumeSetWhileMutedAppliesAfterUnmute)
{
    SoundApp s;
    s.mApp.Mute(true);
    s.mApp.SetMusicVolume(0.5);
    EXPECT_EQ(s.mMusic->mVolumes.back(), 0.0);
    EXPECT_EQ(s.mApp.GetMusicVolume(), 0.5);
    EXPECT_EQ(s.mApp.mAutoMuteCount, 1);
    s.mApp.Unmute(true);
    EXPECT_EQ(s.mMusic->mVolumes.back(), 0.5);
    EXPECT_EQ(s.mApp.mAutoMuteCount, 0);
}

TEST(SoundFacade, SetMasterVolumeLeavesTheEffectsVolume)
{
    SoundApp s;
    s.mApp.SetMasterVolume(0.3);
    EXPECT_EQ(s.mSound->mMaster, 0.3);
    EXPECT_EQ(s.mApp.GetSfxVolume(), 0.85);
    EXPECT_EQ(s.mApp.GetMasterVolume(), 0.3);
}

TEST(SoundFacade, IsSoundPlayingAsksTheLiveInstancesAndTakesNoChannel)
{
    SoundApp s;
    EXPECT_FALSE(s.mApp.IsSoundPlaying(7));
    s.mApp.PlaySoundEffect(7);
    EXPECT_EQ(s.mSound->mInstancesTaken, 1);
    EXPECT_TRUE(s.mApp.IsSoundPlaying(7));
    EXPECT_FALSE(s.mApp.IsSoundPlaying(8));
    EXPECT_EQ(s.mSound->mInstancesTaken, 1);
    EXPECT_EQ(s.mSound->mLive.size(), 1u);
}

TEST(SoundFacade, PlayOnlyIfNotPlayingTakesNoInstanceWhilePlaying)
{
    SoundApp s;
    s.mApp.PlaySoundEffect(3, true);
    EXPECT_EQ(s.mSound->mInstancesTaken, 1);
    s.mApp.PlaySoundEffect(3, true);
    EXPECT_EQ(s.mSound->mInstancesTaken, 1);
    s.mApp.PlaySoundEffect(3, false);
    EXPECT_EQ(s.mSound->mInstancesTaken, 2);
}

TEST(SoundFacade, PannedSoundsCarryTheirPan)
{
    SoundApp s;
    s.mApp.PlaySoundPanned(2, -300);
    ASSERT_EQ(s.mSound->mLive.size(), 1u);
    EXPECT_EQ(s.mSound->mLive[0]->mPan, -300);
    EXPECT_TRUE(s.mSound->mLive[0]->mPlaying);
}

TEST(SoundFacade, WithoutChannelsNothingPlays)
{
    SoundApp s;
    // Asks three times more often than there are channels. The last three requests get a null
    // instance, which the application has to cope with.
    for (int i = 0; i < SoundManager::MAX_CHANNELS + 3; ++i)
        s.mApp.PlaySoundEffect(1);
    EXPECT_EQ(s.mSound->mLive.size(), static_cast<size_t>(SoundManager::MAX_CHANNELS));
}

TEST(SoundFacade, WithoutASoundManagerEverythingIsQuiet)
{
    ScopedFakePlatform platform;
    TestApp app;
    // Init is not called, so there is no manager to ask. The master volume reads as 0, while the
    // effects volume is stored by the application itself and comes back.
    EXPECT_FALSE(app.IsSoundPlaying(1));
    app.PlaySoundEffect(1);
    app.PlaySoundPanned(1, 10);
    EXPECT_EQ(app.GetMasterVolume(), 0.0);
    app.SetMasterVolume(0.2);
    app.SetSfxVolume(0.4);
    EXPECT_EQ(app.GetSfxVolume(), 0.4);
}

TEST(SoundFacade, NoSoundGivesThePlainMusicInterface)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.mNoSound = true;
    app.Init();
    ASSERT_NE(app.mMusicInterface, nullptr);
    // typeid on the object gives its dynamic type, so a class derived from MusicInterface would
    // fail here.
    EXPECT_EQ(typeid(*app.mMusicInterface), typeid(MusicInterface));
    EXPECT_FALSE(app.mMusicInterface->IsPlaying(0));
}

TEST(SoundFacade, MinimisingMutesAutomaticallyAndRestoringUnmutes)
{
    AppFixture f;
    // Inactive already, so only the minimise itself counts.
    f.Send(WM_ACTIVATEAPP, 0);
    f.mApp->ProcessQueuedMessages(false);
    ASSERT_EQ(f.mApp->mAutoMuteCount, 1);
    f.mWidget->mDirty = false;
    f.Send(WM_SIZE, SIZE_MINIMIZED);
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(f.mApp->mMinimized);
    EXPECT_EQ(f.mApp->mAutoMuteCount, 2);
    EXPECT_EQ(f.mApp->mMuteCount, 2);
    // Restoring undoes the mute of the minimise. The one from losing activation remains, so the
    // count goes from 2 to 1.
    f.Send(WM_SIZE, SIZE_RESTORED);
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_FALSE(f.mApp->mMinimized);
    EXPECT_EQ(f.mApp->mAutoMuteCount, 1);
    EXPECT_TRUE(f.mWidget->mDirty);
    // Not a user mute: the stored volumes never changed.
    EXPECT_EQ(f.mApp->mMuteCount - f.mApp->mAutoMuteCount, 0);
    EXPECT_EQ(f.mApp->GetMusicVolume(), 0.85);
}

TEST(SoundFacade, DemoFastForwardMutesAndRestoresWithSoundsStopped)
{
    SoundApp s;
    s.mApp.mPlayingDemo = true;
    s.mApp.mDemoLoadingComplete = true;
    s.mApp.mLoadingThreadCompleted = true;
    s.mApp.mLoaded = true;
    s.mApp.mDemoEventUpdate = -1;
    s.mApp.mDemoJumpTarget = 30;
    // Without a second passing the whole fast-forward runs in one step.
    s.mApp.TimingStep(true);
    EXPECT_EQ(s.mApp.mUpdateCount, 30);
    // In order: 0.85 from Init, 0 for the fast-forward, and 0.85 again once it is over.
    EXPECT_EQ(s.mMusic->mVolumes, (std::vector<double> { 0.85, 0.0, 0.85 }));
    EXPECT_FALSE(s.mApp.mDemoMute);
    EXPECT_FALSE(s.mApp.IsMuted());
    EXPECT_EQ(s.mSound->mStopAll, 1);
    s.mApp.mPlayingDemo = false;
}
