#pragma once

#include <cstdint>

namespace Kolvi {

// Calendar time of day, as the local clock shows it.
struct LocalTime {
    int mYear = 0;
    int mMonth = 0; // 1..12
    int mDay = 0; // 1..31
    int mDayOfWeek = 0; // 0 Sunday .. 6 Saturday
    int mHour = 0;
    int mMinute = 0;
    int mSecond = 0;
    int mMilliseconds = 0;
};

// Millisecond clocks and sleeping. Both millisecond counts are 32 bits and
// wrap after about 49.7 days: compare them only through TimeDiff.
class Clock {
public:
    virtual ~Clock() = default;

    // The multimedia timer's time in milliseconds.
    virtual uint32_t MultimediaTime() = 0;
    // Milliseconds since an arbitrary start.
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    virtual LocalTime GetLocalTime() = 0;
    // A high-resolution counter and its ticks per second.
    virtual uint64_t PerformanceCounter() = 0;
    virtual uint64_t PerformanceFrequency() = 0;
};

// later - earlier as a signed count: right across the 2^32 wrap as long as the
// two times lie less than 2^31 ms apart.
inline int32_t TimeDiff(uint32_t later, uint32_t earlier)
{
    return static_cast<int32_t>(later - earlier);
}

} // namespace Kolvi
