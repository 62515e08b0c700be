// A fault taken while the thread waits for a lock inside the C library,
// whose code keeps no frame pointers: the report's stack by frame pointers
// (its first part, which needs neither heap nor lock) still names the
// program's frames below the wait. Each case runs in a forked child with
// the real handler.

#include "framework/diagnostics/CallStack.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/MapFile.h"
#include "platform/Threads.h"

#include "CrashTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace Kolvi;
using namespace KolviCrashTest;
using KolviTest::TempDir;

namespace {

pthread_mutex_t gHeld = PTHREAD_MUTEX_INITIALIZER;

// The lock another thread holds for good.
void HoldTheMutex()
{
    static std::atomic<bool> held { false };
    std::thread([] {
        pthread_mutex_lock(&gHeld);
        held = true;
        for (;;)
            pause();
    }).detach();
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A block too large for the thread's own cache: the main arena's lock is
// needed.
__attribute__((noinline)) void WaitForTheHeap()
{
    void* volatile block = std::malloc(64 * 1024);
    std::free(block);
}

__attribute__((noinline)) void WaitForTheMutex()
{
    pthread_mutex_lock(&gHeld);
}

struct LockCase {
    const char* mWhat;
    void (*mHold)();
    void (*mWait)();
    const char* mWaiter;
    // The main arena's lock, which only the main thread waits for and a
    // sanitizer's allocator does not take.
    bool mAllocator;
    // On a thread of the program's own, with a stack mapped for it.
    bool mWorker;
};

const LockCase kLockCases[] = {
    { "the main thread's malloc waits for the heap's lock", HoldTheAllocatorLockOnAStoppedThread,
        WaitForTheHeap, "WaitForTheHeap", true, false },
    { "the main thread waits for a mutex", HoldTheMutex, WaitForTheMutex, "WaitForTheMutex", false, false },
    { "a worker thread waits for a mutex", HoldTheMutex, WaitForTheMutex, "WaitForTheMutex", false, true },
};

// Whether the thread waits in a futex call now, by what the system says it
// is doing. Neither heap nor lock: the heap's may be held.
bool WaitsInFutex(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/syscall", static_cast<int>(thread));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[64] = {};
    const ssize_t got = read(fd, text, sizeof(text) - 1);
    close(fd);
    char number[16];
    std::snprintf(number, sizeof(number), "%ld ", static_cast<long>(SYS_futex));
    return got > 0 && std::strncmp(text, number, std::strlen(number)) == 0;
}

std::atomic<bool> gWaiting { false };

// Made before any lock is held: once the thread waits in the lock, it gets
// SIGSEGV there, as a fault on it would come.
void FaultTheThreadWhenItWaits(pid_t thread)
{
    std::thread([thread] {
        while (!gWaiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!WaitsInFutex(thread) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        syscall(SYS_tgkill, getpid(), thread, SIGSEGV);
    }).detach();
}

__attribute__((noinline)) void WaitAsTheCaseSays(const LockCase& c)
{
    gWaiting = true;
    c.mWait();
}

// The child's part: the wait on the thread the case names.
void FaultInTheWait(const LockCase& c)
{
    gShowCrashWindow = false;
    InstallCrashHandler();
    SetCrashReportLimit(1000);
    // The report by frame pointers alone: what its first part holds before
    // any step that could wait.
    SetImageHlpFailure(true);
    const auto wait = [&c] {
        FaultTheThreadWhenItWaits(static_cast<pid_t>(syscall(SYS_gettid)));
        c.mHold();
        WaitAsTheCaseSays(c);
    };
    if (c.mWorker) {
        Thread worker;
        worker.Start("worker", wait);
        worker.Join();
    } else {
        wait();
    }
}

// The index of the first line holding text at or after from; lines.size()
// when none does.
size_t LineWith(const std::vector<std::string>& lines, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos)
            return i;
    }
    return lines.size();
}

} // namespace

TEST(CrashLockWait, TheStackByFramePointersNamesTheProgramsFramesBelowALockWaitInTheCLibrary)
{
    MapTables map;
    {
        std::ifstream in(ProgramMapPath());
        ASSERT_TRUE(in) << "the build writes the map beside the test program";
        ReadMapTables(in, map);
    }
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.mWhat);
#if defined(KOLVI_SANITIZER_ALLOCATOR)
        if (c.mAllocator)
            continue;
#endif
        TempDir folder;
        const ChildResult result = RunChild(
            folder.Path(), [&] { FaultInTheWait(c); }, 30);
        EXPECT_FALSE(result.mTimedOut);
        EXPECT_EQ(result.mSignal, SIGSEGV);
        std::string report = result.mCrashText;
        ResolveLogicalAddresses(report, map);
        const std::vector<std::string> lines = ReportLines(report);
        // The stack: after the address lines' empty line, up to the next.
        const size_t first = LineWith(lines, "Logical Address: ") + 2;
        ASSERT_LT(first, lines.size()) << report;
        // The wait, in the C library, is the first frame.
        EXPECT_TRUE(MatchesShape(lines[first], "%  %  *.so*+0x%")) << report;
        const size_t scanned = LineWith(lines, kScannedMark, first);
        const size_t waiter = LineWith(lines, std::string(c.mWaiter) + "()+", first);
        const size_t caller = LineWith(lines, "WaitAsTheCaseSays(", waiter);
        const size_t registers = LineWith(lines, "RAX:", first);
        EXPECT_LE(scanned, waiter) << report;
        EXPECT_LT(waiter, caller) << report;
        EXPECT_LT(caller, registers) << report;
    }
}
