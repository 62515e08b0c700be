#include "ProgramRun.h"

#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/TestUserFolders.h"
#include "support/WrittenFiles.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The program as a new user meets it, headless: failures end with status 1
// and say what failed; once its main loop runs, a hangup or a termination
// request closes it with its exit writes done.

namespace {

using KolviTest::ProgramRun;

// Generous: only a program that hangs gets near it.
constexpr int kSeconds = 60;

// A private home, XDG and runtime folder per run, so that runs never meet
// each other's settings, player files or single-instance guard.
struct RunFolders {
    KolviTest::TempDir mDir;
    std::string SettingsFolder() const { return KolviTest::GameConfigFolder(mDir.Path()); }
    std::string Settings() const { return SettingsFolder() + "/settings.ini"; }
    std::string PlayerFolder() const { return KolviTest::GameDataFolder(mDir.Path()); }
    std::string Runtime() const { return mDir.Path(); }
    std::string StderrFile() const { return mDir.File("stderr.txt"); }
    std::vector<std::string> Environment(bool headless) const
    {
        std::vector<std::string> env = KolviTest::UserFolderEnvironment(mDir.Path());
        env.insert(env.end(), { "XDG_RUNTIME_DIR=" + Runtime(), "SDL_AUDIODRIVER=dummy", "VORNS_DEBUG" });
        if (headless) {
            env.insert(env.end(), { "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software" });
        } else {
            env.insert(env.end(), { "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "DISPLAY", "WAYLAND_DISPLAY" });
        }
        return env;
    }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Waits until the run's main loop runs.
bool WaitForMainLoop(ProgramRun& run, const RunFolders& user)
{
    return KolviTest::WaitForMainLoop(run, user.Settings(), kSeconds);
}

} // namespace

TEST(Program, PlayingADemoThatCannotBeReadEndsWithStatusOne)
{
    RunFolders user;
    ProgramRun run(KOLVI_VORNS_PROGRAM, { "-play" }, user.Environment(true), user.StderrFile());
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(kSeconds), 1);
    // A demo's name is the player's data folder's.
    EXPECT_TRUE(
        Contains(run.Stderr(), "FATAL ERROR: Demo file not found: " + user.PlayerFolder() + "/kolviapp.dmo\n"))
        << run.Stderr();
}

TEST(Program, WithoutADisplayToReachItEndsWithStatusOne)
{
    RunFolders user;
    ProgramRun run(KOLVI_VORNS_PROGRAM, {}, user.Environment(false), user.StderrFile());
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(kSeconds), 1);
    EXPECT_TRUE(Contains(run.Stderr(),
        "FATAL ERROR: Failed to open the display: no display is set (DISPLAY and WAYLAND_DISPLAY are empty)\n"))
        << run.Stderr();
}

class ProgramSignal : public ::testing::TestWithParam<int> { };

TEST_P(ProgramSignal, ClosesTheProgramWithItsExitWrites)
{
    RunFolders user;
    ProgramRun run(KOLVI_VORNS_PROGRAM, {}, user.Environment(true), user.StderrFile());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForMainLoop(run, user)) << run.Stderr();
    // Loading over (it may change settings) and the settings file a quiet
    // second on the disk, after which the settings store would put a single
    // change there at once: the end's settings are still one write.
    ASSERT_TRUE(KolviTest::WaitFor(kSeconds, [&]() { return !KolviTest::RunsThread(run.Pid(), "Loading"); }));
    ASSERT_TRUE(KolviTest::WaitForFileToSettle(user.Settings(), std::chrono::milliseconds(1200), kSeconds));
    KolviTest::WrittenFiles written({ user.SettingsFolder() });
    ASSERT_EQ(written.Watches(), 1);
    ASSERT_TRUE(run.Signal(GetParam()));
    EXPECT_EQ(run.Wait(kSeconds), 0) << run.Stderr();
    EXPECT_EQ(written.Seen({ "settings.ini" }).size(), 1u);
    EXPECT_TRUE(Contains(KolviTest::ReadFileBytes(user.Settings()), "InProgress=dword:0\n"))
        << KolviTest::ReadFileBytes(user.Settings());
    // The single-instance guard's socket is gone with it.
    for (const auto& entry : std::filesystem::directory_iterator(user.Runtime()))
        EXPECT_FALSE(entry.is_socket()) << entry.path();
}

// A broken pipe (a display server or a web server gone while the program
// writes to it) does not end the program on the spot: it plays on, and a
// termination request after it still closes it with its exit writes.
TEST(Program, ABrokenPipeLeavesItToEndThroughItsOwnEnd)
{
    RunFolders user;
    ProgramRun run(KOLVI_VORNS_PROGRAM, {}, user.Environment(true), user.StderrFile());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForMainLoop(run, user)) << run.Stderr();
    // Both pending at once: the lower-numbered SIGPIPE comes first.
    ASSERT_TRUE(run.Signal(SIGPIPE));
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kSeconds), 0) << "ended by signal " << run.EndSignal() << "\n" << run.Stderr();
    EXPECT_TRUE(Contains(KolviTest::ReadFileBytes(user.Settings()), "InProgress=dword:0\n"))
        << KolviTest::ReadFileBytes(user.Settings());
}

// Under a file-size limit (ulimit -f 8), a write past it fails as any failed
// write does (EFBIG: a sound not kept in the cache, a file replaced left as
// it was) instead of ending the game by SIGXFSZ: the game starts, loads,
// and ends through its own end with its exit writes; no file is left cut at
// the limit.
TEST(Program, UnderAFileSizeLimitAWritePastItFailsAndTheGameEndsThroughItsOwnEnd)
{
    const std::string prlimit = KolviTest::FindInPath("prlimit");
    if (prlimit.empty())
        GTEST_SKIP() << "prlimit (util-linux) is missing";
    constexpr uintmax_t kLimit = 8 * 1024;
    RunFolders user;
    ProgramRun run(prlimit, { "--fsize=" + std::to_string(kLimit), KOLVI_VORNS_PROGRAM },
        user.Environment(true), user.StderrFile());
    ASSERT_TRUE(run.Started());
    const auto said
        = [&run]() { return "ended by signal " + std::to_string(run.EndSignal()) + "\n" + run.Stderr(); };
    // The loading writes the sound cache, most of whose files are larger
    // than the limit: it has begun once a sound is kept, and is over once
    // its thread has gone.
    const auto soundsKept = [&user]() {
        int kept = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 KolviTest::GameCacheFolder(user.mDir.Path()), error))
            kept += entry.path().extension() == ".wav" ? 1 : 0;
        return kept;
    };
    ASSERT_TRUE(KolviTest::WaitFor(kSeconds, [&]() {
        return (soundsKept() > 0 && !KolviTest::RunsThread(run.Pid(), "Loading")) || !run.Running();
    }));
    ASSERT_TRUE(WaitForMainLoop(run, user)) << said();
    ASSERT_TRUE(run.Signal(SIGTERM)) << said();
    EXPECT_EQ(run.Wait(kSeconds), 0) << said();
    EXPECT_TRUE(Contains(KolviTest::ReadFileBytes(user.Settings()), "InProgress=dword:0\n"))
        << KolviTest::ReadFileBytes(user.Settings());
    // The sounds that fit are kept, and no file is kept cut at the limit.
    EXPECT_GT(soundsKept(), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.mDir.Path())) {
        if (entry.is_regular_file() && entry.path() != user.StderrFile()) {
            EXPECT_LT(entry.file_size(), kLimit) << entry.path();
        }
    }
}

// A second start while the game runs says why it ends, ends with status 0
// and leaves the first running.
TEST(Program, ASecondStartSaysAnotherCopyRunsAndLeavesItRunning)
{
    RunFolders user;
    ProgramRun first(KOLVI_VORNS_PROGRAM, {}, user.Environment(true), user.StderrFile());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForMainLoop(first, user)) << first.Stderr();

    ProgramRun second(KOLVI_VORNS_PROGRAM, {}, user.Environment(true), user.mDir.File("second.txt"));
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Wait(kSeconds), 0) << second.Stderr();
    EXPECT_TRUE(Contains(
        second.Stderr(), "Vorns is already running: this copy ends and the running one comes to the front.\n"))
        << second.Stderr();
    EXPECT_TRUE(first.Running()) << first.Stderr();
    ASSERT_TRUE(first.Signal(SIGTERM));
    EXPECT_EQ(first.Wait(kSeconds), 0) << first.Stderr();
}

TEST(Program, StartedFromAnotherFolderFindsItsDataAndShowsTheLogo)
{
    RunFolders user;
    ProgramRun run(KOLVI_VORNS_PROGRAM, {}, user.Environment(true), user.StderrFile(), "/");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(WaitForMainLoop(run, user)) << run.Stderr();
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kSeconds), 0) << run.Stderr();
    EXPECT_FALSE(Contains(run.Stderr(), "FATAL ERROR")) << run.Stderr();
}

TEST(Program, WithoutItsDataFileItSaysWhichAndEndsWithStatusOne)
{
    RunFolders user;
    // A copy of the program alone in a folder.
    const std::string program = user.mDir.File("vorns");
    std::filesystem::copy_file(KOLVI_VORNS_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ProgramRun run(program, {}, user.Environment(true), user.StderrFile());
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(kSeconds), 1);
    EXPECT_TRUE(Contains(run.Stderr(), "FATAL ERROR: Cannot read the main data file data/vorns.ddm")) << run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal, ::testing::Values(SIGHUP, SIGTERM),
    [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGHUP ? "Hangup" : "Termination");
    });
