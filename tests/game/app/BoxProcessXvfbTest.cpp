#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "game/foundation/Profiles.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"
#include "support/x11/XProbe.h"
#include "support/x11/XUser.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The real program on a virtual X server of the test's own that stays up,
// with a message box on the screen (the video statistics of the developer
// keys) when the program is killed outright or crashes, or with the start's
// fatal error box up when a termination request comes: nothing of the
// program is left running a few seconds later, and the next start is not
// kept out by a box that holds its single-instance lock. The box is SDL's
// own, shown in a process SDL forks (the server has the fonts it asks for),
// or the program's own window in its own process (built-in fonts alone);
// each case says which it met. Skipped where Xvfb is missing.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

// Bounds that only tell a hang from a slow machine (the main menu shows
// after some 10 s, several times later under a sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBoxMenuSeconds = 90;
#else
constexpr int kBoxMenuSeconds = 45;
#endif
constexpr int kBoxStepSeconds = 20;
// What the end may take: a crash writes its report and shows its window,
// which the test closes.
constexpr int kBoxEndSeconds = 60;

const char kStatsTitle[] = "Video Stats";
const char kCrashTitle[] = "Fatal Error!";
const char kFatalTitle[] = "FATAL ERROR";

struct BoxEndCase {
    const char* mName;
    // The server has fonts for SDL's own box, which it shows in a forked
    // process.
    bool mForked;
    // How the program goes with the box up.
    int mSignal;
};

void PrintTo(const BoxEndCase& c, std::ostream* out)
{
    *out << c.mName;
}

const BoxEndCase kBoxEndCases[] = {
    { "SdlsForkedBoxProgramKilled", true, SIGKILL },
    { "SdlsForkedBoxProgramCrashed", true, SIGSEGV },
    { "ProgramsOwnBoxProgramKilled", false, SIGKILL },
};

// The program in a folder of its own, windowed, with one player.
struct BoxProgram {
    KolviTest::TempDir mDir;
    fs::path mFolder = fs::path(mDir.Path()) / "vorns";
    fs::path mPlayer = KolviTest::GameDataFolder(mDir.Path());

    BoxProgram()
    {
        KolviTest::CopyProgramFolder(KOLVI_GAME_DATA_DIR, mFolder);
        fs::create_directories(mPlayer);
        Kolvi::PlayerProfile profile = KolviTest::MakeProfile("Ann", 1);
        profile.mFullscreen = 0;
        profile.mAcceleration = 0;
        std::ofstream(mPlayer / "profile.dat", std::ios::binary)
            << KolviTest::ProfileFileBytes({ profile }, "Ann");
    }

    std::unique_ptr<ProgramRun> Start(const std::string& display, const std::string& stderrName)
    {
        return std::make_unique<ProgramRun>((mFolder / "vorns").string(), std::vector<std::string> {},
            KolviTest::DisplayEnvironment(display, mDir.Path()), mDir.File(stderrName), mDir.Path());
    }

    bool HasCrashReport() const { return fs::exists(mPlayer / "crash.txt"); }
};

// A server with the fonts SDL's own box asks for, or with none of them.
std::unique_ptr<KolviTest::XvfbServer> BoxServer(bool forked, const KolviTest::TempDir& fonts)
{
    return std::make_unique<KolviTest::XvfbServer>("1024x768x24",
        forked ? KolviTest::BoxFontArguments(fonts.Path()) : KolviTest::BuiltInFontArguments());
}

// Whether the box up is SDL's, in a process it forked, else the program's
// own window; said in the test's output.
bool IsBoxForked(ProgramRun& run)
{
    const bool forked = !KolviTest::ForkedCopiesOf(run.Pid()).empty();
    std::cout << "[          ] the box is " << (forked ? "SDL's, in a process it forked" : "the program's own window")
              << "\n";
    return forked;
}

// Waits for every process of the run's group to end, closing a crash's
// window as the user would; those still running at the bound.
std::set<int> WaitForGroupEnd(ProgramRun& run, KolviTest::XProbe& probe, const std::string& display)
{
    std::set<int> left;
    KolviTest::WaitFor(kBoxEndSeconds, [&]() {
        if (const unsigned long crash = probe.FindWindow(kCrashTitle)) {
            KolviTest::XUser user(display);
            user.AskToClose(crash);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        run.Running(); // reaps the program once it has ended
        left = KolviTest::LiveProcessesOfGroup(run.Pid());
        return left.empty();
    });
    return left;
}

class BoxEnd : public ::testing::TestWithParam<BoxEndCase> { };

} // namespace

TEST_P(BoxEnd, NothingOfTheProgramOutlivesItAndTheNextStartRuns)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    const BoxEndCase& c = GetParam();
    KolviTest::TempDir fonts;
    const std::unique_ptr<KolviTest::XvfbServer> serverMade = BoxServer(c.mForked, fonts);
    KolviTest::XvfbServer& server = *serverMade;
    ASSERT_TRUE(server.IsRunning());
    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    BoxProgram program;

    std::unique_ptr<ProgramRun> run = program.Start(server.GetDisplay(), "first.txt");
    ASSERT_TRUE(run->Started());
    const KolviTest::GroupEnd firstEnd { run->Pid() };
    const auto said = [&run]() { return "\nthe program said:\n" + run->Stderr(); };
    const unsigned long window = KolviTest::WaitForMenuWindow(probe, *run, kBoxMenuSeconds);
    ASSERT_NE(window, 0u) << "no main menu" << said();

    // The developer keys on (Ctrl+Alt+D), then the video statistics (F8).
    probe.SendKeys(window, { XK_Control_L, XK_Alt_L, XK_d });
    probe.SendKey(window, XK_F8);
    unsigned long box = 0;
    KolviTest::WaitFor(kBoxStepSeconds, [&]() {
        box = probe.FindWindow(kStatsTitle);
        return box != 0 || !run->Running();
    });
    ASSERT_NE(box, 0u) << "the video statistics do not show" << said();
    ASSERT_EQ(IsBoxForked(*run), c.mForked);

    ASSERT_TRUE(run->Signal(c.mSignal));
    // A crash shows its report in a window of its own: the user closes it.
    const std::set<int> left = WaitForGroupEnd(*run, probe, server.GetDisplay());
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the program still run" << said();
    run->Wait(kBoxStepSeconds);
    EXPECT_EQ(run->EndSignal(), c.mSignal) << said();

    // The next start comes to its main menu, and ends as asked.
    std::unique_ptr<ProgramRun> next = program.Start(server.GetDisplay(), "next.txt");
    ASSERT_TRUE(next->Started());
    const KolviTest::GroupEnd nextEnd { next->Pid() };
    EXPECT_NE(KolviTest::WaitForMenuWindow(probe, *next, kBoxMenuSeconds), 0u)
        << "the next start did not run; it said:\n"
        << next->Stderr();
    ASSERT_TRUE(next->Signal(SIGTERM));
    EXPECT_EQ(next->Wait(kBoxEndSeconds), 0) << next->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxEnd, ::testing::ValuesIn(kBoxEndCases),
    [](const ::testing::TestParamInfo<BoxEndCase>& info) { return std::string(info.param.mName); });

namespace {

// The start's fatal error box (the resource manifest is missing) is up, the
// single-instance lock held, the main loop not yet running, when a
// termination request comes: the program ends by the signal, as any
// program does, with no crash report, and takes the box along; the next
// start, with its data back, runs.
struct StartBoxCase {
    const char* mName;
    bool mForked;
    int mSignal;
};

void PrintTo(const StartBoxCase& c, std::ostream* out)
{
    *out << c.mName;
}

const StartBoxCase kStartBoxCases[] = {
    { "SdlsForkedBoxProgramTerminated", true, SIGTERM },
    { "ProgramsOwnBoxProgramInterrupted", false, SIGINT },
};

class StartBoxEnd : public ::testing::TestWithParam<StartBoxCase> { };

} // namespace

TEST_P(StartBoxEnd, ATerminationRequestEndsItByItsSignalAndTheNextStartRuns)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    const StartBoxCase& c = GetParam();
    KolviTest::TempDir fonts;
    const std::unique_ptr<KolviTest::XvfbServer> server = BoxServer(c.mForked, fonts);
    ASSERT_TRUE(server->IsRunning());
    KolviTest::XProbe probe(server->GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    BoxProgram program;
    const fs::path manifest = program.mFolder / "data/data.xml";
    const fs::path aside = program.mFolder / "data/data.xml.aside";
    fs::rename(manifest, aside);

    std::unique_ptr<ProgramRun> run = program.Start(server->GetDisplay(), "first.txt");
    ASSERT_TRUE(run->Started());
    const KolviTest::GroupEnd firstEnd { run->Pid() };
    const auto said = [&run]() { return "\nthe program said:\n" + run->Stderr(); };
    unsigned long box = 0;
    KolviTest::WaitFor(kBoxMenuSeconds, [&]() {
        box = probe.FindWindow(kFatalTitle);
        return box != 0 || !run->Running();
    });
    ASSERT_NE(box, 0u) << "the fatal error's box does not show" << said();
    ASSERT_EQ(IsBoxForked(*run), c.mForked);

    ASSERT_TRUE(run->Signal(c.mSignal));
    const std::set<int> left = WaitForGroupEnd(*run, probe, server->GetDisplay());
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the program still run" << said();
    run->Wait(kBoxStepSeconds);
    EXPECT_EQ(run->EndSignal(), c.mSignal) << said();
    EXPECT_FALSE(program.HasCrashReport());

    // The next start runs its main loop (it reads termination requests from
    // then on), and ends as asked.
    fs::rename(aside, manifest);
    std::unique_ptr<ProgramRun> next = program.Start(server->GetDisplay(), "next.txt");
    ASSERT_TRUE(next->Started());
    const KolviTest::GroupEnd nextEnd { next->Pid() };
    KolviTest::WaitFor(kBoxMenuSeconds,
        [&]() { return KolviTest::CatchesSignal(next->Pid(), SIGTERM) || !next->Running(); });
    ASSERT_TRUE(next->Running()) << "the next start did not run; it said:\n" << next->Stderr();
    ASSERT_TRUE(next->Signal(SIGTERM));
    EXPECT_EQ(next->Wait(kBoxEndSeconds), 0) << next->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Boxes, StartBoxEnd, ::testing::ValuesIn(kStartBoxCases),
    [](const ::testing::TestParamInfo<StartBoxCase>& info) { return std::string(info.param.mName); });
