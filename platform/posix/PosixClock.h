#pragma once

#include "platform/Clock.h"

namespace Kolvi {

// Millisecond counts from CLOCK_MONOTONIC, truncated to 32 bits.
class PosixClock : public Clock {
public:
    uint32_t MultimediaTime() override;
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
    LocalTime GetLocalTime() override;
    uint64_t PerformanceCounter() override;
    uint64_t PerformanceFrequency() override { return 1000000000ull; }
};

} // namespace Kolvi
