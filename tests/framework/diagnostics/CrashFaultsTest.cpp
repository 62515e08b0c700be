// Faults the crash handler met badly once: a call into memory without code,
// a stack overflow off the installing thread, a display that does not
// answer, a hostile symbol map, frames of other modules and a crashed
// program killed while its crash windows show. Each runs in a forked child
// with the real handler.

#include "framework/diagnostics/CrashHandOver.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReport.h"
#include "platform/Threads.h"
#include "platform/fake/FakePlatform.h"
#include "platform/posix/PosixProgramSpawner.h"

#include "CrashTestSupport.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Kolvi;
using namespace KolviCrashTest;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

namespace {

// Below the lowest address the system maps anything at.
constexpr uintptr_t kUnmapped = 0x1000;
// Readable, writable, never executable.
char gNoCode[64];

// The child's start: the handler installed, no crash window.
void InstallWithoutWindow()
{
    gShowCrashWindow = false;
    InstallCrashHandler();
}

// Runs crash on a worker thread of the program's own, or on this one.
void RunOn(bool worker, const std::function<void()>& crash)
{
    if (!worker) {
        crash();
        return;
    }
    Thread thread;
    thread.Start("worker", crash);
    thread.Join();
}

__attribute__((noinline)) int Overflow(int depth)
{
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    if (depth < 0)
        return 0;
    return Overflow(depth + 1) + block[0];
}

std::string Hex(uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%08llX", static_cast<unsigned long long>(value));
    return text;
}

// The index of the first line holding text, or lines.size().
size_t FindLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos)
            return i;
    }
    return lines.size();
}

// A symbol map with one symbol, name, at the start of each of the first 64
// sections.
std::string SectionStartsMap(const std::string& name)
{
    std::string map;
    for (int section = 1; section <= 64; ++section) {
        char address[32];
        std::snprintf(address, sizeof(address), " %04X:00000000", section);
        map += std::string(address) + std::string(21 - std::strlen(address), ' ') + name + " f x.o\n";
    }
    return map;
}

// The fake platform, except that other programs really start: a crash hands
// over to this test program's own crash-window mode.
class SpawningPlatform : public FakePlatform {
public:
    SpawningPlatform() { mSpawner = std::make_unique<PosixProgramSpawner>(); }
};

// A child that crashes with crash windows wanted on the X display number
// given, as a user's program would: no video driver named.
void CrashWithWindowsOn(int display, int startLimitMs)
{
    static SpawningPlatform platform;
    InstallPlatform(&platform);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    gShowCrashWindow = true;
    SetCrashDisplayOverride(-1);
    SetCrashWindowStartLimit(startLimitMs);
    InstallCrashHandler();
    WriteThroughPointer(nullptr);
}

// The name of an X display's socket in the abstract namespace, which the X
// library tries first.
sockaddr_un DisplaySocketAddress(int display, socklen_t& length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// Whether nothing serves the display number, by either socket name.
bool DisplayIsFree(int display)
{
    struct stat info;
    if (stat(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), &info) == 0)
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = DisplaySocketAddress(display, length);
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return !answered;
}

int FreeDisplayNumber()
{
    for (int display = 4242; display < 4342; ++display) {
        if (DisplayIsFree(display))
            return display;
    }
    return -1;
}

// An X display that takes connections and never answers them: the X
// library waits for its greeting for ever.
class SilentDisplay {
public:
    SilentDisplay()
    {
        for (int display = 4342; display < 4442 && mDisplay < 0; ++display) {
            if (!DisplayIsFree(display))
                continue;
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t length = 0;
            const sockaddr_un address = DisplaySocketAddress(display, length);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0) {
                mFd = fd;
                mDisplay = display;
            } else {
                close(fd);
            }
        }
    }
    ~SilentDisplay()
    {
        if (mFd >= 0)
            close(mFd);
    }
    int Display() const { return mDisplay; }

private:
    int mFd = -1;
    int mDisplay = -1;
};

} // namespace

TEST(CrashFaults, CallIntoMemoryWithoutCodeIsReportedWithItsCaller)
{
    struct Case {
        const char* mWhat;
        uintptr_t mAddress;
        bool mWorker;
    };
    const Case cases[] = {
        { "unmapped, main thread", kUnmapped, false },
        { "unmapped, worker", kUnmapped, true },
        { "data, main thread", reinterpret_cast<uintptr_t>(gNoCode), false },
        { "data, worker", reinterpret_cast<uintptr_t>(gNoCode), true },
    };
    for (const Case& c : cases) {
        TempDir folder;
        const ChildResult result = RunChild(folder.Path(), [&] {
            InstallWithoutWindow();
            RunOn(c.mWorker, [&] { CallThroughPointer(c.mAddress); });
        });
        EXPECT_EQ(result.mSignal, SIGSEGV) << c.mWhat;
        const std::vector<std::string> lines = ReportLines(result.mCrashText);
        ASSERT_GT(lines.size(), 6u) << c.mWhat << ": " << result.mCrashText;
        EXPECT_EQ(
            lines[0].rfind("Exception: Access Violation (code 0xc0000005) at address " + Hex(c.mAddress), 0),
            0u)
            << lines[0];
        // The faulting address is the first frame, its caller the next.
        EXPECT_TRUE(MatchesShape(lines[4], "% " + Hex(c.mAddress) + " *")) << c.mWhat << ": " << lines[4];
        EXPECT_EQ(lines[5].rfind("Params: ", 0), 0u) << lines[5];
        EXPECT_EQ(FindLine(lines, "KolviCrashTest::CallThroughPointer(unsigned long)+"), 7u)
            << c.mWhat << ": " << result.mCrashText;
        EXPECT_LT(FindLine(lines, "RIP:" + std::string(16 - Hex(c.mAddress).size(), '0') + Hex(c.mAddress)),
            lines.size())
            << result.mCrashText;
    }
}

TEST(CrashFaults, StackOverflowOfAnyThreadIsReported)
{
    struct Case {
        const char* mWhat;
        std::function<void()> mRun;
    };
    const Case cases[] = {
        { "a thread of the program's own", [] { RunOn(true, [] { Overflow(0); }); } },
        // As the sound output's thread, which a library starts.
        { "a thread taken in",
            [] {
                std::thread thread([] {
                    AdoptCurrentThread();
                    Overflow(0);
                });
                thread.join();
            } },
    };
    for (const Case& c : cases) {
        TempDir folder;
        const ChildResult result = RunChild(folder.Path(), [&] {
            InstallWithoutWindow();
            c.mRun();
        });
        EXPECT_EQ(result.mSignal, SIGSEGV) << c.mWhat;
        EXPECT_EQ(result.mCrashText.rfind("Exception: Stack Overflow (code 0xc00000fd) at address ", 0), 0u)
            << c.mWhat << ": " << result.mCrashText;
    }
}

TEST(CrashFaults, CrashWindowsWithoutAnAnsweringDisplayEndAtOnce)
{
    const int display = FreeDisplayNumber();
    ASSERT_GE(display, 0);
    TempDir folder;
    // Far beyond the child's own bound: only the crash windows' end can end
    // it in time.
    const ChildResult result = RunChild(
        folder.Path(), [&] { CrashWithWindowsOn(display, 600 * 1000); }, 30);
    EXPECT_FALSE(result.mTimedOut);
    EXPECT_EQ(result.mSignal, SIGSEGV);
    EXPECT_EQ(result.mCrashText.rfind("Exception: Access Violation", 0), 0u) << result.mCrashText;
}

TEST(CrashFaults, CrashWindowsThatNeverShowAreEndedAfterTheStartLimit)
{
    SilentDisplay display;
    ASSERT_GE(display.Display(), 0);
    TempDir folder;
    const ChildResult result = RunChild(
        folder.Path(), [&] { CrashWithWindowsOn(display.Display(), 1000); }, 30);
    EXPECT_FALSE(result.mTimedOut);
    EXPECT_EQ(result.mSignal, SIGSEGV);
    EXPECT_EQ(result.mCrashText.rfind("Exception: Access Violation", 0), 0u) << result.mCrashText;
}

TEST(CrashFaults, MapNamesHoldingAddressesAreNotRewrittenAgain)
{
    // Every section's symbol is named by an address that falls into the
    // first one: rewritten again and again, a report would never end.
    TempDir folder;
    folder.Write("program.map", SectionStartsMap("Loop0001:00000000"));
    const ChildResult result = RunChild(
        folder.Path(),
        [] {
            // The map is looked for through the platform's files axis.
            ScopedFakePlatform platform;
            InstallWithoutWindow();
            WriteThroughPointer(nullptr);
        },
        30);
    EXPECT_FALSE(result.mTimedOut);
    EXPECT_EQ(result.mSignal, SIGSEGV);
    const std::vector<std::string> lines = ReportLines(result.mCrashText);
    ASSERT_GT(lines.size(), 3u) << result.mCrashText;
    EXPECT_TRUE(MatchesShape(lines[2], "Logical Address: Loop0001:00000000+0x%")) << lines[2];
}

TEST(CrashFaults, OtherModulesAreNamedByModuleAndOffsetNotFromTheProgramsMap)
{
    // A map with a symbol at the start of every section: whatever address
    // of another module it were asked about would come out under that name.
    TempDir folder;
    folder.Write("program.map", SectionStartsMap("NotThisModule"));
    const ChildResult result = RunChild(folder.Path(), [] {
        InstallWithoutWindow();
        MeasureStringAt(kUnmapped);
    });
    EXPECT_EQ(result.mSignal, SIGSEGV);
    const std::vector<std::string> lines = ReportLines(result.mCrashText);
    ASSERT_GT(lines.size(), 6u) << result.mCrashText;
    // The fault lies in the C library (or a sanitizer's stand-in for it).
    ASSERT_EQ(lines[1].rfind("Module: ", 0), 0u);
    const std::string module = lines[1].substr(8);
    EXPECT_NE(module.find(".so"), std::string::npos) << lines[1];
    EXPECT_TRUE(MatchesShape(lines[2], "Logical Address: " + module + "+0x%")) << lines[2];
    int moduleFrames = 0;
    bool callerNamed = false;
    for (const std::string& line : lines) {
        if (MatchesShape(line, "*####:######## *.so*") || line.find("NotThisModule") != std::string::npos)
            ADD_FAILURE() << "a frame of another module as section:offset: " << line;
        if (MatchesShape(line, "% % *.so*+0x%"))
            ++moduleFrames;
        callerNamed = callerNamed
            || line.find("KolviCrashTest::MeasureStringAt(unsigned long)+") != std::string::npos;
    }
    EXPECT_GE(moduleFrames, 1) << result.mCrashText;
    EXPECT_TRUE(callerNamed) << result.mCrashText;
}

namespace {

// Waits at most seconds for the file.
bool WaitForFile(const std::string& path, int seconds)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A child in a process group of its own, and whatever it starts: killed
// when the object goes, the child reaped.
class ChildGroup {
public:
    explicit ChildGroup(pid_t child)
        : mChild(child)
    {
    }
    ~ChildGroup()
    {
        kill(-mChild, SIGKILL);
        if (!mReaped)
            waitpid(mChild, nullptr, 0);
    }
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;

    // Waits at most seconds for the child's end; its status, or -1.
    int Wait(int seconds)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            int status = 0;
            if (waitpid(mChild, &status, WNOHANG) == mChild) {
                mReaped = true;
                return status;
            }
            if (std::chrono::steady_clock::now() >= giveUp)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    pid_t mChild;
    bool mReaped = false;
};

} // namespace

TEST(CrashFaults, TheHandOverFolderGoesWhenTheWindowsCloseEvenAfterTheProgramWasKilled)
{
    struct Case {
        const char* mWhat;
        bool mKillProgram; // while the crash windows show
    };
    for (const Case& c : { Case { "the crashed program waits", false }, Case { "it was killed", true } }) {
        SCOPED_TRACE(c.mWhat);
        TempDir folder;
        // The crashed program, which hands over to this test program's own
        // crash-window mode (in a process group of its own, with the mode).
        const pid_t program = fork();
        if (program == 0) {
            setpgid(0, 0);
            if (chdir(folder.Path().c_str()) != 0)
                _exit(90);
            setenv(kWaitingCrashWindowVariable, "1", 1);
            static SpawningPlatform platform;
            InstallPlatform(&platform);
            gShowCrashWindow = true;
            SetCrashDisplayOverride(1);
            InstallCrashHandler();
            WriteThroughPointer(nullptr);
            _exit(91);
        }
        ASSERT_GT(program, 0);
        setpgid(program, program); // whichever of the two comes first
        ChildGroup group(program);
        ASSERT_TRUE(WaitForFile(folder.File("window.txt"), 20));
        std::string handOver;
        {
            std::ifstream window(folder.File("window.txt"));
            long windowPid = 0;
            window >> windowPid >> handOver;
        }
        ASSERT_EQ(handOver.rfind(HandOverParent() + "/vorns-crash-", 0), 0u) << handOver;
        // Kept while the windows show.
        EXPECT_TRUE(std::filesystem::exists(handOver));
        if (c.mKillProgram) {
            kill(program, SIGKILL);
            EXPECT_EQ(group.Wait(10), SIGKILL);
        }
        std::ofstream(folder.File("close.txt")) << "closed";
        EXPECT_TRUE(WaitForFile(folder.File("window-ended.txt"), 10));
        if (!c.mKillProgram) {
            const int status = group.Wait(10);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
        }
        EXPECT_FALSE(std::filesystem::exists(handOver));
    }
}

namespace {

// The one hand-over folder in parent once its crash window shows; empty
// when none shows within seconds.
std::string WaitForShownHandOver(const std::string& parent, int seconds)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("vorns-crash-", 0) == 0
                && std::filesystem::exists(entry.path() / kCrashWindowShownFile))
                return entry.path().string();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string();
}

// Waits at most seconds for the group's live processes to be left.
bool WaitForGroup(int group, const std::set<int>& left, int seconds)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (KolviTest::LiveProcessesOfGroup(group) != left) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

TEST(CrashFaults, TheHandOverFolderOfAKilledProgramGoesHoweverItsWindowsEnd)
{
#if defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer the crash window does not take the request to
    // end within the bound; the release and AddressSanitizer passes run it.
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    struct Case {
        const char* mWhat;
        int mSignal; // to the crash window; 0: its X server goes instead
        // The program's end and the window's come together, as a logout
        // ends both: the program is held where it is (stopped) when the
        // window ends and only then killed, as a program still dying from
        // its kill is. The window sees it alive and never taking another
        // step.
        bool mTogether;
    };
    const Case cases[] = {
        { "SIGTERM", SIGTERM, false },
        { "SIGHUP", SIGHUP, false },
        { "SIGINT", SIGINT, false },
        { "the display is lost", 0, false },
        { "SIGTERM with the program's end", SIGTERM, true },
        { "the display is lost with the program's end", 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        KolviTest::XvfbServer server("640x480x24");
        ASSERT_TRUE(server.IsRunning());
        TempDir folder;
        // The hand-over folder goes here, where the test sees every one.
        TempDir temp;
        // The crashed program, with the real crash windows of this test
        // program's crash-window mode (in a process group of its own, with
        // the mode).
        const pid_t program = fork();
        if (program == 0) {
            setpgid(0, 0);
            if (chdir(folder.Path().c_str()) != 0)
                _exit(90);
            setenv("TMPDIR", temp.Path().c_str(), 1);
            CrashWithWindowsOn(std::stoi(server.GetDisplay().substr(1)), 20 * 1000);
            _exit(91);
        }
        ASSERT_GT(program, 0);
        setpgid(program, program); // whichever of the two comes first
        ChildGroup group(program);
        const std::string handOver = WaitForShownHandOver(temp.Path(), 30);
        ASSERT_FALSE(handOver.empty());
        // The crash window is the rest of the group.
        std::set<int> windows = KolviTest::LiveProcessesOfGroup(program);
        windows.erase(program);
        ASSERT_EQ(windows.size(), 1u);
        kill(program, c.mTogether ? SIGSTOP : SIGKILL);
        if (!c.mTogether) {
            EXPECT_EQ(group.Wait(10), SIGKILL);
            EXPECT_EQ(KolviTest::LiveProcessesOfGroup(program), windows);
            EXPECT_TRUE(std::filesystem::exists(handOver));
        }
        if (c.mSignal != 0)
            kill(*windows.begin(), c.mSignal);
        else
            server.Stop();
        if (c.mTogether) {
            EXPECT_TRUE(WaitForGroup(program, { program }, 10));
            kill(program, SIGKILL);
            EXPECT_EQ(group.Wait(10), SIGKILL);
        }
        EXPECT_TRUE(WaitForGroup(program, {}, 10));
        EXPECT_FALSE(std::filesystem::exists(handOver)) << handOver;
    }
}
