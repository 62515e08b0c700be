#include "ProgramRun.h"

#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

// The real program started where no display can be used, with SDL free to
// choose its video driver as a player has it: a DISPLAY that names no
// server, a server's socket left behind by a server that died, a server
// that went away before the program connected, a Wayland display that is
// named but absent. Each start says why on stderr and ends with status 1,
// and nothing of it is left running (nothing holds its single-instance
// lock). The cases that need a server of their own are skipped where Xvfb
// is missing.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

// Only a start that hangs comes near it.
constexpr int kNoDisplayEndSeconds = 30;
constexpr int kNoDisplayLeftSeconds = 10;

enum class StartDisplay { NoServer, StaleSocket, ServerGone, WaylandAbsent };

struct NoDisplayCase {
    const char* mName;
    StartDisplay mDisplay;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out)
{
    *out << c.mName;
}

const NoDisplayCase kNoDisplayCases[] = {
    { "NoServer", StartDisplay::NoServer },
    { "StaleSocket", StartDisplay::StaleSocket },
    { "ServerGone", StartDisplay::ServerGone },
    { "WaylandAbsent", StartDisplay::WaylandAbsent },
};

std::string ServerSocketOf(int number)
{
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

std::string ServerLockOf(int number)
{
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// A display number no server has, nor had: no socket, no lock file and no
// abstract socket of that name.
int UnusedDisplayNumber()
{
    const std::string sockets = KolviTest::ReadFileBytes("/proc/net/unix");
    for (int number = 587;; ++number) {
        if (!fs::exists(ServerSocketOf(number)) && !fs::exists(ServerLockOf(number))
            && sockets.find("@" + ServerSocketOf(number) + "\n") == std::string::npos)
            return number;
    }
}

// Removes what a server killed outright left behind when it goes.
struct KilledServerFiles {
    int mNumber = -1;
    ~KilledServerFiles()
    {
        if (mNumber < 0)
            return;
        std::error_code ignored;
        fs::remove(ServerSocketOf(mNumber), ignored);
        fs::remove(ServerLockOf(mNumber), ignored);
    }
};

class NoDisplayStart : public ::testing::TestWithParam<NoDisplayCase> { };

} // namespace

TEST_P(NoDisplayStart, SaysWhyEndsWithStatusOneAndLeavesNothingRunning)
{
    const NoDisplayCase& c = GetParam();
    std::unique_ptr<KolviTest::XvfbServer> server;
    KilledServerFiles leftovers;
    std::string display;
    std::string reason;
    if (c.mDisplay == StartDisplay::NoServer) {
        display = ":" + std::to_string(UnusedDisplayNumber());
    } else if (c.mDisplay == StartDisplay::StaleSocket || c.mDisplay == StartDisplay::ServerGone) {
        if (!KolviTest::HasXvfb())
            GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<KolviTest::XvfbServer>("640x480x24");
        ASSERT_TRUE(server->IsRunning());
        display = server->GetDisplay();
        if (c.mDisplay == StartDisplay::StaleSocket) {
            // Killed outright: its socket file stays, with nobody behind it.
            leftovers.mNumber = std::stoi(display.substr(1));
            ASSERT_TRUE(server->Signal(SIGKILL));
            ASSERT_TRUE(KolviTest::WaitFor(kNoDisplayLeftSeconds, [&]() {
                return KolviTest::ReadFileBytes("/proc/net/unix").find("@" + ServerSocketOf(leftovers.mNumber) + "\n")
                    == std::string::npos;
            }));
            ASSERT_TRUE(fs::exists(ServerSocketOf(leftovers.mNumber)));
        } else {
            server->Stop();
        }
    }
    if (!display.empty())
        reason = "the X display \"" + display + "\" cannot be opened";

    KolviTest::TempDir user;
    std::vector<std::string> environment = KolviTest::DisplayEnvironment(display, user.Path());
    if (c.mDisplay == StartDisplay::WaylandAbsent) {
        // Named, with no socket of that name in the runtime folder; no X
        // display at all.
        std::erase_if(environment, [](const std::string& entry) { return entry.rfind("DISPLAY=", 0) == 0; });
        environment.push_back("DISPLAY");
        environment.push_back("WAYLAND_DISPLAY=vorns-absent-0");
        reason = "the Wayland display \"vorns-absent-0\" cannot be reached";
    }
    ProgramRun run(KOLVI_VORNS_PROGRAM, {}, environment, user.File("stderr.txt"), user.Path());
    ASSERT_TRUE(run.Started());
    const int group = run.Pid();
    EXPECT_EQ(run.Wait(kNoDisplayEndSeconds), 1) << run.Stderr();
    EXPECT_EQ(run.Stderr(), "FATAL ERROR: Failed to open the display: " + reason + "\n");
    std::set<int> left;
    KolviTest::WaitFor(kNoDisplayLeftSeconds, [&]() {
        left = KolviTest::LiveProcessesOfGroup(group);
        return left.empty();
    });
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the program still run";
    kill(-group, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayStart, ::testing::ValuesIn(kNoDisplayCases),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.mName); });
