#pragma once

#include "framework/util/ProfileScope.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kolvi {

// One enter or leave of a named section. The name is not copied: it must
// live as long as the process (a literal).
struct ProfileEvent {
    const char* mName = nullptr;
    uint64_t mTicks = 0;
    bool mEnter = false;
};

// The totals of one name.
struct ProfileEntry {
    uint64_t mEnterTicks = 0;
    uint64_t mTotalTicks = 0;
    double mTotalMs = 0.0;
    // In ticks while the run lasts, in milliseconds after StopProfiling.
    double mLongest = 0.0;
    int32_t mDepth = 0;
    int32_t mCalls = 0;
};

// Names compare as ASCII without case ('A'..'Z' as 'a'..'z', otherwise the
// unsigned bytes); the locale plays no part.
struct ProfileNameLess {
    bool operator()(const char* a, const char* b) const;
};

using ProfileTable = std::map<const char*, ProfileEntry, ProfileNameLess>;

extern bool gProfiling;
extern ProfileTable gProfileTable;
extern std::vector<ProfileEvent> gProfileEvents;
extern size_t gProfileEventCount;
extern uint64_t gProfileStartTicks;
extern uint64_t gProfileOverheadTicks;
extern double gProfileTotalMs;
extern int64_t gCpuTicksPerSecond;

// The clocks the profiler reads: the time-stamp counter and the
// high-resolution counter with its frequency (0 without one). The
// defaults are the processor's counter and the platform's clock.
struct ProfilerClocks {
    uint64_t (*mCpuTicks)() = nullptr;
    int64_t (*mCounter)() = nullptr;
    int64_t (*mFrequency)() = nullptr;
};
// Null members take the defaults.
void SetProfilerClocks(const ProfilerClocks& clocks);
uint64_t ReadCpuTicks();

// The time-stamp counter's rate over a hundredth of a second of the
// high-resolution counter; 0 without one.
int64_t MeasureCpuTicksPerSecond();
// Measured once and kept; never 0 (a failed measurement counts as 1).
int64_t GetCpuTicksPerSecond();

bool IsProfiling();
void StartProfiling(bool resetOnly);
void FoldProfileEvent(const ProfileEvent& event);
void FoldProfileEvents();
void StopProfiling();
std::string GetPerfReport();

// Queues an event of a reported section, stamped now.
void AddProfileEvent(const char* name, bool enter);

} // namespace Kolvi
