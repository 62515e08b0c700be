#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/game/GameAppTestSupport.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The real program on a virtual X server, as a player meets it after
// ./run.sh: a copy of the program folder without player files, the system's
// clock, started from another folder. It must reach the main menu, end on a
// termination request with status 0, and never start a browser: PATH leads
// first to a stand-in for xdg-open that only notes its calls. Skipped where
// xvfb-run is missing.

namespace {

namespace fs = std::filesystem;
using KolviTest::CopyProgramFolder;
using KolviTest::PoleShare;
using KolviTest::ProgramRun;

// On an idle machine the menu is in view after 9 to 11 s (the logos take
// some 820 updates at 100 a second); the bounds only tell a hang from a
// start slowed by a busy machine, and a sanitizer build draws several times
// slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMenuSeconds = 90;
#else
constexpr int kMenuSeconds = 30;
#endif
constexpr int kEndSeconds = 5;

} // namespace

TEST(XvfbSmoke, TheProgramReachesTheMainMenuEndsOnTerminationAndOpensNoBrowser)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (KolviTest::FindInPath("xvfb-run").empty() || !KolviTest::HasXvfb())
        GTEST_SKIP() << "xvfb-run is missing";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());

    KolviTest::TempDir dir;
    const fs::path folder = fs::path(dir.Path()) / "vorns";
    CopyProgramFolder(KOLVI_GAME_DATA_DIR, folder);
    const fs::path bin = fs::path(dir.Path()) / "bin";
    fs::create_directories(bin);
    fs::copy_file(KOLVI_XDG_OPEN_STANDIN, bin / "xdg-open");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const fs::path calls = bin / "xdg-open.calls";
    const fs::path elsewhere = fs::path(dir.Path()) / "home";
    fs::create_directories(elsewhere);

    // The program's leaks are checked headless and in-process.
    const char* path = std::getenv("PATH");
    std::vector<std::string> environment = KolviTest::DisplayEnvironment(server.GetDisplay(), dir.Path());
    environment.push_back("PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    ProgramRun run((folder / "vorns").string(), {}, environment, dir.File("stderr.txt"), elsewhere.string());
    ASSERT_TRUE(run.Started());

    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    // A look every half second: reading the whole screen costs the server
    // and this test time the program needs on a small machine.
    int share = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::seconds(kMenuSeconds);
    bool menu = false;
    while (!menu && run.Running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<uint32_t> screen;
        int width = 0;
        int height = 0;
        if (probe.Grab(0, screen, width, height))
            share = PoleShare(screen, width, height);
        // A look that ends past the bound does not count.
        menu = share >= 80 && std::chrono::steady_clock::now() <= deadline;
    }
    ASSERT_TRUE(menu && run.Running()) << "pole share " << share << "%\n" << run.Stderr();
    std::printf("main menu after %.1f s\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kEndSeconds), 0) << run.Stderr();
    EXPECT_EQ(run.Stderr().find("FATAL ERROR"), std::string::npos) << run.Stderr();
    EXPECT_FALSE(fs::exists(calls)) << KolviTest::ReadFileBytes(calls.string());
}

// In full screen a box shown without an owner (a picture the logo screen
// lacks) still belongs to the game's window: the window manager is asked to
// keep it above it, it lies above it and shows on the screen, and the keys
// answer it. Without a window manager (as here) nobody else would stack it.
TEST(XvfbSmoke, AnErrorBoxInFullScreenStaysAboveTheGameAndIsAnswered)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is missing";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::TempDir dir;
    const fs::path folder = fs::path(dir.Path()) / "vorns";
    CopyProgramFolder(KOLVI_GAME_DATA_DIR, folder);
    fs::remove(folder / "data/images/comp_l/comp_logo.png");

    ProgramRun run((folder / "vorns").string(), {}, KolviTest::DisplayEnvironment(server.GetDisplay(), dir.Path()),
        dir.File("stderr.txt"), dir.Path());
    ASSERT_TRUE(run.Started());
    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());

    unsigned long box = 0;
    std::string problem = "no window titled \"Error\"";
    KolviTest::WaitFor(kMenuSeconds, [&]() {
        box = probe.FindWindow("Error");
        if (box != 0)
            problem = KolviTest::CheckTextWindowDrawn(probe, box, 200, 60, 100);
        return (box != 0 && problem.empty()) || !run.Running();
    });
    // Each failure says what it saw and what the program said.
    const auto said = [&run]() { return "\nthe program said:\n" + run.Stderr(); };
    ASSERT_TRUE(problem.empty() && run.Running())
        << problem << (run.Running() ? "" : "; the program has ended") << said();

    const unsigned long game = probe.TransientFor(box);
    ASSERT_NE(game, 0u) << "the box belongs to no window" << said();
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(probe.Grab(game, pixels, width, height)) << "the box's owner cannot be read" << said();
    EXPECT_EQ(width, probe.ScreenWidth()) << "the box's owner is not the full-screen game window" << said();
    EXPECT_EQ(height, probe.ScreenHeight()) << "the box's owner is not the full-screen game window" << said();
    EXPECT_TRUE(probe.IsAbove(box, game)) << "the box lies below the game window" << said();
    // What the player sees where the box lies is the box.
    ASSERT_TRUE(probe.GrabOnScreen(box, pixels, width, height)) << "the box lies off the screen" << said();
    EXPECT_EQ(KolviTest::CheckTextPixels(pixels, width, height, 200, 60, 100), "")
        << "the screen where the box lies" << said();

    // Return answers it; a key sent before the box listened is sent again.
    int keys = 0;
    EXPECT_TRUE(KolviTest::WaitFor(20, [&]() {
        const unsigned long shown = probe.FindWindow("Error");
        if (shown != 0) {
            probe.SendKey(shown, XK_Return);
            ++keys;
        }
        return shown == 0;
    })) << "the box is still up after " << keys << " presses of Return" << said();
    // The box came up at start, before the main loop, where a termination
    // request still ends the program by the signal: once answered, the start
    // goes on into its loop, and the request waits for that.
    // Still loading: the end waits for the loading thread's current item.
    // The box's window went just before: an X error about it would end the
    // program with status 1.
    EXPECT_TRUE(KolviTest::WaitFor(
        kMenuSeconds, [&]() { return KolviTest::CatchesSignal(run.Pid(), SIGTERM) || !run.Running(); }));
    ASSERT_TRUE(run.Signal(SIGTERM)) << "the program ended before the termination request" << said();
    EXPECT_EQ(run.Wait(kMenuSeconds), 0)
        << "the exit status after the termination request (-1: no end of its own)" << said();
}

namespace {

// Whether the window's picture changes within the given time, looking every
// 250 ms (each look after the nudge, where one is given); false also when it
// cannot be read.
bool ChangesWithin(KolviTest::XProbe& probe, unsigned long window, std::chrono::milliseconds time,
    const std::function<void()>& nudge = nullptr)
{
    std::vector<uint32_t> first;
    int width = 0;
    int height = 0;
    if (!probe.Grab(window, first, width, height))
        return false;
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        if (nudge)
            nudge();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::vector<uint32_t> now;
        if (probe.Grab(window, now, width, height) && now != first)
            return true;
    }
    return false;
}

} // namespace

// Windowed, the program stops updating and drawing once the player has been
// idle about as long as the X server's screen-saver timeout (less 2 s), so
// that the desktop's saver can start; input brings it back. The main menu
// never stands still while the program runs (its flock and palm leaves
// move), so a picture that stands still for seconds is a program that does
// not draw. The server's own saver is held back by the test, so that the
// screen stays readable; the timeout still shows.
TEST(XvfbSmoke, IdleThePicturesStopAfterTheSaverTimeoutAndInputBringsThemBack)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is missing";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    // The idle limit becomes 1 s.
    probe.SetScreenSaver(3);
    probe.SuspendScreenSaver(true);

    KolviTest::TempDir dir;
    const fs::path folder = fs::path(dir.Path()) / "vorns";
    CopyProgramFolder(KOLVI_GAME_DATA_DIR, folder);
    // Idle blanking is for windowed play only.
    Kolvi::PlayerProfile profile = KolviTest::MakeProfile("Ann", 1);
    profile.mFullscreen = 0;
    const fs::path player = KolviTest::GameDataFolder(dir.Path());
    fs::create_directories(player);
    std::ofstream(player / "profile.dat", std::ios::binary) << KolviTest::ProfileFileBytes({ profile }, "Ann");
    ProgramRun run((folder / "vorns").string(), {}, KolviTest::DisplayEnvironment(server.GetDisplay(), dir.Path()),
        dir.File("stderr.txt"), dir.Path());
    ASSERT_TRUE(run.Started());

    // To the main menu with the mouse moving all along: never idle.
    const std::string title = KolviTest::GameWindowTitle();
    unsigned long window = 0;
    int share = 0;
    int step = 0;
    KolviTest::WaitFor(kMenuSeconds, [&]() {
        window = probe.FindWindow(title);
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (window != 0) {
            probe.MovePointer(window, 10 + (++step % 2), 10);
            if (probe.Grab(window, pixels, width, height))
                share = PoleShare(pixels, width, height);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return share >= 80 || !run.Running();
    });
    ASSERT_TRUE(share >= 80 && run.Running()) << "pole share " << share << "%\n" << run.Stderr();
    // The pointer moves on while the picture is looked at: the program is
    // never idle then, however slowly it draws.
    const auto moving = [&]() { probe.MovePointer(window, 10 + (++step % 2), 10); };
    EXPECT_TRUE(ChangesWithin(probe, window, std::chrono::seconds(20), moving)) << "the main menu stands still";

    // Idle: within a few seconds the picture stands still, and stays so.
    bool still = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!still && std::chrono::steady_clock::now() < end)
        still = !ChangesWithin(probe, window, std::chrono::seconds(3));
    EXPECT_TRUE(still) << "the program draws on while idle";

    // The mouse moves: it draws again.
    EXPECT_TRUE(ChangesWithin(probe, window, std::chrono::seconds(20), moving))
        << "input does not bring the program back";

    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kEndSeconds), 0) << run.Stderr();
}
