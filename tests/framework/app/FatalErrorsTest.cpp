/*
 * Runs a table of fatal failures and checks that they end alike: one error box, one matching line
 * on stderr and exit code 1. A case first prepares the platform, then the application is made,
 * then the failing step runs and the thrown fake exit is caught. A separate test covers a platform
 * that cannot show boxes.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Every fatal end says what failed on stderr (and in a box where one can be
// shown) and ends the process with status 1.

using namespace Kolvi;
using namespace KolviTest;

namespace {

struct FatalCase {
    const char* mName;
    std::function<void(ScopedFakePlatform&)> mSetUp; // before the application is made
    std::function<void(TestApp&)> mRun;
    const char* mCaption;
    // Compared as a prefix, so a text whose end varies can be given in part. An empty string
    // accepts whatever text is shown.
    const char* mTextStart;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const FatalCase& c, std::ostream* out)
{
    *out << c.mName;
}

class FatalErrors : public ::testing::TestWithParam<FatalCase> { };

void Nothing(ScopedFakePlatform&) { }
void RunInit(TestApp& app)
{
    app.Init();
}

} // namespace

TEST_P(FatalErrors, SayWhatFailedAndExitWithStatusOne)
{
    const FatalCase& c = GetParam();
    ScopedFakePlatform platform;
    c.mSetUp(platform);
    TestApp app;
    // Stays -1 if the step returns normally, so a failure that does not exit is caught by the
    // comparison with 1.
    int code = -1;
    try {
        c.mRun(app);
    } catch (const FakeExit& exit) {
        code = exit.mCode;
    }
    app.mLoadingThreadCompleted = true;
    EXPECT_EQ(code, 1);
    const FakeMessageBoxes& boxes = platform->GetFakeMessageBoxes();
    ASSERT_EQ(boxes.mShown.size(), 1u);
    EXPECT_EQ(boxes.mShown[0].mCaption, c.mCaption);
    // Searching backwards from position 0 can match nowhere but at the start, which makes this a
    // prefix test.
    EXPECT_EQ(boxes.mShown[0].mText.rfind(c.mTextStart, 0), 0u) << boxes.mShown[0].mText;
    EXPECT_EQ(boxes.mShown[0].mFlags, MB_OK | MB_ICONERROR);
    ASSERT_EQ(boxes.mErrorLines.size(), 1u);
    EXPECT_EQ(boxes.mErrorLines[0], std::string(c.mCaption) + ": " + boxes.mShown[0].mText);
}

INSTANTIATE_TEST_SUITE_P(Ends, FatalErrors,
    ::testing::Values(
        FatalCase { "NoSoundLibrary",
            [](ScopedFakePlatform& p) { p->GetFakeProcess().mHasSoundLibrary = false; }, RunInit,
            "You need DirectX", "This application requires DirectX to run.  You can get DirectX at " },
        FatalCase { "DemoNotReadable", Nothing,
            [](TestApp& app) {
                // Asks for playback of a demo that does not exist; the failure comes in Init.
                app.ParseCommandLine("-play");
                app.Init();
            },
            "FATAL ERROR", "Demo file not found: kolviapp.dmo" },
        FatalCase { "NoDisplay",
            [](ScopedFakePlatform& p) { p->GetFakeWindows().mVideoAvailable = false; }, RunInit,
            "FATAL ERROR", "Failed to open the display: " },
        FatalCase { "ResourceManifest", Nothing,
            [](TestApp& app) { app.ReadResourceManifest("no/such/manifest.xml"); }, "FATAL ERROR", "" }),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.mName); });

TEST(FatalError, WhereNoBoxCanBeShownItIsSaidOnStderrOnly)
{
    ScopedFakePlatform platform;
    TestApp app;
    FakeMessageBoxes& boxes = platform->GetFakeMessageBoxes();
    boxes.mCanShow = false;
    app.ShowFatalError("Something broke");
    EXPECT_TRUE(boxes.mShown.empty());
    EXPECT_EQ(boxes.mErrorLines, (std::vector<std::string> { "FATAL ERROR: Something broke" }));
}
