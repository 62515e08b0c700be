#pragma once

#include <cstdint>

namespace Kolvi {

// A high-resolution counter a stopwatch reads: a reading and its ticks per
// second.
class StopwatchCounter {
public:
    virtual ~StopwatchCounter() = default;
    virtual int64_t Reading() const = 0;
    virtual int64_t Frequency() const = 0;
};

// The monotonic clock in nanoseconds (ticks per second 10^9).
const StopwatchCounter& MonotonicStopwatchCounter();

// Elapsed wall time in milliseconds between Start and Stop, or up to now
// while running.
class Stopwatch {
public:
    explicit Stopwatch(const StopwatchCounter* counter = nullptr);

    void Start();
    // Measures and stops; a stopwatch that is not running keeps its time.
    void Stop();
    // Measures first while running (and goes on running).
    double GetElapsedMs();
    void Measure();
    bool IsRunning() const { return mRunning; }
    void SetCounter(const StopwatchCounter* counter);

private:
    const StopwatchCounter* mCounter;
    int64_t mStartCount = 0;
    double mElapsed = 0.0;
    bool mRunning = false;
};

} // namespace Kolvi
