#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Kolvi {

// A thread that faults while it holds a lock keeps it for good: every other
// thread that then asks for it waits for ever. The main thread must not wait
// so while the crash still needs it (the crash asks it to hide the window
// and silence the sound; the claim is platform/Process.h's): a wait for one
// of the locks it shares with other threads runs the waiting thread's
// lock-wait hook every few milliseconds once a crash is claimed. The main
// thread takes the crash's steps there, and stops for good.

// The calling thread's own hook; an empty one removes it. A thread without
// one waits as for any lock.
void SetLockWaitHook(std::function<void()> hook);

// The waiters of one lock: they wait for its release, a few milliseconds at
// a time, running their hook between.
class LockWaiters {
public:
    // Waits until take succeeds.
    void Wait(const std::function<bool()>& take);
    // After every release of the lock.
    void Released()
    {
        if (mWaiting.load() != 0)
            WakeWaiters();
    }

private:
    void WakeWaiters();

    std::atomic<int> mWaiting { 0 };
    std::mutex mMutex;
    std::condition_variable mReleases;
    uint64_t mReleaseCount = 0;
};

// A lock (std::mutex or std::recursive_mutex underneath, with their
// interface) whose wait runs the lock-wait hook. Taken while free, it costs
// what the plain lock costs.
template <typename Mutex> class CrashAwareLock {
public:
    void lock()
    {
        if (!mMutex.try_lock())
            mWaiters.Wait([this] { return mMutex.try_lock(); });
    }
    bool try_lock() { return mMutex.try_lock(); }
    void unlock()
    {
        mMutex.unlock();
        mWaiters.Released();
    }

private:
    Mutex mMutex;
    LockWaiters mWaiters;
};

using CrashAwareMutex = CrashAwareLock<std::mutex>;
using CrashAwareRecursiveMutex = CrashAwareLock<std::recursive_mutex>;

} // namespace Kolvi
