#include "platform/CrashAwareLock.h"

#include "platform/Process.h"

#include <chrono>

namespace Kolvi {

namespace {

// How long a waiter waits for a release before it looks at its hook again.
constexpr auto kLookPeriod = std::chrono::milliseconds(5);

thread_local std::function<void()> tLockWaitHook;

} // namespace

void SetLockWaitHook(std::function<void()> hook)
{
    tLockWaitHook = std::move(hook);
}

void LockWaiters::Wait(const std::function<bool()>& take)
{
    ++mWaiting;
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            seen = mReleaseCount;
        }
        // A release after the count was read is counted: the wait below
        // does not miss it.
        if (take())
            break;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mReleases.wait_for(lock, kLookPeriod, [&] { return mReleaseCount != seen; });
        }
        if (IsCrashClaimed() && tLockWaitHook)
            tLockWaitHook();
    }
    --mWaiting;
}

void LockWaiters::WakeWaiters()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mReleaseCount;
    }
    mReleases.notify_all();
}

} // namespace Kolvi
