/*
 * Reads the system's clocks for the program. Both 32-bit millisecond counts come from one
 * monotonic nanosecond counter, so they share its origin and do not jump when the wall clock is
 * set; local time alone is taken from the realtime clock.
 */
#include "platform/posix/PosixClock.h"

#include <cerrno>
#include <ctime>

namespace Kolvi {

uint64_t PosixClock::PerformanceCounter()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint32_t PosixClock::MultimediaTime()
{
    // Keeps the low 32 bits, so the count wraps to zero after 4294967296 ms, about 49.7 days.
    return static_cast<uint32_t>(PerformanceCounter() / 1000000ull);
}

uint32_t PosixClock::TickCount()
{
    return MultimediaTime();
}

void PosixClock::Sleep(uint32_t milliseconds)
{
    timespec wait {};
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // An interrupted nanosleep leaves the unslept time in wait, so the next round sleeps just the
    // rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) { }
}

LocalTime PosixClock::GetLocalTime()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts {};
    localtime_r(&now.tv_sec, &parts);
    LocalTime t;
    t.mYear = parts.tm_year + 1900;
    t.mMonth = parts.tm_mon + 1;
    t.mDay = parts.tm_mday;
    t.mDayOfWeek = parts.tm_wday;
    t.mHour = parts.tm_hour;
    t.mMinute = parts.tm_min;
    t.mSecond = parts.tm_sec;
    t.mMilliseconds = static_cast<int>(now.tv_nsec / 1000000L);
    return t;
}

} // namespace Kolvi
