#include "ProgramRun.h"

#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <poll.h>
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
// missing. A display that never answers is below, with the termination
// requests that end the wait.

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

// A display number no server has, nor had (no socket, no lock file and no
// abstract socket of that name), kept for this test while the object
// lives: an abstract socket of the test's own holds it, so another copy of
// the test running at the same time takes the next one (the kernel lets go
// of it with the process, however that ends).
class UnusedDisplayNumber {
public:
    explicit UnusedDisplayNumber(int first)
    {
        const std::string sockets = KolviTest::ReadFileBytes("/proc/net/unix");
        for (int number = first; number < first + 100; ++number) {
            if (fs::exists(ServerSocketOf(number)) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")
                || sockets.find("@" + ServerSocketOf(number) + "\n") != std::string::npos)
                continue;
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const std::string name = "kolvi-test-display-" + std::to_string(number);
            memcpy(address.sun_path + 1, name.data(), name.size());
            const socklen_t length
                = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
                mNumber = number;
                mClaim = fd;
                return;
            }
            if (fd >= 0)
                close(fd);
        }
    }
    ~UnusedDisplayNumber()
    {
        if (mClaim >= 0)
            close(mClaim);
    }
    UnusedDisplayNumber(const UnusedDisplayNumber&) = delete;
    UnusedDisplayNumber& operator=(const UnusedDisplayNumber&) = delete;

    // The number, or -1 when none of a hundred was free.
    int Number() const { return mNumber; }

private:
    int mNumber = -1;
    int mClaim = -1;
};

// A server's socket file, removed when the object goes: with nobody behind
// it, as a server that died leaves it, or with a listener that takes each
// connection and never answers, as a server that hangs.
class DisplaySocketFile {
public:
    DisplaySocketFile(int number, bool listening)
        : mPath(ServerSocketOf(number))
    {
        std::error_code ignored;
        if (fs::create_directory("/tmp/.X11-unix", ignored))
            fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit, ignored);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        mPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        mMade = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && (!listening || listen(fd, 8) == 0);
        if (listening && mMade)
            mListener = fd;
        else if (fd >= 0)
            close(fd);
    }
    ~DisplaySocketFile()
    {
        for (const int fd : mTaken)
            close(fd);
        if (mListener >= 0)
            close(mListener);
        if (mMade)
            unlink(mPath.c_str());
    }
    DisplaySocketFile(const DisplaySocketFile&) = delete;
    DisplaySocketFile& operator=(const DisplaySocketFile&) = delete;

    bool IsMade() const { return mMade; }

    // Waits at most the given seconds for a client, whose connection is
    // taken and left unanswered.
    bool TakeConnection(int seconds)
    {
        pollfd waiting { mListener, POLLIN, 0 };
        if (mListener < 0 || poll(&waiting, 1, seconds * 1000) != 1)
            return false;
        const int fd = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            mTaken.push_back(fd);
        return fd >= 0;
    }

private:
    std::string mPath;
    bool mMade = false;
    int mListener = -1;
    std::vector<int> mTaken;
};

// Nothing of the program's process group runs on a few seconds after its
// end; whatever does is killed.
void ExpectNothingLeftOf(int group)
{
    std::set<int> left;
    KolviTest::WaitFor(kNoDisplayLeftSeconds, [&]() {
        left = KolviTest::LiveProcessesOfGroup(group);
        return left.empty();
    });
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the program still run";
    kill(-group, SIGKILL);
}

class NoDisplayStart : public ::testing::TestWithParam<NoDisplayCase> { };

} // namespace

TEST_P(NoDisplayStart, SaysWhyEndsWithStatusOneAndLeavesNothingRunning)
{
    const NoDisplayCase& c = GetParam();
    std::unique_ptr<DisplaySocketFile> stale;
    std::string display;
    std::string reason;
    std::unique_ptr<UnusedDisplayNumber> number;
    if (c.mDisplay != StartDisplay::WaylandAbsent) {
        number = std::make_unique<UnusedDisplayNumber>(c.mFirstNumber);
        ASSERT_GE(number->Number(), 0);
        display = ":" + std::to_string(number->Number());
    }
    if (c.mDisplay == StartDisplay::StaleSocket) {
        stale = std::make_unique<DisplaySocketFile>(std::stoi(display.substr(1)), false);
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
    ExpectNothingLeftOf(group);
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayStart, ::testing::ValuesIn(kNoDisplayCases),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.mName); });

namespace {

// A display that takes the connection and never answers holds the start
// in its connection for ever (any X client waits there). A termination
// request ends it all the same, by the signal, as it ends any program; a
// wait of a few seconds has said on stderr what the program waits for.
// Nothing is written, nothing of it is left running, and the next start
// runs.
struct SilentDisplayCase {
    const char* mName;
    int mSignal;
    // The request comes once the program has said what it waits for, else
    // as soon as it waits.
    bool mAfterTheNotice;
    int mFirstNumber;
};

void PrintTo(const SilentDisplayCase& c, std::ostream* out)
{
    *out << c.mName;
}

const SilentDisplayCase kSilentDisplayCases[] = {
    { "TerminatedOnceItSaidWhatItWaitsFor", SIGTERM, true, 887 },
    { "InterruptedAtOnce", SIGINT, false, 917 },
    { "HungUpAtOnce", SIGHUP, false, 947 },
};

// The notice comes after some 3 s of waiting.
constexpr int kSilentNoticeSeconds = 20;
constexpr int kSilentEndSeconds = 10;

class SilentDisplayStart : public ::testing::TestWithParam<SilentDisplayCase> { };

} // namespace

TEST_P(SilentDisplayStart, ATerminationRequestEndsItByItsSignalAndTheNextStartRuns)
{
    const SilentDisplayCase& c = GetParam();
    const UnusedDisplayNumber unused(c.mFirstNumber);
    ASSERT_GE(unused.Number(), 0);
    const std::string display = ":" + std::to_string(unused.Number());
    DisplaySocketFile silent(unused.Number(), true);
    ASSERT_TRUE(silent.IsMade());

    KolviTest::TempDir user;
    ProgramRun run(KOLVI_VORNS_PROGRAM, {}, KolviTest::DisplayEnvironment(display, user.Path()),
        user.File("stderr.txt"), user.Path());
    ASSERT_TRUE(run.Started());
    const int group = run.Pid();
    ASSERT_TRUE(silent.TakeConnection(kNoDisplayEndSeconds)) << "it never connected\n" << run.Stderr();
    const std::string notice = "Waiting for the X display \"" + display + "\" to answer...\n";
    if (c.mAfterTheNotice) {
        EXPECT_TRUE(KolviTest::WaitFor(kSilentNoticeSeconds, [&]() { return run.Stderr() == notice; }))
            << run.Stderr();
    }
    ASSERT_TRUE(run.Running()) << run.Stderr();

    ASSERT_TRUE(run.Signal(c.mSignal));
    EXPECT_EQ(run.Wait(kSilentEndSeconds), -1) << run.Stderr();
    EXPECT_EQ(run.EndSignal(), c.mSignal) << "9: it did not end by itself within the bound";
    EXPECT_EQ(run.Stderr(), c.mAfterTheNotice ? notice : "");
    // No settings: the start never came to read them, and the end wrote
    // none.
    EXPECT_FALSE(fs::exists(user.File("config"))) << "the end wrote the settings";
    ExpectNothingLeftOf(group);

    // The next start, headless, takes the single-instance guard, runs its
    // main loop (which reads termination requests from then on) and ends
    // as asked, with its exit writes.
    std::vector<std::string> headless = KolviTest::DisplayEnvironment("", user.Path());
    headless.push_back("SDL_VIDEODRIVER=dummy");
    ProgramRun next(KOLVI_VORNS_PROGRAM, {}, headless, user.File("next.txt"), user.Path());
    ASSERT_TRUE(next.Started());
    EXPECT_TRUE(KolviTest::WaitFor(
        kNoDisplayEndSeconds, [&]() { return KolviTest::CatchesSignal(next.Pid(), SIGTERM) || !next.Running(); }));
    ASSERT_TRUE(next.Running()) << "the next start did not run; it said:\n" << next.Stderr();
    ASSERT_TRUE(next.Signal(SIGTERM));
    EXPECT_EQ(next.Wait(kNoDisplayEndSeconds), 0) << next.Stderr();
    const std::string settings = user.File("config") + "/Vorns Project-Vorns/settings.ini";
    EXPECT_NE(KolviTest::ReadFileBytes(settings).find("InProgress=dword:0\n"), std::string::npos)
        << KolviTest::ReadFileBytes(settings);
}

INSTANTIATE_TEST_SUITE_P(Signals, SilentDisplayStart, ::testing::ValuesIn(kSilentDisplayCases),
    [](const ::testing::TestParamInfo<SilentDisplayCase>& info) { return std::string(info.param.mName); });
