#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"
#include "support/x11/XProbe.h"

#include "platform/Message.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/system/SystemPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// Where the window lands on a screen without a window manager: a window the
// player gets by leaving full screen (or by a windowed start) stands at the
// place kept from an earlier run, or, with none kept, centred across and at
// 38.2 % of the free height down, whether acceleration makes the display or
// not; and the place the application keeps for the next start is that one.
// The game's application object runs on the system's back end in a helper
// process on a virtual X server of the test's own (each with settings of its
// own); the test is skipped where Xvfb is missing.

namespace {

using namespace Kolvi;
using namespace KolviTest;

const char kPlaceHelperVariable[] = "KOLVI_WINDOW_PLACE_HELPER";
const char kPlaceRunVariable[] = "KOLVI_WINDOW_PLACE_RUN";
const char kPlaceOutVariable[] = "KOLVI_WINDOW_PLACE_OUT";

// 1280 x 720: the 800 x 600 window centred at (240, 45).
const char kScreen[] = "1280x720x24";
constexpr int kCentredX = (1280 - 800) / 2;
constexpr int kCentredY = (720 - 600) * 382 / 1000;

// A place kept from an earlier run.
constexpr int kKeptX = 100;
constexpr int kKeptY = 70;

struct PlaceRun {
    bool mStartFullScreen = true;
    bool mAccelerated = false;
    bool mKept = false;

    std::string Text() const
    {
        return std::string(mStartFullScreen ? "f" : "w") + (mAccelerated ? "1" : "0") + (mKept ? "k" : "-");
    }
    static PlaceRun Parse(const std::string& text)
    {
        PlaceRun run;
        run.mStartFullScreen = text.size() > 0 && text[0] == 'f';
        run.mAccelerated = text.size() > 1 && text[1] == '1';
        run.mKept = text.size() > 2 && text[2] == 'k';
        return run;
    }
};

// The application's messages handled for a while, as its main loop would.
void HandleMessages(TestGameApp& app, int milliseconds)
{
    for (int i = 0; i < milliseconds / 10; ++i) {
        app.ProcessQueuedMessages(false);
        usleep(10000);
    }
}

// The window's place on the screen and the place kept for the next start,
// as "x y keptX keptY" in out; 0 when all went as planned, 77 when the
// machine gives no acceleration.
int RunPlaceHelper()
{
    const char* runText = std::getenv(kPlaceRunVariable);
    const char* out = std::getenv(kPlaceOutVariable);
    if (runText == nullptr || out == nullptr)
        return 2;
    const PlaceRun run = PlaceRun::Parse(runText);
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    InstallPlatform(platform.get());
    KolviTest::ResetGameGlobals();
    DataTree tree;
    PlayerProfile profile = MakeProfile("Ann", 1);
    profile.mFullscreen = run.mStartFullScreen ? 1 : 0;
    profile.mAcceleration = run.mAccelerated ? 1 : 0;
    WritePlayerFile("profile.dat", ProfileFileBytes({ profile }, "Ann"));
    ScopedWorkingFolder folder(tree.Path());
    auto app = std::make_unique<TestGameApp>();
    app->mProgramFolderSet = true;
    if (run.mKept) {
        app->mPreferredX = kKeptX;
        app->mPreferredY = kKeptY;
    }
    int result = 0;
    // The start takes the mode and the acceleration from the profile.
    app->Init();
    if (!app->mInitialized || app->mIsWindowed == run.mStartFullScreen)
        result = 3;
    else if (app->IsHardware3DOn() != run.mAccelerated)
        result = 77;
    if (result == 0) {
        app->mHWnd->Show(SHOW_NORMAL); // as the main loop's start does
        HandleMessages(*app, 200);
        if (run.mStartFullScreen) {
            app->MainWindowProc({ app->mHWnd->Id(), WM_SYSKEYDOWN, VK_RETURN, 1 | KEY_LPARAM_ALT_HELD });
            HandleMessages(*app, 500);
        }
        if (!app->mIsWindowed || app->IsHardware3DOn() != run.mAccelerated)
            result = 4;
    }
    if (result == 0) {
        XProbe probe;
        int x = -1;
        int y = -1;
        if (!probe.ScreenPosition(probe.FindWindow(app->mTitle), x, y)) {
            result = 5;
        } else {
            std::ofstream file(out);
            file << x << " " << y << " " << app->mPreferredX << " " << app->mPreferredY << "\n";
        }
    }
    app->mLoadingThreadCompleted = true;
    app->mUserChanged3DSetting = false; // no question at the end
    app.reset();
    InstallPlatform(nullptr);
    return result;
}

} // namespace

// The child's part: it runs only in the helper mode.
TEST(WindowPlaceXvfbHelper, Run)
{
    if (std::getenv(kPlaceHelperVariable) == nullptr)
        GTEST_SKIP() << "runs only under Xvfb, started by the window place test";
    std::fflush(stdout);
    std::_Exit(RunPlaceHelper());
}

TEST(WindowPlaceXvfb, AWindowStandsAtTheKeptPlaceOrCentredOnEveryRouteWithoutAWindowManager)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server(kScreen);
    ASSERT_TRUE(server.IsRunning());
    TempDir dir;
    const char* asan = std::getenv("ASAN_OPTIONS");
    for (bool accelerated : { false, true }) {
        for (bool kept : { false, true }) {
            for (bool startFullScreen : { true, false }) {
                const PlaceRun run { startFullScreen, accelerated, kept };
                SCOPED_TRACE(run.Text());
                const std::string out = dir.File(run.Text() + ".place");
                HelperOptions options;
                options.mRenderDriver = accelerated ? "opengl" : "software";
                options.mArguments = { "--gtest_filter=WindowPlaceXvfbHelper.Run" };
                options.mEnvironment = { std::string(kPlaceRunVariable) + "=" + run.Text(),
                    std::string(kPlaceOutVariable) + "=" + out,
                    "XDG_CONFIG_HOME=" + dir.File("config-" + run.Text()),
                    "XDG_DATA_HOME=" + dir.File("data-" + run.Text()), "XDG_RUNTIME_DIR=" + dir.Path(),
                    "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
                    "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : std::string())
                        + "detect_leaks=0" };
                HelperRun helper(kPlaceHelperVariable, server.GetDisplay(), options);
                ASSERT_TRUE(helper.IsStarted());
                const int status = helper.Wait();
                if (status == 77) {
                    std::printf("no acceleration on this machine: %s not tried\n", run.Text().c_str());
                    continue;
                }
                ASSERT_EQ(status, 0);
                std::ifstream file(out);
                int x = -1;
                int y = -1;
                int keptX = -2;
                int keptY = -2;
                file >> x >> y >> keptX >> keptY;
                const int wantX = kept ? kKeptX : kCentredX;
                const int wantY = kept ? kKeptY : kCentredY;
                EXPECT_EQ(x, wantX);
                EXPECT_EQ(y, wantY);
                // What the next start takes: this place, or none kept yet.
                if (keptX != -1 || keptY != -1) {
                    EXPECT_EQ(keptX, wantX);
                    EXPECT_EQ(keptY, wantY);
                }
            }
        }
    }
}
