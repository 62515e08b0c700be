#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "game/foundation/Profiles.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"
#include "support/x11/WindowManagerRun.h"
#include "support/x11/XProbe.h"
#include "support/x11/XUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The real program on a virtual X server of the test's own, its music
// playing, at its main menu full screen under a window manager (openbox)
// and in play in a window on a bare server: SDL's sound thread faults while
// it mixes, the mixer's lock held for good (a library preloaded into the
// program wraps SDL's sound callback and faults there once the test says
// so). When the crash's window shows, the game's window no longer does:
// the player sees the crash, not a frozen game over it. The user closes the
// crash's window; the program ends by the fault's signal, its report
// written. Skipped where Xvfb is missing, the window manager's row where
// openbox is.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

// Bounds that only tell a hang from a slow machine; the way to the game's
// screens has the one of a start (ProgramRun.h).
constexpr int kSoundCrashWindowSeconds = 30;
constexpr int kSoundCrashEndSeconds = 30;

const char kSoundCrashWindowTitle[] = "Fatal Error!";
const char kSoundCrashPlayer[] = "Ann";

struct SoundCrashCase {
    const char* mName;
    bool mFullScreen;
    bool mWindowManager;
    bool mInPlay; // else at the main menu
};

void PrintTo(const SoundCrashCase& c, std::ostream* out)
{
    *out << c.mName;
}

const SoundCrashCase kSoundCrashCases[] = {
    { "FullScreenAtTheMainMenuUnderAWindowManager", true, true, false },
    { "WindowedInPlayOnABareServer", false, false, true },
};

class SoundCrash : public ::testing::TestWithParam<SoundCrashCase> { };

} // namespace

TEST_P(SoundCrash, TheCrashWindowShowsWithTheGameWindowGoneAndTheProgramEndsByTheFault)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    const SoundCrashCase& c = GetParam();
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    if (c.mWindowManager && !KolviTest::HasOpenbox())
        GTEST_SKIP() << "openbox is not installed";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::TempDir dir;
    std::unique_ptr<KolviTest::WindowManagerRun> manager;
    if (c.mWindowManager) {
        manager = std::make_unique<KolviTest::WindowManagerRun>(server.GetDisplay(), dir.File("openbox"));
        ASSERT_TRUE(manager->IsRunning());
    }

    const fs::path folder = fs::path(dir.Path()) / "vorns";
    const fs::path player = KolviTest::GameDataFolder(dir.Path());
    KolviTest::CopyProgramFolder(KOLVI_GAME_DATA_DIR, folder);
    fs::create_directories(player);
    Kolvi::PlayerProfile profile = KolviTest::MakeProfile(kSoundCrashPlayer, 1);
    profile.mFullscreen = c.mFullScreen ? 1 : 0;
    // Adventure's first game: its difficulty leads to the help, whose "OK"
    // starts the level.
    profile.mMaxStage[Kolvi::MODE_ADVENTURE] = 1;
    profile.mMaxLevel[Kolvi::MODE_ADVENTURE] = 1;
    std::ofstream(player / "profile.dat", std::ios::binary)
        << KolviTest::ProfileFileBytes({ profile }, kSoundCrashPlayer);
    const std::string trigger = dir.File("fault-now");
    std::vector<std::string> environment = KolviTest::DisplayEnvironment(server.GetDisplay(), dir.Path());
    environment.push_back(std::string("LD_PRELOAD=") + KOLVI_TEST_SOUND_FAULT_LIBRARY);
    environment.push_back("KOLVI_TEST_SOUND_FAULT_FILE=" + trigger);

    ProgramRun run((folder / "vorns").string(), {}, environment, dir.File("stderr.txt"), dir.Path());
    ASSERT_TRUE(run.Started());
    const KolviTest::GroupEnd end { run.Pid() };
    const auto said = [&run]() { return "\nthe program said:\n" + run.Stderr(); };
    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    const unsigned long game = KolviTest::WaitForMenuWindow(probe, run, KolviTest::kProgramRunSeconds);
    ASSERT_NE(game, 0u) << "no main menu" << said();
    KolviTest::XUser user(server.GetDisplay());
    if (c.mInPlay) {
        const std::string notPlaying
            = KolviTest::PlayFirstLevel(probe, user, run, game, KolviTest::kProgramRunSeconds);
        ASSERT_EQ(notPlaying, "") << said();
    }

    std::ofstream(trigger) << "now";
    // The first look that finds the crash's window notes what else shows.
    unsigned long crash = 0;
    bool gameShows = false;
    KolviTest::WaitFor(kSoundCrashWindowSeconds, [&]() {
        crash = probe.FindWindow(kSoundCrashWindowTitle);
        if (crash != 0)
            gameShows = probe.FindWindow(KolviTest::GameWindowTitle()) != 0;
        return crash != 0 || !run.Running();
    });
    ASSERT_NE(crash, 0u) << "no crash window" << said();
    EXPECT_FALSE(gameShows) << "the game's window still shows over the desktop";

    user.AskToClose(crash);
    run.Wait(kSoundCrashEndSeconds);
    EXPECT_EQ(run.EndSignal(), SIGSEGV) << said();
    const std::string report = KolviTest::ReadFileBytes((player / "crash.txt").string());
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report << said();
}

INSTANTIATE_TEST_SUITE_P(Screens, SoundCrash, ::testing::ValuesIn(kSoundCrashCases),
    [](const ::testing::TestParamInfo<SoundCrashCase>& info) { return std::string(info.param.mName); });
