#include "ShownWindow.h"
#include "platform/posix/PosixClock.h"
#include "platform/sdl/windows/SdlWindowSystem.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The system's window system keeps the icon it is given and puts it on its
// windows: on those already on the screen, and on each one made afterwards,
// framed or full screen, before it first shows. A helper run of this program
// makes the windows on a virtual X server of the test's own and reads their
// icons from the server.

namespace SdlWindowIconXvfb {

using namespace Kolvi;

const char kHelperVariable[] = "KOLVI_WINDOW_ICON_PLATFORM_HELPER";

// A picture no default could give: each pixel its own value.
std::vector<uint32_t> Picture(int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    return pixels;
}

int RunHelper()
{
    PosixClock clock;
    SdlWindowSystem windows(clock);
    KolviTest::XProbe probe;
    if (!windows.StartVideo() || !probe.IsOpen())
        return 2;
    std::string problems;
    const auto check = [&problems](const std::string& which, const std::string& problem) {
        if (!problem.empty())
            problems += which + ": " + problem + "\n";
    };
    constexpr int kWidth = 32;
    constexpr int kHeight = 24;
    const std::vector<uint32_t> picture = Picture(kWidth, kHeight);

    // On the screen before the icon: it gets it once given.
    std::unique_ptr<Window> hidden = windows.CreateWindow({ WINDOW_KIND_MESSAGE_ONLY, "hidden" });
    std::unique_ptr<Window> before
        = KolviTest::MakeShownWindow(windows, WINDOW_KIND_FRAMED, "before", 100, 100);
    const unsigned long beforeId = probe.FindWindow("before");
    if (beforeId == 0)
        return 3;
    check("before, without an icon given",
        probe.IconProblem(beforeId, picture, kWidth, kHeight) == "no icon" ? std::string() : "an icon");
    windows.SetWindowIcon(picture.data(), kWidth, kHeight);
    std::string problem;
    KolviTest::WaitFor(10, [&]() {
        problem = probe.IconProblem(beforeId, picture, kWidth, kHeight);
        return problem.empty();
    });
    check("before", problem);

    // Made afterwards: each carries it as soon as it is on the screen.
    for (const WindowKind kind : { WINDOW_KIND_FRAMED, WINDOW_KIND_FULLSCREEN }) {
        const std::string title = kind == WINDOW_KIND_FRAMED ? "framed" : "full screen";
        std::unique_ptr<Window> made = KolviTest::MakeShownWindow(windows, kind, title, 100, 100);
        const unsigned long id = probe.FindWindow(title);
        check(title, id == 0 ? "not on the screen" : probe.IconProblem(id, picture, kWidth, kHeight));
    }
    std::fputs(problems.c_str(), stderr);
    return problems.empty() ? 0 : 1;
}

const KolviTest::HelperMode gHelperMode(kHelperVariable, RunHelper);

} // namespace SdlWindowIconXvfb

TEST(SdlWindowIconXvfb, TheIconGoesOnTheWindowsOnTheScreenAndOnEachOneMadeBeforeItShows)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::TempDir dir;
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::HelperOptions options;
    options.mEnvironment = { "HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.File("config"),
        "XDG_DATA_HOME=" + dir.File("data"), "XDG_CACHE_HOME=" + dir.File("cache"),
        "XDG_RUNTIME_DIR=" + dir.Path() };
    KolviTest::HelperRun helper(SdlWindowIconXvfb::kHelperVariable, server.GetDisplay(), options);
    ASSERT_TRUE(helper.IsStarted());
    EXPECT_EQ(helper.Wait(), 0);
}
