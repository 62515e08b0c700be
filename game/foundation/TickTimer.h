#pragma once

#include <cstdint>

namespace Kolvi {

// A countdown in update ticks: running while both the duration and the ticks
// remaining are non-zero. The owner counts it down once per tick.
struct TickTimer {
    int32_t mDuration = 0;
    int32_t mRemaining = 0;

    void Start() { mRemaining = mDuration; }
    void CountDown()
    {
        if (IsRunning())
            --mRemaining;
    }
    bool IsRunning() const { return mDuration != 0 && mRemaining != 0; }
};

} // namespace Kolvi
