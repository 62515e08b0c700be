#include "ProgramRun.h"

#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// The real program started where no display can be used, with SDL free to
// choose its video driver as a player has it: a DISPLAY that names no
// server, a server's socket left behind by a server that died, a server
// that went away before the program connected, a Wayland display that is
// named but absent. Each start says why on stderr and ends with status 1,
// and nothing of it is left running (nothing holds its single-instance
// lock). The case that needs a server of its own is skipped where Xvfb is
// missing.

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
    // Where the case looks for a display number of its own: far above the
    // numbers the test servers pick (the lowest free one), and apart from
    // the other cases', which may run at the same time.
    int mFirstNumber;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out)
{
    *out << c.mName;
}

const NoDisplayCase kNoDisplayCases[] = {
    { "NoServer", StartDisplay::NoServer, 587 },
    { "StaleSocket", StartDisplay::StaleSocket, 687 },
    { "ServerGone", StartDisplay::ServerGone, 787 },
    { "WaylandAbsent", StartDisplay::WaylandAbsent, 0 },
};

std::string ServerSocketOf(int number)
{
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

// A display number no server has, nor had: no socket, no lock file and no
// abstract socket of that name.
int UnusedDisplayNumber(int first)
{
    const std::string sockets = KolviTest::ReadFileBytes("/proc/net/unix");
    for (int number = first;; ++number) {
        if (!fs::exists(ServerSocketOf(number)) && !fs::exists("/tmp/.X" + std::to_string(number) + "-lock")
            && sockets.find("@" + ServerSocketOf(number) + "\n") == std::string::npos)
            return number;
    }
}

// A server's socket file with nobody behind it, as a server that died
// leaves it; removed when the object goes.
class StaleSocketFile {
public:
    explicit StaleSocketFile(int number)
        : mPath(ServerSocketOf(number))
    {
        std::error_code ignored;
        if (fs::create_directory("/tmp/.X11-unix", ignored))
            fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit, ignored);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        mPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        mMade = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
    }
    ~StaleSocketFile()
    {
        if (mMade)
            unlink(mPath.c_str());
    }
    StaleSocketFile(const StaleSocketFile&) = delete;
    StaleSocketFile& operator=(const StaleSocketFile&) = delete;

    bool IsMade() const { return mMade; }

private:
    std::string mPath;
    bool mMade = false;
};

class NoDisplayStart : public ::testing::TestWithParam<NoDisplayCase> { };

} // namespace

TEST_P(NoDisplayStart, SaysWhyEndsWithStatusOneAndLeavesNothingRunning)
{
    const NoDisplayCase& c = GetParam();
    std::unique_ptr<StaleSocketFile> stale;
    std::string display;
    std::string reason;
    if (c.mDisplay != StartDisplay::WaylandAbsent)
        display = ":" + std::to_string(UnusedDisplayNumber(c.mFirstNumber));
    if (c.mDisplay == StartDisplay::StaleSocket) {
        stale = std::make_unique<StaleSocketFile>(std::stoi(display.substr(1)));
        ASSERT_TRUE(stale->IsMade());
    } else if (c.mDisplay == StartDisplay::ServerGone) {
        if (!KolviTest::HasXvfb())
            GTEST_SKIP() << "Xvfb is not installed";
        KolviTest::XvfbServer server("640x480x24", { display });
        ASSERT_EQ(server.GetDisplay(), display);
        server.Stop();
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
