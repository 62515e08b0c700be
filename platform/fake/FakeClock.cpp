/*
 * Keeps the time in atomics, while the sleep log, sleep handler and local time share one mutex.
 */
#include "platform/fake/FakeClock.h"

namespace Kolvi {

FakeClock::FakeClock(uint32_t start)
    : mNow(start)
{
    mLocalTime.mYear = 2004;
    mLocalTime.mMonth = 1;
    mLocalTime.mDay = 1;
    mLocalTime.mDayOfWeek = 4;
}

void FakeClock::Advance(uint32_t milliseconds)
{
    mNow.fetch_add(milliseconds);
    // mNow wraps past 2^32 ms, but this 64-bit count does not, and Set() leaves it alone.
    mElapsedMs.fetch_add(milliseconds);
}

void FakeClock::Sleep(uint32_t milliseconds)
{
    std::function<void(uint32_t)> handler;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSleeps.push_back(milliseconds);
        handler = mSleepHandler;
    }
    // Called with the lock released, since a handler may call ClearSleeps or SetSleepHandler,
    // which take the same mutex. With a handler set, time moves only if the handler moves it.
    if (handler)
        handler(milliseconds);
    else
        Advance(milliseconds);
}

LocalTime FakeClock::GetLocalTime()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLocalTime;
}

std::vector<uint32_t> FakeClock::GetSleeps()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSleeps;
}

void FakeClock::ClearSleeps()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSleeps.clear();
}

void FakeClock::SetSleepHandler(std::function<void(uint32_t)> handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSleepHandler = std::move(handler);
}

void FakeClock::SetLocalTime(const LocalTime& time)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLocalTime = time;
}

} // namespace Kolvi
