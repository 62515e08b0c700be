#include "ShownWindow.h"
#include "platform/posix/PosixClock.h"
#include "platform/sdl/windows/SdlWindowSystem.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "support/x11/WindowManagerRun.h"
#include "support/x11/XProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

// A framed window's place is its client area's, with a window manager's
// frame around it or none: the system's windows on a virtual X server of
// the test's own, bare and under openbox (which puts a new window's frame
// where the window was asked to stand). A helper run of this program makes
// the windows and reads their places from the server.

namespace SdlWindowPlaceXvfb {

using namespace Kolvi;

const char kHelperVariable[] = "KOLVI_WINDOW_PLACE_PLATFORM_HELPER";
const char kManagedVariable[] = "KOLVI_WINDOW_PLACE_MANAGED";

// The pump run until the window's client area has stood at (x, y) for a
// while, within a bound that only ends a wait that would never succeed;
// empty when it did, else where it stood.
std::string StandsAt(
    SdlWindowSystem& windows, KolviTest::XProbe& probe, const std::string& title, int x, int y)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(30);
    auto standing = Clock::time_point::max();
    int seenX = -1;
    int seenY = -1;
    while (Clock::now() < end) {
        Message message;
        while (windows.PeekMessage(message)) { }
        if (probe.ScreenPosition(probe.FindWindow(title), seenX, seenY) && seenX == x && seenY == y) {
            if (standing == Clock::time_point::max())
                standing = Clock::now();
            else if (Clock::now() - standing >= std::chrono::milliseconds(150))
                return {};
        } else {
            standing = Clock::time_point::max();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return title + " stands at " + std::to_string(seenX) + "," + std::to_string(seenY) + ", not at "
        + std::to_string(x) + "," + std::to_string(y);
}

std::unique_ptr<Window> MakeShown(SdlWindowSystem& windows, const std::string& title, int x, int y)
{
    return KolviTest::MakeShownWindow(windows, WINDOW_KIND_FRAMED, title, x, y);
}

int RunHelper()
{
    const bool managed = std::getenv(kManagedVariable) != nullptr;
    PosixClock clock;
    SdlWindowSystem windows(clock);
    KolviTest::XProbe probe;
    if (!windows.StartVideo() || !probe.IsOpen())
        return 2;
    std::string problems;
    const auto check = [&problems](const std::string& problem) {
        if (!problem.empty())
            problems += problem + "\n";
    };
    // The first framed window, while no frame is known yet.
    std::unique_ptr<Window> first = MakeShown(windows, "first", 100, 70);
    check(StandsAt(windows, probe, "first", 100, 70));
    // Moved on the screen, and reporting the place it was moved to.
    first->SetClientPosition(300, 200);
    check(StandsAt(windows, probe, "first", 300, 200));
    const PlatformPoint reported = first->GetNormalClientPosition();
    if (reported.mX != 300 || reported.mY != 200)
        check("first reports " + std::to_string(reported.mX) + "," + std::to_string(reported.mY));
    first.reset();
    // The frame windows get from now on: a window manager's, or none.
    const FrameSize frame = windows.GetFrameSize(WINDOW_KIND_FRAMED);
    if ((frame.mTop > 0) != managed)
        check("the frame known has a top of " + std::to_string(frame.mTop));
    // Another one where the first was made, its frame known by now.
    std::unique_ptr<Window> again = MakeShown(windows, "again", 100, 70);
    check(StandsAt(windows, probe, "again", 100, 70));
    again.reset();
    // Asked to stand too near the top for its frame: the frame stays on the
    // screen.
    std::unique_ptr<Window> top = MakeShown(windows, "top", 100, 5);
    check(StandsAt(windows, probe, "top", 100, std::max(5, frame.mTop)));
    std::fputs(problems.c_str(), stderr);
    return problems.empty() ? 0 : 1;
}

const KolviTest::HelperMode gHelperMode(kHelperVariable, RunHelper);

} // namespace SdlWindowPlaceXvfb

class SdlWindowPlaceXvfbTest : public ::testing::TestWithParam<bool> { };

TEST_P(SdlWindowPlaceXvfbTest, AFramedWindowStandsWhereItsClientAreaWasPut)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    const bool managed = GetParam();
    if (managed && !KolviTest::HasOpenbox())
        GTEST_SKIP() << "openbox is not installed";
    KolviTest::TempDir dir;
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    std::unique_ptr<KolviTest::WindowManagerRun> manager;
    if (managed) {
        manager = std::make_unique<KolviTest::WindowManagerRun>(server.GetDisplay(), dir.File("openbox"));
        ASSERT_TRUE(manager->IsRunning());
    }
    KolviTest::HelperOptions options;
    options.mEnvironment = { "HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("config"),
        "XDG_DATA_HOME=" + dir.File("data"), "XDG_CACHE_HOME=" + dir.File("cache"),
        "XDG_RUNTIME_DIR=" + dir.Path() };
    if (managed)
        options.mEnvironment.push_back(std::string(SdlWindowPlaceXvfb::kManagedVariable) + "=1");
    KolviTest::HelperRun helper(SdlWindowPlaceXvfb::kHelperVariable, server.GetDisplay(), options);
    ASSERT_TRUE(helper.IsStarted());
    EXPECT_EQ(helper.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SdlWindowPlaceXvfbTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "NoWindowManager"; });
