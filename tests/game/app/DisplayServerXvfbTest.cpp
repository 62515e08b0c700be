#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/WrittenFiles.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"
#include "support/x11/XProbe.h"
#include "support/x11/XUser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// The real program when its X server stops answering or goes away under it,
// on a virtual X server of the test's own: a fault while the display does
// not answer is still reported and ends the program by its signal; a server
// that goes away (at the main menu, in play, while a box asks the exit's
// question, also after the game was killed while the box was up) ends every
// process of the program within seconds, through the program's own end:
// status 1, one line on stderr, the profile written whole, no crash report;
// the settings, the profile and the recorded demo are put on the disk in
// that order, each once. Skipped where Xvfb is missing.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;
using KolviTest::WrittenFiles;
using KolviTest::XUser;

// Bounds that only tell a hang from a slow machine: the main menu is in
// view after some 10 s on an idle machine, several times later under a
// sanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kServerMenuSeconds = 90;
#else
constexpr int kServerMenuSeconds = 45;
#endif
constexpr int kServerStepSeconds = 20;
// What the program's end may take once the server has gone.
constexpr int kServerEndSeconds = 10;
// What the crash handler may take once the fault is raised.
constexpr int kServerCrashSeconds = 30;

const char kLostLine[] = "The connection to the display server was lost: the program ends.\n";
const char kQuestionTitle[] = " Hardware Acceleration Confirmation";
const char kPlayerName[] = "Ann";

using KolviTest::ChildrenOf;
using KolviTest::LiveProcessesOfGroup;
using KolviTest::ProcFile;

// The program in a folder of its own, with one player whose profile says
// how it starts, on a server of the test's own, recording a demo.
struct ProgramOnServer {
    KolviTest::TempDir mDir;
    fs::path mFolder = fs::path(mDir.Path()) / "vorns";
    // The player's files: profiles, the demo, the crash report.
    fs::path mPlayer = KolviTest::GameDataFolder(mDir.Path());

    explicit ProgramOnServer(bool acceleration)
    {
        KolviTest::CopyProgramFolder(KOLVI_GAME_DATA_DIR, mFolder);
        fs::create_directories(mPlayer);
        // Windowed: the game's points are the window's. Adventure's first
        // game: its difficulty leads to the help, whose "OK" starts the level.
        Kolvi::PlayerProfile profile = KolviTest::MakeProfile(kPlayerName, 1);
        profile.mFullscreen = 0;
        profile.mAcceleration = acceleration ? 1 : 0;
        profile.mMaxStage[Kolvi::MODE_ADVENTURE] = 1;
        profile.mMaxLevel[Kolvi::MODE_ADVENTURE] = 1;
        std::ofstream(mPlayer / "profile.dat", std::ios::binary)
            << KolviTest::ProfileFileBytes({ profile }, kPlayerName);
    }

    std::unique_ptr<ProgramRun> Start(const std::string& display)
    {
        return std::make_unique<ProgramRun>((mFolder / "vorns").string(), std::vector<std::string> { "-record" },
            KolviTest::DisplayEnvironment(display, mDir.Path()), mDir.File("stderr.txt"), mDir.Path());
    }

    // Empty when the profile file still holds the one player, whole: a
    // normal exit writes it again, as it was read.
    std::string ProfileProblem() const
    {
        const std::string bytes = KolviTest::ReadFileBytes((mPlayer / "profile.dat").string());
        if (bytes.size() != Kolvi::kProfileFileHeaderSize + Kolvi::kPlayerProfileSize)
            return "profile.dat holds " + std::to_string(bytes.size()) + " bytes";
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        const Kolvi::ProfileFileHeader header = Kolvi::DecodeProfileFileHeader(data);
        const Kolvi::PlayerProfile player = Kolvi::DecodePlayerProfile(data + Kolvi::kProfileFileHeaderSize);
        if (header.mCount != 1 || std::strcmp(header.mCurrentName, kPlayerName) != 0
            || std::strcmp(player.mName, kPlayerName) != 0 || player.mFullscreen != 0)
            return "profile.dat does not read back as the one windowed player";
        return {};
    }

    bool HasCrashReport() const { return fs::exists(mPlayer / "crash.txt"); }

    // The folder of the settings file (the data file's prefix and the
    // product name), which the start has made.
    std::string SettingsFolder() const { return KolviTest::GameConfigFolder(mDir.Path()); }
};

enum class LossStage { MainMenu, InPlay, ExitQuestion };

struct ServerLossCase {
    const char* mName;
    LossStage mStage;
    // The server has fonts for SDL's own box, which it shows in a forked
    // process.
    bool mServerFonts;
    // The game is killed with SIGKILL while its box is up, before the
    // server goes.
    bool mKillGame;
};

void PrintTo(const ServerLossCase& c, std::ostream* out)
{
    *out << c.mName;
}

const ServerLossCase kServerLossCases[] = {
    { "MainMenu", LossStage::MainMenu, false, false },
    { "InPlay", LossStage::InPlay, false, false },
    { "ExitQuestionInTheProgramsBox", LossStage::ExitQuestion, false, false },
    { "ExitQuestionInSdlsForkedBox", LossStage::ExitQuestion, true, false },
    { "ExitQuestionInSdlsForkedBoxOfAKilledGame", LossStage::ExitQuestion, true, true },
};

// Brings the program from its start to the case's stage; the files of its
// end are watched from the main menu on.
void ReachStage(const ServerLossCase& c, KolviTest::XProbe& probe, XUser& user, ProgramRun& run,
    const ProgramOnServer& program, std::unique_ptr<WrittenFiles>& written)
{
    const auto said = [&run]() { return "\nthe program said:\n" + run.Stderr(); };
    const unsigned long window = KolviTest::WaitForMenuWindow(probe, run, kServerMenuSeconds);
    ASSERT_NE(window, 0u) << "no main menu" << said();
    written = std::make_unique<WrittenFiles>(
        std::vector<std::string> { program.mPlayer.string(), program.SettingsFolder() });
    ASSERT_EQ(written->Watches(), 2);

    if (c.mStage == LossStage::InPlay) {
        const std::string notPlaying = KolviTest::PlayFirstLevel(probe, user, run, window, kServerMenuSeconds);
        ASSERT_EQ(notPlaying, "") << said();
    } else if (c.mStage == LossStage::ExitQuestion) {
        user.AskToClose(window);
        unsigned long box = 0;
        KolviTest::WaitFor(kServerStepSeconds, [&]() {
            box = probe.FindWindow(kQuestionTitle);
            return box != 0 || !run.Running();
        });
        ASSERT_NE(box, 0u) << "the exit's question does not show" << said();
        if (c.mServerFonts) {
            ASSERT_FALSE(ChildrenOf(run.Pid()).empty()) << "SDL's box has no process of its own" << said();
        }
        if (c.mKillGame) {
            ASSERT_TRUE(run.Signal(SIGKILL));
            ASSERT_TRUE(KolviTest::WaitFor(kServerStepSeconds, [&]() { return !run.Running(); }));
        }
    }
}

class ServerLoss : public ::testing::TestWithParam<ServerLossCase> { };

} // namespace

TEST_P(ServerLoss, EveryProcessOfTheProgramEndsThroughItsOwnEnd)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    const ServerLossCase& c = GetParam();
    KolviTest::TempDir fonts;
    KolviTest::XvfbServer server(
        "1024x768x24", c.mServerFonts ? KolviTest::BoxFontArguments(fonts.Path()) : KolviTest::BuiltInFontArguments());
    ASSERT_TRUE(server.IsRunning());
    // Acceleration switched on by the profile, on a machine where it is not
    // recommended (no GPU here): the exit asks whether to keep it.
    ProgramOnServer program(c.mStage == LossStage::ExitQuestion);
    std::unique_ptr<ProgramRun> run = program.Start(server.GetDisplay());
    ASSERT_TRUE(run->Started());
    const int group = run->Pid();
    // Whatever of the program is left at the test's end goes with it.
    const KolviTest::GroupEnd groupEnd { group };
    const auto said = [&run]() { return "\nthe program said:\n" + run->Stderr(); };

    // The test's own connections close before the server goes: their end
    // would meet it gone.
    std::unique_ptr<WrittenFiles> written;
    {
        KolviTest::XProbe probe(server.GetDisplay());
        ASSERT_TRUE(probe.IsOpen());
        XUser user(server.GetDisplay());
        ASSERT_TRUE(user.IsOpen());
        ReachStage(c, probe, user, *run, program, written);
    }
    if (HasFatalFailure())
        return;

    server.Stop();
    std::set<int> left;
    KolviTest::WaitFor(kServerEndSeconds, [&]() {
        run->Running(); // reaps the game once it has ended
        left = LiveProcessesOfGroup(group);
        return left.empty();
    });
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the program still run" << said();
    if (!c.mKillGame) {
        // Its main thread may show as ended while the process still goes
        // (a sanitizer's large mappings take a while to let go of).
        EXPECT_EQ(run->Wait(kServerEndSeconds), 1) << "ended by signal " << run->EndSignal() << said();
        EXPECT_EQ(run->Stderr(), kLostLine);
        // The single-instance guard's socket went with the program.
        for (const auto& entry : fs::directory_iterator(program.mDir.Path()))
            EXPECT_FALSE(entry.is_socket()) << entry.path();
    }
    EXPECT_FALSE(program.HasCrashReport())
        << KolviTest::ReadFileBytes((program.mPlayer / "crash.txt").string());
    EXPECT_EQ(program.ProfileProblem(), "");
    // A close that asked the question had written the settings and the
    // profile; the end after the server went writes what is left. A game
    // killed while it asked writes nothing more.
    std::vector<std::string> expected { "settings.ini", "profile.dat", "kolviapp.dmo" };
    if (c.mKillGame)
        expected.pop_back();
    EXPECT_EQ(written->Seen({ "settings.ini", "profile.dat", "kolviapp.dmo" }), expected);
}

INSTANTIATE_TEST_SUITE_P(Stages, ServerLoss, ::testing::ValuesIn(kServerLossCases),
    [](const ::testing::TestParamInfo<ServerLossCase>& info) { return std::string(info.param.mName); });

// The main thread waits inside an X call that never returns (the server is
// stopped) when the fault comes: the report is written all the same, and
// the program ends by the fault's signal.
TEST(ServerStopped, AFaultWhileTheMainThreadWaitsOnTheServerIsReportedAndEndsByItsSignal)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    ProgramOnServer program(false);
    std::unique_ptr<ProgramRun> run = program.Start(server.GetDisplay());
    ASSERT_TRUE(run->Started());
    const auto said = [&run]() { return "\nthe program said:\n" + run->Stderr(); };
    {
        KolviTest::XProbe probe(server.GetDisplay());
        ASSERT_TRUE(probe.IsOpen());
        ASSERT_TRUE(KolviTest::WaitFor(
            kServerMenuSeconds, [&]() { return probe.FindWindow(KolviTest::GameWindowTitle()) != 0 || !run->Running(); }));
        ASSERT_TRUE(run->Running()) << said();
    }

    ASSERT_TRUE(server.Signal(SIGSTOP));
    // The main thread waits for the server's answer without a time limit:
    // poll (system call 7) with a timeout of -1.
    const std::string syscallFile = "/proc/" + std::to_string(run->Pid()) + "/syscall";
    std::string waiting;
    const bool inX = KolviTest::WaitFor(kServerStepSeconds, [&]() {
        waiting = ProcFile(syscallFile);
        return waiting.rfind("7 ", 0) == 0 && waiting.find(" 0xffffffff ") != std::string::npos;
    });
    ASSERT_TRUE(inX) << "the main thread does not wait on the server: " << waiting;

    // Raised on the main thread, where it waits.
    ASSERT_EQ(syscall(SYS_tgkill, run->Pid(), run->Pid(), SIGSEGV), 0);
    const bool ended = KolviTest::WaitFor(kServerCrashSeconds, [&]() { return !run->Running(); });
    EXPECT_TRUE(ended) << "the program still runs " << kServerCrashSeconds << " s after the fault" << said();
    EXPECT_EQ(run->EndSignal(), ended ? SIGSEGV : 0) << said();
    const std::string report = KolviTest::ReadFileBytes((program.mPlayer / "crash.txt").string());
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report << said();
}
