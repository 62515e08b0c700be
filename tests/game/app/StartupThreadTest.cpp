#include "support/game/GameAppTestSupport.h"

#include "game/foundation/DecorLayer.h"
#include "game/foundation/Profiles.h"

#include <gtest/gtest.h>

#include <cstring>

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
