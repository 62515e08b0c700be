#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"
#include "support/x11/WindowManagerRun.h"
#include "support/x11/XProbe.h"

#include "platform/Message.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/system/SystemPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Where the window lands, on a screen without a window manager and under a
// reparenting one (openbox, which puts a frame around the window where it
// was asked to stand): a window the player gets by leaving full screen (or
// by a windowed start) shows its client area at the place kept from an
// earlier run, or, with none kept, centred across and at 38.2 % of the free
// height down, whether acceleration makes the display or not; it stays there
// through later trips to full screen and back and a tick of the options'
// acceleration box (both make the window again), the place the application
// keeps for the next start is that one, and the next start puts it there
// too. The game's application object runs on the system's back end in a
// helper process on a virtual X server of the test's own (each start with
// its own home and settings); the test is skipped where Xvfb is missing,
// the window manager's row where openbox is.

namespace {

using namespace Kolvi;
using namespace KolviTest;

const char kPlaceHelperVariable[] = "KOLVI_WINDOW_PLACE_HELPER";
const char kPlaceRunVariable[] = "KOLVI_WINDOW_PLACE_RUN";
const char kPlaceWantVariable[] = "KOLVI_WINDOW_PLACE_WANT";
const char kPlaceOutVariable[] = "KOLVI_WINDOW_PLACE_OUT";

// 1280 x 720: the 800 x 600 window centred at (240, 45).
const char kScreen[] = "1280x720x24";
constexpr int kCentredX = (1280 - 800) / 2;
constexpr int kCentredY = (720 - 600) * 382 / 1000;

// A place kept from an earlier run.
constexpr int kKeptX = 100;
constexpr int kKeptY = 70;

// How long the window must stand at its place to count as standing there,
// and how long it may take to get there: a bound that only ends a wait that
// would never succeed.
constexpr auto kStandTime = std::chrono::milliseconds(150);
constexpr auto kPlaceBound = std::chrono::seconds(30);

// One start of the program.
struct PlaceRun {
    bool mStartFullScreen = true;
    bool mAccelerated = false;
    bool mKept = false; // the place kept from an earlier run is set before the start
    int mRoundTrips = 0; // to full screen and back, after the window first stands
    bool mTickAcceleration = false; // the options' box, at the end

    std::string Text() const
    {
        return std::string(mStartFullScreen ? "f" : "w") + (mAccelerated ? "1" : "0") + (mKept ? "k" : "-")
            + std::to_string(mRoundTrips) + (mTickAcceleration ? "a" : "-");
    }
    static PlaceRun Parse(const std::string& text)
    {
        PlaceRun run;
        run.mStartFullScreen = text.size() > 0 && text[0] == 'f';
        run.mAccelerated = text.size() > 1 && text[1] == '1';
        run.mKept = text.size() > 2 && text[2] == 'k';
        run.mRoundTrips = text.size() > 3 ? text[3] - '0' : 0;
        run.mTickAcceleration = text.size() > 4 && text[4] == 'a';
        return run;
    }
};

// The system's messages and the application's own handled for a while, as
// its main loop would.
void HandleMessages(TestGameApp& app, int milliseconds)
{
    WindowSystem& windows = GetPlatform().GetWindows();
    for (int i = 0; i < milliseconds / 10; ++i) {
        Message message;
        while (windows.PeekMessage(message))
            app.MainWindowProc(message);
        app.ProcessQueuedMessages(false);
        usleep(10000);
    }
}

void AltEnter(TestGameApp& app)
{
    app.MainWindowProc({ app.mHWnd->Id(), WM_SYSKEYDOWN, VK_RETURN, 1 | KEY_LPARAM_ALT_HELD });
}

// Where the client area of the game's window stands on the screen once it
// has stood at the place wanted for a while (or where it is when the bound
// runs out), and the place the application keeps, as "x y keptX keptY".
std::string Observe(TestGameApp& app, XProbe& probe, int wantX, int wantY)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + kPlaceBound;
    auto standing = Clock::time_point::max();
    int x = -1;
    int y = -1;
    while (Clock::now() < end) {
        HandleMessages(app, 10);
        if (!probe.ScreenPosition(probe.FindWindow(app.mTitle), x, y) || x != wantX || y != wantY) {
            standing = Clock::time_point::max();
            continue;
        }
        if (standing == Clock::time_point::max())
            standing = Clock::now();
        else if (Clock::now() - standing >= kStandTime)
            break;
    }
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(app.mPreferredX) + " "
        + std::to_string(app.mPreferredY);
}

// The window's places through the run, one line each, in out; 0 when all
// went as planned, 77 when the machine gives no acceleration.
int RunPlaceHelper()
{
    const char* runText = std::getenv(kPlaceRunVariable);
    const char* want = std::getenv(kPlaceWantVariable);
    const char* out = std::getenv(kPlaceOutVariable);
    int wantX = -1;
    int wantY = -1;
    if (runText == nullptr || want == nullptr || out == nullptr
        || std::sscanf(want, "%d %d", &wantX, &wantY) != 2)
        return 2;
    const PlaceRun run = PlaceRun::Parse(runText);
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    InstallPlatform(platform.get());
    KolviTest::ResetGameGlobals();
    DataTree tree;
    PlayerProfile profile = MakeProfile("Ann", 1);
    profile.mFullscreen = run.mStartFullScreen ? 1 : 0;
    profile.mAcceleration = run.mAccelerated ? 1 : 0;
    tree.Write("profile.dat", ProfileFileBytes({ profile }, "Ann"));
    ScopedWorkingFolder folder(tree.Path());
    auto app = std::make_unique<TestGameApp>();
    app->mProgramFolderSet = true;
    if (run.mKept) {
        app->mPreferredX = kKeptX;
        app->mPreferredY = kKeptY;
    }
    XProbe probe;
    std::ofstream file(out);
    int result = 0;
    // The start takes the mode and the acceleration from the profile, the
    // place from the settings an earlier start left.
    app->Init();
    if (!app->mInitialized || app->mIsWindowed == run.mStartFullScreen || !probe.IsOpen())
        result = 3;
    else if (app->IsHardware3DOn() != run.mAccelerated)
        result = 77;
    if (result == 0) {
        app->mHWnd->Show(SHOW_NORMAL); // as the main loop's start does
        // Each trip to full screen ends once the window stands over the
        // whole screen.
        if (run.mStartFullScreen) {
            Observe(*app, probe, 0, 0);
            AltEnter(*app);
        }
        file << Observe(*app, probe, wantX, wantY) << "\n";
        for (int trip = 0; trip < run.mRoundTrips && app->mIsWindowed; ++trip) {
            AltEnter(*app);
            Observe(*app, probe, 0, 0);
            AltEnter(*app);
            file << Observe(*app, probe, wantX, wantY) << "\n";
        }
        if (run.mTickAcceleration && app->mIsWindowed) {
            // As the options' box switches it.
            app->ChangeScreenMode(true, !app->IsHardware3DOn(), false);
            if (app->IsHardware3DOn() == run.mAccelerated)
                std::printf("acceleration did not switch on this machine\n");
            file << Observe(*app, probe, wantX, wantY) << "\n";
        }
        if (!app->mIsWindowed)
            result = 4;
        // As the exit sequence does: the next start reads them.
        app->WriteSettings();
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

namespace {

// One start of the program on the server in a user folder of its own (a
// restart uses its first start's), checked line by line: each place it
// reports is the one wanted, and so is the place kept (or none is kept yet).
// False when the machine gives no acceleration.
bool RunAndCheck(const XvfbServer& server, const TempDir& dir, const std::string& user, const PlaceRun& run,
    int wantX, int wantY)
{
    SCOPED_TRACE(user + " " + run.Text());
    const std::string home = dir.File(user);
    for (const char* folder : { "/config", "/data", "/cache" })
        std::filesystem::create_directories(home + folder);
    const std::string out = dir.File(user + "-" + run.Text() + ".place");
    const char* asan = std::getenv("ASAN_OPTIONS");
    HelperOptions options;
    options.mRenderDriver = run.mAccelerated ? "opengl" : "software";
    options.mArguments = { "--gtest_filter=WindowPlaceXvfbHelper.Run" };
    options.mEnvironment = { std::string(kPlaceRunVariable) + "=" + run.Text(),
        std::string(kPlaceWantVariable) + "=" + std::to_string(wantX) + " " + std::to_string(wantY),
        std::string(kPlaceOutVariable) + "=" + out, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
        "XDG_RUNTIME_DIR=" + dir.Path(), "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
        "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : std::string()) + "detect_leaks=0" };
    const auto started = std::chrono::steady_clock::now();
    HelperRun helper(kPlaceHelperVariable, server.GetDisplay(), options);
    EXPECT_TRUE(helper.IsStarted());
    const int status = helper.Wait();
    std::printf("%s: %.2f s\n", run.Text().c_str(),
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (status == 77) {
        std::printf("no acceleration on this machine: %s not tried\n", run.Text().c_str());
        return false;
    }
    EXPECT_EQ(status, 0);
    std::ifstream file(out);
    const size_t lines = 1 + run.mRoundTrips + (run.mTickAcceleration ? 1 : 0);
    size_t line = 0;
    int x = -1;
    int y = -1;
    int keptX = -2;
    int keptY = -2;
    for (; line < lines && file >> x >> y >> keptX >> keptY; ++line) {
        SCOPED_TRACE("place " + std::to_string(line));
        EXPECT_EQ(x, wantX);
        EXPECT_EQ(y, wantY);
        // What the next start takes: this place, or none kept yet.
        if (keptX != -1 || keptY != -1) {
            EXPECT_EQ(keptX, wantX);
            EXPECT_EQ(keptY, wantY);
        }
    }
    EXPECT_EQ(line, lines);
    return true;
}

} // namespace

// Without a window manager, and under openbox.
class WindowPlaceXvfb : public ::testing::TestWithParam<bool> { };

TEST_P(WindowPlaceXvfb, AWindowStandsAtTheKeptPlaceOrCentredOnEveryRouteAndAtTheNextStart)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    const bool managed = GetParam();
    if (managed && !HasOpenbox())
        GTEST_SKIP() << "openbox is not installed";
    TempDir dir;
    chmod(dir.Path().c_str(), 0700);
    XvfbServer server(kScreen);
    ASSERT_TRUE(server.IsRunning());
    std::unique_ptr<WindowManagerRun> manager;
    if (managed) {
        manager = std::make_unique<WindowManagerRun>(server.GetDisplay(), dir.File("openbox"));
        ASSERT_TRUE(manager->IsRunning());
    }
    for (bool accelerated : { false, true }) {
        for (bool kept : { false, true }) {
            for (bool startFullScreen : { true, false }) {
                // Without acceleration, from a full screen start, one more
                // trip through full screen and the box ticked on at the end.
                const bool more = startFullScreen && !accelerated;
                PlaceRun run { startFullScreen, accelerated, kept, more ? 1 : 0, more };
                const int wantX = kept ? kKeptX : kCentredX;
                const int wantY = kept ? kKeptY : kCentredY;
                const std::string user = run.Text();
                if (!RunAndCheck(server, dir, user, run, wantX, wantY) || kept || !more)
                    continue;
                // The next start, windowed now, with the place the first one
                // kept, and a trip through full screen.
                run = { false, false, false, 1, false };
                RunAndCheck(server, dir, user, run, wantX, wantY);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowPlaceXvfb, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "NoWindowManager"; });
