#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace Kolvi {

// A clock that moves only when told to. Sleeping records the sleep and moves
// the clock on by its length (or calls the sleep handler instead).
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 1000);

    void Set(uint32_t now) { mNow.store(now); }
    void Advance(uint32_t milliseconds);
    uint32_t Now() const { return mNow.load(); }

    uint32_t MultimediaTime() override { return mNow.load(); }
    uint32_t TickCount() override { return mNow.load(); }
    void Sleep(uint32_t milliseconds) override;
    LocalTime GetLocalTime() override;
    // Microseconds moved so far (not wrapping).
    uint64_t PerformanceCounter() override { return mElapsedMs.load() * 1000ull; }
    uint64_t PerformanceFrequency() override { return 1000000ull; }

    std::vector<uint32_t> GetSleeps();
    void ClearSleeps();
    // Replaces the default "advance by the sleep" behaviour.
    void SetSleepHandler(std::function<void(uint32_t)> handler);
    void SetLocalTime(const LocalTime& time);

private:
    std::atomic<uint32_t> mNow;
    std::atomic<uint64_t> mElapsedMs { 0 };
    std::mutex mMutex;
    std::vector<uint32_t> mSleeps;
    std::function<void(uint32_t)> mSleepHandler;
    LocalTime mLocalTime;
};

} // namespace Kolvi
