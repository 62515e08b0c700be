#include "support/game/GameAppTestSupport.h"

#include "framework/app/AppSettings.h"
#include "game/app/RunGame.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/Profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The loading thread beside the main loop, as at every start: run under
// ThreadSanitizer too.

namespace {

using namespace Kolvi;
using namespace KolviTest;

} // namespace

TEST(GameAppThreads, LoadingRunsBesideTheMainLoopDrawingTheLogoAndLandscape)
{
    GameAppFixture f;
    f.mTree.Write("profile.dat", ProfileFileBytes({ MakeProfile("Ann", 3) }, "Ann"));

    TestGameApp& app = f.Start();
    ASSERT_EQ(app.mStage, 2);
    app.LaunchLoadingThread();
    int steps = 0;
    // The fake clock moves on with every sleep of the loop; the thread is
    // real, so the loop runs until it has ended.
    while (!(app.mLoadingThreadCompleted && app.mLoaded) && steps < 2000000) {
        bool updated = false;
        app.PumpStep(updated);
        ++steps;
    }
    app.AwaitLoadingThread();
    EXPECT_TRUE(IsLoadingComplete());
    EXPECT_TRUE(app.mLoaded);
    EXPECT_GT(app.mUpdateCount, 0);
    EXPECT_GT(app.mDrawCount.load(), 0);
    // The decorations of the profile's level were built on that thread.
    EXPECT_EQ(gDecorState.load(), DECOR_IN_PLACE);
    EXPECT_FALSE(gDecorFront.Empty());
    // A few more frames with everything loaded.
    for (int i = 0; i < 200; ++i) {
        bool updated = false;
        app.PumpStep(updated);
    }
}

namespace {

// What the run showed: the settings writes left for later as ReadSettings
// ended and the flushes it made; the frames shown as the loading body began
// and whether its thread had flushed the store by then.
struct StartSeen {
    bool mMarkHeld = false;
    std::vector<std::string> mLaterAfterSettings { "not seen" };
    int mFlushesInSettings = -1;
    int mDrawsAtLoading = -1;
    bool mLoadingThreadFlushed = false;
};

FakeSettingsStore& FakeStore()
{
    return static_cast<FakePlatform&>(GetPlatform()).GetFakeSettings();
}

// Ends its run once loading is taken up.
class StartWatchApp : public TestGameApp {
public:
    explicit StartWatchApp(StartSeen& seen)
        : mSeen(seen)
    {
    }
    void ReadSettings() override
    {
        const size_t flushes = FakeStore().FlushThreads().size();
        TestGameApp::ReadSettings();
        mSeen.mFlushesInSettings = static_cast<int>(FakeStore().FlushThreads().size() - flushes);
        mSeen.mLaterAfterSettings = FakeStore().LaterNames();
        mSeen.mMarkHeld = FakeStore().mValues[AppSettings::Key(mRegistryKey)]["InProgress"] == MakeDwordSetting(1);
    }
    void LoadingThreadProc() override
    {
        mSeen.mDrawsAtLoading = mDrawCount.load();
        const std::vector<uint32_t> flushes = FakeStore().FlushThreads();
        mSeen.mLoadingThreadFlushed = std::find(flushes.begin(), flushes.end(), CurrentThreadId()) != flushes.end();
        TestGameApp::LoadingThreadProc();
    }
    bool Update() override
    {
        if (mLoaded && !mShutdown)
            Shutdown();
        return TestGameApp::Update();
    }

private:
    StartSeen& mSeen;
};

} // namespace

// On a machine with a single core a loading thread started beside the main
// loop takes half the core while the first frame is being made: it starts
// once that frame is up. The mark of a run in progress is taken by the store
// at start without waiting for the disk, and the loading thread puts it
// there before anything else.
TEST(GameAppThreads, LoadingBeginsAfterTheFirstFrameAndPutsTheRunMarkOnTheDisk)
{
    GameAppFixture f;
    StartSeen seen;
    RunGameOptions options;
    options.mProgramFolder = f.mTree.Path();
    options.mMakeApp = [&seen]() { return std::make_unique<StartWatchApp>(seen); };
    ASSERT_EQ(RunGame(options), 0);
    EXPECT_TRUE(seen.mMarkHeld);
    EXPECT_EQ(seen.mLaterAfterSettings, std::vector<std::string> { "InProgress" });
    EXPECT_EQ(seen.mFlushesInSettings, 0);
    EXPECT_GE(seen.mDrawsAtLoading, 1);
    EXPECT_TRUE(seen.mLoadingThreadFlushed);
}
