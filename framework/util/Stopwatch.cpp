/*
 * Measures time as the distance between two readings of an exchangeable counter. Start stores the
 * first reading, and Measure converts the distance from it to the current reading into
 * milliseconds; Stop and GetElapsedMs call Measure while the watch runs. The start count survives
 * SetCounter, so a counter changed during a run must continue the same count.
 */
#include "framework/util/Stopwatch.h"

#include <chrono>

namespace Kolvi {

namespace {

// std::chrono's steady clock is the monotonic clock, counted in nanoseconds.
class MonotonicCounter : public StopwatchCounter {
public:
    int64_t Reading() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t Frequency() const override { return 1000000000; }
};

} // namespace

const StopwatchCounter& MonotonicStopwatchCounter()
{
    static const MonotonicCounter counter;
    return counter;
}

Stopwatch::Stopwatch(const StopwatchCounter* counter)
    : mCounter(counter != nullptr ? counter : &MonotonicStopwatchCounter())
{
}

void Stopwatch::SetCounter(const StopwatchCounter* counter)
{
    mCounter = counter != nullptr ? counter : &MonotonicStopwatchCounter();
}

void Stopwatch::Start()
{
    // mElapsed keeps the previous time until the next Measure overwrites it.
    mRunning = true;
    mStartCount = mCounter->Reading();
}

void Stopwatch::Stop()
{
    if (!mRunning)
        return;
    Measure();
    mRunning = false;
}

double Stopwatch::GetElapsedMs()
{
    if (mRunning)
        Measure();
    return mElapsed;
}

void Stopwatch::Measure()
{
    const int64_t reading = mCounter->Reading();
    const int64_t frequency = mCounter->Frequency();
    // Unsigned arithmetic: a wrapped product stays defined.
    const int64_t product
        = static_cast<int64_t>((static_cast<uint64_t>(reading) - static_cast<uint64_t>(mStartCount)) * 1000u);
    // At 10^9 ticks per second, 2,500,000 ticks become 2,500,000,000 / 10^9 = 2.5 ms.
    mElapsed = static_cast<double>(product) / static_cast<double>(frequency);
}

} // namespace Kolvi
