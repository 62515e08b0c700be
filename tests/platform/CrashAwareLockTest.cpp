#include "platform/CrashAwareLock.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

// The locks the main thread shares with other threads: taken and waited
// for as any lock, re-entered where the lock underneath allows it; once a
// crash is claimed, a thread that waits for one that is never released runs
// its lock-wait hook, and a thread without a hook waits on.

using namespace Kolvi;

namespace {

template <typename Lock> void ExpectWaitsForTheRelease()
{
    Lock lock;
    std::atomic<int> hookRuns { 0 };
    std::atomic<bool> held { false };
    std::atomic<bool> taken { false };
    lock.lock();
    std::thread waiter([&] {
        SetLockWaitHook([&] { ++hookRuns; });
        held = true;
        lock.lock();
        taken = true;
        lock.unlock();
        SetLockWaitHook(nullptr);
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_FALSE(taken);
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(taken);
    // No crash is claimed: the hook has nothing to do.
    EXPECT_EQ(hookRuns, 0);
}

} // namespace

TEST(CrashAwareLock, AWaiterTakesTheLockAtItsReleaseAndRunsNoHookWithoutACrash)
{
    ExpectWaitsForTheRelease<CrashAwareMutex>();
    ExpectWaitsForTheRelease<CrashAwareRecursiveMutex>();
}

TEST(CrashAwareLock, TheRecursiveOneIsReenteredByItsHolderAndFreedByItsLastRelease)
{
    CrashAwareRecursiveMutex lock;
    lock.lock();
    EXPECT_TRUE(lock.try_lock());
    lock.lock();
    lock.unlock();
    lock.unlock();
    bool elsewhere = true;
    std::thread([&] { elsewhere = lock.try_lock(); }).join();
    EXPECT_FALSE(elsewhere);
    lock.unlock();
    std::thread([&] {
        elsewhere = lock.try_lock();
        if (elsewhere)
            lock.unlock();
    }).join();
    EXPECT_TRUE(elsewhere);
}

namespace {

// The child of a death test: a thread takes the lock and claims a crash;
// the main thread, with a hook, and another thread, without, wait for the
// lock. The hook ends the process with status 0 once the other thread is
// still waiting.
[[noreturn]] void WaitForTheLockOfACrash()
{
    static CrashAwareMutex lock;
    static std::atomic<bool> held { false };
    static std::atomic<bool> otherTook { false };
    std::thread([] {
        lock.lock();
        held = true;
        ClaimCrash(SIGSEGV);
        for (;;)
            pause();
    }).detach();
    while (!held)
        std::this_thread::yield();
    std::thread([] {
        lock.lock();
        otherTook = true;
    }).detach();
    SetLockWaitHook([] { std::_Exit(otherTook ? 3 : 0); });
    lock.lock();
    std::_Exit(2); // not reached: the lock is never released
}

} // namespace

TEST(CrashAwareLock, OnceACrashIsClaimedTheWaitRunsTheWaitingThreadsHook)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WaitForTheLockOfACrash(), ::testing::ExitedWithCode(0), "");
}
