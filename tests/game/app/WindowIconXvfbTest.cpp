#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "framework/graphics/MemoryImage.h"
#include "game/app/WindowIcon.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "support/x11/WindowManagerRun.h"
#include "support/x11/XProbe.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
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
// installed file).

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
constexpr int kAltEnters = 4;

// The game's window, looked for every 20 ms; each one seen for the first
// time has its icon read at once and compared with the game's.
class IconWatch {
public:
    explicit IconWatch(XProbe& probe)
        : mProbe(probe)
        , mTitle(KolviTest::GameWindowTitle())
    {
        const std::unique_ptr<Kolvi::MemoryImage> icon = Kolvi::MakeWindowIcon(Kolvi::kWindowIconSize);
        mWanted.assign(icon->GetBits(), icon->GetBits() + Kolvi::kWindowIconSize * Kolvi::kWindowIconSize);
    }

    // The game's window on the screen now; 0 when none.
    unsigned long Look()
    {
        const unsigned long window = mProbe.FindWindow(mTitle);
        if (window == 0 || !mSeen.insert(window).second)
            return window;
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        const std::string which = "window " + std::to_string(mSeen.size());
        if (!mProbe.WindowIcon(window, pixels, width, height)) {
            mProblems += which + ": no icon\n";
        } else if (width != Kolvi::kWindowIconSize || height != Kolvi::kWindowIconSize) {
            mProblems
                += which + ": an icon of " + std::to_string(width) + "x" + std::to_string(height) + "\n";
        } else if (pixels != mWanted) {
            mProblems += which + ": an icon that is not the game's picture\n";
        }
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
    std::vector<uint32_t> mWanted;
    std::set<unsigned long> mSeen;
    std::string mProblems;
};

} // namespace WindowIconXvfbRun

TEST(WindowIconXvfb, EveryWindowOfAFirstStartAndFourAltEntersCarriesTheGamesIcon)
{
    using namespace WindowIconXvfbRun;
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    if (!KolviTest::HasOpenbox())
        GTEST_SKIP() << "openbox is not installed";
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
