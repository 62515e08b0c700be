#include "ProgramBoxes.h"
#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "framework/graphics/MemoryImage.h"
#include "game/app/WindowIcon.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "support/x11/WindowManagerRun.h"
#include "support/x11/XProbe.h"
#include "support/x11/XUser.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The real program under a window manager (openbox, which shows a window's
// icon in its title bar and its window list), as a new player meets it: the
// first start comes up full screen, and each Alt+Enter makes the window
// anew. Every window the program shows carries the game's icon the moment
// it is seen on the screen: _NET_WM_ICON, 32 x 32, the picture the icon
// theme gets at that size (which the install test checks against the
// installed file). So do the windows the program paints itself, on a
// server without the fonts SDL's own box asks for: the start's fatal error
// box, a box above the game, and the crash's window, which the program
// shows in a process of its own.

namespace WindowIconXvfbRun {

using KolviTest::ProgramRun;
using KolviTest::XProbe;

// Only a hang gets near them; a sanitizer build draws several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMenuSeconds = 90;
constexpr int kSwitchSeconds = 60;
#else
constexpr int kMenuSeconds = 30;
constexpr int kSwitchSeconds = 20;
#endif
constexpr int kEndSeconds = 10;
// A crash's end writes its report first.
constexpr int kOwnWindowEndSeconds = 30;
constexpr int kAltEnters = 4;

// Why the program cannot be run here under a window manager on a server
// of the test's own; null when it can.
const char* WhatThisMachineLacks()
{
#if defined(__SANITIZE_THREAD__)
    return "not part of the ThreadSanitizer pass";
#else
    if (!KolviTest::HasXvfb())
        return "Xvfb is not installed";
    if (!KolviTest::HasOpenbox())
        return "openbox is not installed";
    return nullptr;
#endif
}

// Empty when the window carries the game's icon; else what it carries.
std::string GameIconProblem(XProbe& probe, unsigned long window)
{
    const std::unique_ptr<Kolvi::MemoryImage> icon = Kolvi::MakeWindowIcon(Kolvi::kWindowIconSize);
    const std::vector<uint32_t> wanted(
        icon->GetBits(), icon->GetBits() + Kolvi::kWindowIconSize * Kolvi::kWindowIconSize);
    return probe.IconProblem(window, wanted, Kolvi::kWindowIconSize, Kolvi::kWindowIconSize);
}

// The game's window, looked for every 20 ms; each one seen for the first
// time has its icon read at once and compared with the game's.
class IconWatch {
public:
    explicit IconWatch(XProbe& probe)
        : mProbe(probe)
        , mTitle(KolviTest::GameWindowTitle())
    {
    }

    // The game's window on the screen now; 0 when none.
    unsigned long Look()
    {
        const unsigned long window = mProbe.FindWindow(mTitle);
        if (window == 0 || !mSeen.insert(window).second)
            return window;
        const std::string problem = GameIconProblem(mProbe, window);
        if (!problem.empty())
            mProblems += "window " + std::to_string(mSeen.size()) + ": " + problem + "\n";
        return window;
    }

    // Waits until a window other than before shows the main menu in the
    // mode wanted (full screen: as large as the screen; else the game's
    // 800 x 600), at most seconds; the window, 0 at the bound or when the
    // program ends first. Its picture is read every 250 ms at most.
    unsigned long WaitForMenu(ProgramRun& run, unsigned long before, bool fullScreen, int seconds)
    {
        unsigned long shown = 0;
        auto lastGrab = std::chrono::steady_clock::time_point();
        KolviTest::WaitFor(seconds, [&]() {
            const unsigned long window = Look();
            const auto now = std::chrono::steady_clock::now();
            if (window == 0 || window == before || now - lastGrab < std::chrono::milliseconds(250))
                return !run.Running();
            lastGrab = now;
            std::vector<uint32_t> pixels;
            int width = 0;
            int height = 0;
            if (!mProbe.Grab(window, pixels, width, height))
                return !run.Running();
            const bool inMode = fullScreen ? width == mProbe.ScreenWidth() && height == mProbe.ScreenHeight()
                                           : width == 800 && height == 600;
            if (inMode && KolviTest::PoleShare(pixels, width, height) >= 80)
                shown = window;
            return shown != 0 || !run.Running();
        });
        return run.Running() ? shown : 0;
    }

    size_t Seen() const { return mSeen.size(); }
    const std::string& Problems() const { return mProblems; }

private:
    XProbe& mProbe;
    std::string mTitle;
    std::set<unsigned long> mSeen;
    std::string mProblems;
};

} // namespace WindowIconXvfbRun

TEST(WindowIconXvfb, EveryWindowOfAFirstStartAndFourAltEntersCarriesTheGamesIcon)
{
    using namespace WindowIconXvfbRun;
    if (const char* missing = WhatThisMachineLacks())
        GTEST_SKIP() << missing;
    KolviTest::TempDir dir;
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::WindowManagerRun manager(server.GetDisplay(), dir.File("openbox"));
    ASSERT_TRUE(manager.IsRunning());
    XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());

    ProgramRun run(KOLVI_VORNS_PROGRAM, {}, KolviTest::DisplayEnvironment(server.GetDisplay(), dir.Path()),
        dir.File("stderr.txt"), dir.Path());
    ASSERT_TRUE(run.Started());
    const KolviTest::GroupEnd end { run.Pid() };
    const auto said = [&run]() { return "\nthe program said:\n" + run.Stderr(); };

    IconWatch watch(probe);
    // A first start: full screen.
    bool fullScreen = true;
    unsigned long window = watch.WaitForMenu(run, 0, fullScreen, kMenuSeconds);
    ASSERT_NE(window, 0u) << "no main menu in full screen" << said();
    for (int press = 1; press <= kAltEnters; ++press) {
        probe.SendKeys(window, { XK_Alt_L, XK_Return });
        fullScreen = !fullScreen;
        window = watch.WaitForMenu(run, window, fullScreen, kSwitchSeconds);
        ASSERT_NE(window, 0u) << "no new window " << (fullScreen ? "in full screen" : "framed")
                              << " after Alt+Enter " << press << "\n"
                              << watch.Problems() << said();
    }
    EXPECT_GE(watch.Seen(), static_cast<size_t>(1 + kAltEnters));
    EXPECT_EQ(watch.Problems(), "") << watch.Seen() << " windows seen" << said();

    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kEndSeconds), 0) << said();
}

namespace WindowIconXvfbRun {

// How a window the program paints itself comes up.
enum class OwnWindowWay {
    // The start's fatal error box: the resource manifest is missing.
    MissingManifest,
    // The video statistics box of the developer keys, above the main menu.
    VideoStatistics,
    // The crash's window, after a fault at the main menu.
    Crash,
};

struct OwnWindowCase {
    const char* mName;
    OwnWindowWay mWay;
    const char* mTitle;
    // The signal that ends the program once the window has been looked at
    // (0: it exits).
    int mEndSignal;
};

void PrintTo(const OwnWindowCase& c, std::ostream* out)
{
    *out << c.mName;
}

const OwnWindowCase kOwnWindowCases[] = {
    { "TheStartsFatalErrorBox", OwnWindowWay::MissingManifest, "FATAL ERROR", SIGTERM },
    { "TheVideoStatisticsBox", OwnWindowWay::VideoStatistics, "Video Stats", 0 },
    { "TheCrashWindow", OwnWindowWay::Crash, "Fatal Error!", SIGSEGV },
};

} // namespace WindowIconXvfbRun

class OwnWindowIcon : public ::testing::TestWithParam<WindowIconXvfbRun::OwnWindowCase> { };

TEST_P(OwnWindowIcon, TheWindowCarriesTheGamesIconWhenItFirstShows)
{
    using namespace WindowIconXvfbRun;
    if (const char* missing = WhatThisMachineLacks())
        GTEST_SKIP() << missing;
    const OwnWindowCase& c = GetParam();
    KolviTest::BoxProgram program;
    // The server's built-in fonts alone: the program paints its boxes.
    const std::unique_ptr<KolviTest::XvfbServer> server = KolviTest::BoxServer(false, program.mDir);
    ASSERT_TRUE(server->IsRunning());
    KolviTest::WindowManagerRun manager(server->GetDisplay(), program.mDir.File("openbox"));
    ASSERT_TRUE(manager.IsRunning());
    XProbe probe(server->GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    if (c.mWay == OwnWindowWay::MissingManifest)
        std::filesystem::remove(program.mFolder / "data/data.xml");

    std::unique_ptr<ProgramRun> run = program.Start(server->GetDisplay(), "stderr.txt");
    ASSERT_TRUE(run->Started());
    const KolviTest::GroupEnd end { run->Pid() };
    const auto said = [&run]() { return "\nthe program said:\n" + run->Stderr(); };
    if (c.mWay != OwnWindowWay::MissingManifest) {
        const unsigned long game = KolviTest::WaitForMenuWindow(probe, *run, KolviTest::kProgramRunSeconds);
        ASSERT_NE(game, 0u) << "no main menu" << said();
        if (c.mWay == OwnWindowWay::Crash) {
            ASSERT_TRUE(run->Signal(SIGSEGV));
        } else {
            // The developer keys on (Ctrl+Alt+D), then the video statistics (F8).
            probe.SendKeys(game, { XK_Control_L, XK_Alt_L, XK_d });
            probe.SendKey(game, XK_F8);
        }
    }
    // Its icon is read the moment it is first seen on the screen.
    unsigned long window = 0;
    KolviTest::WaitFor(KolviTest::kProgramRunSeconds, [&]() {
        window = probe.FindWindow(c.mTitle);
        return window != 0 || !run->Running();
    });
    ASSERT_NE(window, 0u) << "no window \"" << c.mTitle << "\"" << said();
    EXPECT_EQ(GameIconProblem(probe, window), "") << said();
    if (c.mWay != OwnWindowWay::Crash) {
        EXPECT_FALSE(KolviTest::IsBoxForked(*run));
    }

    // The user closes the crash's window; a box goes with the program,
    // asked to end.
    if (c.mWay == OwnWindowWay::Crash) {
        KolviTest::XUser(server->GetDisplay()).AskToClose(window);
    } else {
        ASSERT_TRUE(run->Signal(SIGTERM));
    }
    run->Wait(kOwnWindowEndSeconds);
    EXPECT_EQ(run->EndSignal(), c.mEndSignal) << said();
}

INSTANTIATE_TEST_SUITE_P(Windows, OwnWindowIcon, ::testing::ValuesIn(WindowIconXvfbRun::kOwnWindowCases),
    [](const ::testing::TestParamInfo<WindowIconXvfbRun::OwnWindowCase>& info) {
        return std::string(info.param.mName);
    });
