// The crash path under its watchdog: a fault taken while the allocator's
// lock is held (by the faulting thread or by a stopped one) still ends by
// its signal with the report's first part; a forked copy of the process
// only ends; the crash windows' start is bounded and the user's wait after
// it is not. Each runs in a forked child with the real handler.

#include "framework/app/KolviAppBase.h"
#include "framework/diagnostics/CrashHandOver.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/CrashWindowInputs.h"
#include "platform/fake/FakePlatform.h"

#include "CrashTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Kolvi;
using namespace KolviCrashTest;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

namespace {

const char* const kAccessViolation = "Exception: Access Violation (code 0xc0000005)";

// Marks in the child's folder that a step of the crash path was reached,
// without the heap.
void Mark(const char* file)
{
    const int fd = open(file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

// An application that marks the steps the crash asks of it.
class MarkingApp : public KolviAppBase {
public:
    std::string GetCrashInfoText() override
    {
        Mark("asked.txt");
        return KolviAppBase::GetCrashInfoText();
    }
    void PrepareForCrash() override
    {
        Mark("prepared.txt");
        KolviAppBase::PrepareForCrash();
    }
};

// The crash windows as the fake spawner starts them: their start marked in
// the child's folder.
void WantWindows(FakePlatform& platform, std::function<int(const std::vector<std::string>&)> windows)
{
    gShowCrashWindow = true;
    SetCrashDisplayOverride(1);
    platform.GetFakeSpawner().mOnSpawn = [windows](const std::vector<std::string>& argv) {
        Mark("windows.txt");
        return windows ? windows(argv) : 0;
    };
}

// A write that faults, as the allocator's own code would on a damaged heap.
ssize_t FaultingWrite(void*, const char*, size_t)
{
    WriteThroughPointer(nullptr);
    return -1;
}

// The C library's malloc_stats prints to stderr while it holds the main
// arena's lock.
void FaultHoldingTheAllocatorLock()
{
    SwapStderr(FaultingWrite);
    malloc_stats();
    // A sanitizer's allocator prints its figures its own way: the fault then
    // comes without the lock.
    WriteThroughPointer(nullptr);
}

void FaultWhileAStoppedThreadHoldsTheAllocatorLock()
{
    HoldTheAllocatorLockOnAStoppedThread();
    WriteThroughPointer(nullptr);
}

// Another thread stays inside dlopen, holding the dynamic loader's lock
// (the library's constructor never returns), while this one faults.
void FaultWhileAThreadHoldsTheLoaderLock()
{
    int held[2];
    if (pipe(held) != 0)
        return;
    setenv("KOLVI_TEST_LOADER_HELD_FD", std::to_string(held[1]).c_str(), 1);
    std::thread([] { dlopen(KOLVI_TEST_LOADER_HOLD_LIBRARY, RTLD_NOW); }).detach();
    char byte = 0;
    if (read(held[0], &byte, 1) != 1)
        return;
    WriteThroughPointer(nullptr);
}

struct HeapLockedCase {
    const char* mWhat;
    void (*mFault)();
    // An application object, and the report's stack by frame pointers
    // (no names, so no heap): the application's heap part is reached.
    bool mApp;
    // Run as a copy of this program without its symbol table, with the
    // symbol map beside it as the game ships: the report names the
    // faulting function from the map.
    bool mStripped;
    // The lock is the allocator's, which a sanitizer's allocator does not
    // take (the loader's lock is taken under a sanitizer too).
    bool mAllocator = true;
};

const HeapLockedCase kHeapLockedCases[] = {
    { "the faulting thread holds it", FaultHoldingTheAllocatorLock, false, false },
    { "the faulting thread holds it, application", FaultHoldingTheAllocatorLock, true, false },
    { "a stopped thread holds it", FaultWhileAStoppedThreadHoldsTheAllocatorLock, false, false },
    { "a stopped thread holds it, application", FaultWhileAStoppedThreadHoldsTheAllocatorLock, true, false },
    { "the faulting thread holds it, a stripped program and its map", FaultHoldingTheAllocatorLock, false, true },
    { "another thread holds the loader's lock", FaultWhileAThreadHoldsTheLoaderLock, false, false, false },
    { "another thread holds the loader's lock, a stripped program and its map",
        FaultWhileAThreadHoldsTheLoaderLock, false, true, false },
};

// The child's part of a case.
void FaultAsTheCaseSays(const HeapLockedCase& c)
{
    ScopedFakePlatform platform;
    InstallCrashHandler();
    SetCrashReportLimit(1000);
    WantWindows(platform.Get(), nullptr);
    std::unique_ptr<MarkingApp> app;
    if (c.mApp) {
        app = std::make_unique<MarkingApp>();
        SetImageHlpFailure(true);
    }
    c.mFault();
}

// With this variable set to a case's index, this program faults as that
// case says before any test runs.
constexpr const char* kHeapLockedCaseVariable = "KOLVI_TEST_HEAP_LOCKED_CASE";

class HeapLockedCaseMode : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        const char* index = std::getenv(kHeapLockedCaseVariable);
        if (index == nullptr)
            return;
        const size_t i = std::strtoul(index, nullptr, 10);
        if (i < std::size(kHeapLockedCases))
            FaultAsTheCaseSays(kHeapLockedCases[i]);
        std::_Exit(91);
    }
};

const bool gHeapLockedCaseModeListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeapLockedCaseMode);
    return true;
}();

// A copy of this program without its symbol table, in folder; empty when
// it cannot be made.
std::string StrippedProgram(const TempDir& folder)
{
    const std::string stripped = folder.File("program");
    const std::string command = "objcopy --strip-all '" + std::filesystem::read_symlink("/proc/self/exe").string()
        + "' '" + stripped + "'";
    return std::system(command.c_str()) == 0 ? stripped : std::string();
}

} // namespace

TEST(CrashBounds, AFaultWhileTheAllocatorIsLockedEndsByItsSignalWithTheFirstPartAndItsStack)
{
    const std::string map = ReadFileBytes(ProgramMapPath());
    ASSERT_FALSE(map.empty()) << "the build writes the map beside the test program";
    for (size_t i = 0; i < std::size(kHeapLockedCases); ++i) {
        const HeapLockedCase& c = kHeapLockedCases[i];
        SCOPED_TRACE(c.mWhat);
#if defined(KOLVI_SANITIZER_ALLOCATOR)
        // Without the lock nothing waits: the names come either way.
        if (c.mStripped && c.mAllocator)
            continue;
#endif
        TempDir folder;
        std::string program;
        if (c.mStripped) {
            program = StrippedProgram(folder);
            ASSERT_FALSE(program.empty());
            folder.Write("vorns.map", map);
        }
        const auto start = std::chrono::steady_clock::now();
        const ChildResult result = RunChild(
            folder.Path(),
            [&] {
                if (!c.mStripped)
                    FaultAsTheCaseSays(c);
                setenv(kHeapLockedCaseVariable, std::to_string(i).c_str(), 1);
                execl(program.c_str(), program.c_str(), nullptr);
            },
            20);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(result.mTimedOut);
        EXPECT_EQ(result.mSignal, SIGSEGV);
        EXPECT_LT(seconds, 10.0);
        EXPECT_EQ(result.mCrashText.rfind(kAccessViolation, 0), 0u) << result.mCrashText;
        // The stack stands between the address lines and the registers.
        const size_t stack = result.mCrashText.find("\r\n\r\n");
        const size_t registers = result.mCrashText.find("\r\n\r\nRAX:");
        ASSERT_NE(stack, std::string::npos) << result.mCrashText;
        EXPECT_GT(registers, stack + 4) << result.mCrashText;
        if (c.mApp) {
            EXPECT_TRUE(std::filesystem::exists(folder.File("asked.txt")));
            EXPECT_NE(result.mCrashText.find("\r\nRIP:"), std::string::npos) << result.mCrashText;
        }
        const std::vector<std::string> lines = ReportLines(result.mCrashText);
        if (c.mStripped) {
            ASSERT_GT(lines.size(), 3u) << result.mCrashText;
            // As the map spells it, or demangled where the heap was free.
            EXPECT_TRUE(
                MatchesShape(lines[2], "Logical Address: _ZN14KolviCrashTest19WriteThroughPointerEPi+0x%")
                || MatchesShape(lines[2], "Logical Address: KolviCrashTest::WriteThroughPointer(int*)+0x%"))
                << result.mCrashText;
        }
        if (c.mStripped || !c.mAllocator) {
            // Named without the heap (from the map beside the program), or
            // with a heap that is free: the stack's first frame, after the
            // address lines' empty line, is the faulting function by name
            // (as the map spells it, or demangled).
            const auto firstFrame = std::find(lines.begin(), lines.end(), "") + 1;
            ASSERT_LT(firstFrame, lines.end()) << result.mCrashText;
            EXPECT_NE(firstFrame->find("WriteThroughPointer"), std::string::npos) << result.mCrashText;
        }
    }
}

TEST(CrashBounds, AForkedCopyEndsByItsSignalWithoutTheCrashPath)
{
    struct Case {
        const char* mWhat;
        void (*mCrash)();
        int mSignal;
    };
    const Case cases[] = {
        { "fault", [] { WriteThroughPointer(nullptr); }, SIGSEGV },
        { "uncaught exception", [] { ThrowPastNoexcept(); }, SIGABRT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        TempDir folder;
        const ChildResult result = RunChild(
            folder.Path(),
            [&] {
                ScopedFakePlatform platform;
                InstallCrashHandler();
                WantWindows(platform.Get(), nullptr);
                MarkingApp app;
                // As SDL shows a message box: in a forked copy of the
                // program, which gets no thread of the original.
                const pid_t copy = fork();
                if (copy == 0) {
                    c.mCrash();
                    _exit(91);
                }
                int status = 0;
                waitpid(copy, &status, 0);
                std::ofstream("copy.txt") << (WIFSIGNALED(status) ? WTERMSIG(status) : -1);
                _exit(0);
            },
            20);
        EXPECT_FALSE(result.mTimedOut);
        EXPECT_EQ(result.mExitCode, 0);
        EXPECT_EQ(ReadFileBytes(folder.File("copy.txt")), std::to_string(c.mSignal));
        for (const char* left : { "crash.txt", "asked.txt", "prepared.txt", "windows.txt" })
            EXPECT_FALSE(std::filesystem::exists(folder.File(left))) << left;
    }
}

TEST(CrashBounds, TheCrashWindowsStartIsBoundedAndTheUsersWaitIsNot)
{
    struct Case {
        const char* mWhat;
        bool mShown;
    };
    for (const Case& c : { Case { "shown, closed long after the start's bound", true },
             Case { "never shown", false } }) {
        SCOPED_TRACE(c.mWhat);
        TempDir folder;
        const ChildResult result = RunChild(
            folder.Path(),
            [&] {
                ScopedFakePlatform platform;
                InstallCrashHandler();
                SetCrashWindowStartLimit(500);
                // The fake spawner has no start limit of its own.
                WantWindows(platform.Get(), [&](const std::vector<std::string>& argv) {
                    if (!c.mShown) {
                        // The watchdog ends the process here, with the
                        // hand-over folder the spawner would have tidied.
                        std::ofstream("hand-over.txt") << argv.at(2);
                        for (;;)
                            pause();
                    }
                    Mark((argv.at(2) + "/" + kCrashWindowShownFile).c_str());
                    std::this_thread::sleep_for(std::chrono::seconds(5));
                    Mark("closed.txt");
                    return 0;
                });
                WriteThroughPointer(nullptr);
            },
            20);
        EXPECT_FALSE(result.mTimedOut);
        EXPECT_EQ(result.mSignal, SIGSEGV);
        EXPECT_TRUE(std::filesystem::exists(folder.File("windows.txt")));
        EXPECT_EQ(std::filesystem::exists(folder.File("closed.txt")), c.mShown);
        const std::string handOver = ReadFileBytes(folder.File("hand-over.txt"));
        if (handOver.rfind(HandOverParent() + "/vorns-crash-", 0) == 0)
            std::filesystem::remove_all(handOver);
    }
}
