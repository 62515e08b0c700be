/*
 * Times named sections of the program and reports the totals. AddProfileEvent only appends a
 * stamped enter or leave to a buffer; FoldProfileEvents later replays the buffer in order into
 * gProfileTable, which holds the calls, depth and ticks of each name. A run goes from
 * StartProfiling through the events to StopProfiling, which folds what is left and converts ticks
 * to milliseconds, and only then has GetPerfReport its figures. The state is global and no lock is
 * taken here.
 */
#include "framework/diagnostics/Profiler.h"

#include "framework/util/StringUtil.h"
#include "platform/Platform.h"
#include "platform/Threads.h"
#include "platform/Win32Codes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace Kolvi {

bool gProfiling = false;
ProfileTable gProfileTable;
// The vector's size is the room available, and gProfileEventCount says how many slots are in use.
// Resetting the count empties the queue but keeps the memory.
std::vector<ProfileEvent> gProfileEvents;
size_t gProfileEventCount = 0;
uint64_t gProfileStartTicks = 0;
uint64_t gProfileOverheadTicks = 0;
double gProfileTotalMs = 0.0;
// 0 until GetCpuTicksPerSecond has measured the rate.
int64_t gCpuTicksPerSecond = 0;

namespace {

uint64_t ProcessorTicks()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

int64_t PlatformCounter()
{
    return static_cast<int64_t>(GetPlatform().GetClock().PerformanceCounter());
}

int64_t PlatformFrequency()
{
    return static_cast<int64_t>(GetPlatform().GetClock().PerformanceFrequency());
}

ProfilerClocks gClocks { ProcessorTicks, PlatformCounter, PlatformFrequency };

unsigned char FoldCase(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

// The terminating 0 takes part in the comparison, so "Draw" sorts before "DrawAll". Names that end
// together give false both ways, which the map takes as the same key: "Draw" and "draw" share one
// entry.
bool ProfileNameLess::operator()(const char* a, const char* b) const
{
    for (size_t i = 0;; ++i) {
        const unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
        if (ca == 0)
            return false;
    }
}

void SetProfilerClocks(const ProfilerClocks& clocks)
{
    // Each null member is replaced on its own, so a default ProfilerClocks brings back all three
    // built-in clocks.
    gClocks.mCpuTicks = clocks.mCpuTicks != nullptr ? clocks.mCpuTicks : ProcessorTicks;
    gClocks.mCounter = clocks.mCounter != nullptr ? clocks.mCounter : PlatformCounter;
    gClocks.mFrequency = clocks.mFrequency != nullptr ? clocks.mFrequency : PlatformFrequency;
}

uint64_t ReadCpuTicks()
{
    return gClocks.mCpuTicks();
}

int64_t MeasureCpuTicksPerSecond()
{
    // The busy wait is short; a higher priority keeps it from being cut up.
    // The platform may only record the wish.
    ThreadPriorities& priorities = GetPlatform().GetThreadPriorities();
    const int oldPriority = priorities.GetThreadPriority(CurrentThreadId());
    priorities.SetCurrentThreadPriority(THREAD_PRIORITY_HIGHEST);

    const int64_t frequency = gClocks.mFrequency();
    // Without a usable counter the wait below could not be timed. The priority must be put back on
    // this path as well.
    if (frequency <= 0) {
        priorities.SetCurrentThreadPriority(oldPriority);
        return 0;
    }
    // With a frequency of 10,000,000 the wait lasts 100,000 counts. If the tick counter moves
    // 30,000,000 meanwhile, the result is 3,000,000,000 per second.
    const int64_t target = gClocks.mCounter() + frequency / 100;
    const uint64_t t0 = gClocks.mCpuTicks();
    while (gClocks.mCounter() < target) { }
    const uint64_t t1 = gClocks.mCpuTicks();
    priorities.SetCurrentThreadPriority(oldPriority);
    return static_cast<int64_t>((t1 - t0) * 100u);
}

int64_t GetCpuTicksPerSecond()
{
    if (gCpuTicksPerSecond > 0)
        return gCpuTicksPerSecond;
    gCpuTicksPerSecond = MeasureCpuTicksPerSecond();
    // The rate is used as a divisor, and a value above 0 also stops the measurement from being
    // repeated on the next call.
    if (gCpuTicksPerSecond <= 0)
        gCpuTicksPerSecond = 1;
    return gCpuTicksPerSecond;
}

bool IsProfiling()
{
    return gProfiling;
}

void StartProfiling(bool resetOnly)
{
    gProfileTable.clear();
    gProfileEventCount = 0;
    gProfileOverheadTicks = 0;
    if (!resetOnly)
        gProfiling = true;
    // Read last, so that the clearing above is not part of the run. With resetOnly the run starts
    // afresh while gProfiling stays as it was.
    gProfileStartTicks = gClocks.mCpuTicks();
}

// Times only the outermost enter and leave of a name, so recursion is not counted twice. Enters at
// 100 and 120 with leaves at 150 and 200 give 2 calls and 100 ticks. Depth and enter time live in
// the table, so a section may be entered in one fold and left in a later one. Events must arrive
// in the order they were queued.
void FoldProfileEvent(const ProfileEvent& event)
{
    if (event.mEnter) {
        // The first enter's pointer stays the key.
        ProfileEntry& entry = gProfileTable.try_emplace(event.mName).first->second;
        ++entry.mCalls;
        if (++entry.mDepth == 1)
            entry.mEnterTicks = event.mTicks;
        return;
    }
    const auto it = gProfileTable.find(event.mName);
    // A leave can come without an entry when StartProfiling dropped its enter.
    if (it == gProfileTable.end())
        return;
    ProfileEntry& entry = it->second;
    if (--entry.mDepth != 0)
        return;
    const uint64_t duration = event.mTicks - entry.mEnterTicks;
    entry.mTotalTicks += duration;
    if (static_cast<double>(duration) > entry.mLongest)
        entry.mLongest = static_cast<double>(duration);
}

void FoldProfileEvents()
{
    const uint64_t t0 = gClocks.mCpuTicks();
    for (size_t i = 0; i < gProfileEventCount; ++i)
        FoldProfileEvent(gProfileEvents[i]);
    gProfileEventCount = 0;
    gProfileOverheadTicks += gClocks.mCpuTicks() - t0;
}

void StopProfiling()
{
    const uint64_t now = gClocks.mCpuTicks();
    FoldProfileEvents();
    gProfiling = false;
    const double rate = static_cast<double>(GetCpuTicksPerSecond());
    gProfileTotalMs = static_cast<double>(now - gProfileOverheadTicks - gProfileStartTicks) * 1000.0 / rate;
    for (auto& [name, entry] : gProfileTable) {
        entry.mTotalMs = static_cast<double>(entry.mTotalTicks) * 1000.0 / rate;
        // mLongest is converted in place, unlike mTotalMs, which is worked out from mTotalTicks. A
        // second StopProfiling without StartProfiling between them would scale it again.
        entry.mLongest = entry.mLongest * 1000.0 / rate;
    }
}

std::string GetPerfReport()
{
    // Each line is formatted to its full length, however long the name.
    std::string report = FormatString("Total Time: %.2f\n", gProfileTotalMs);
    for (const auto& [name, entry] : gProfileTable) {
        // Entries are created only by an enter, so mCalls is at least 1 and the average is
        // defined. "%%%.2f" prints the percent sign before the number, as in "%25.00 time".
        report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name, entry.mCalls,
            entry.mTotalMs / gProfileTotalMs * 100.0, entry.mTotalMs, entry.mTotalMs / entry.mCalls,
            entry.mLongest);
    }
    return report;
}

void AddProfileEvent(const char* name, bool enter)
{
    // Room grows from 1024 by doubling, so most events cost no allocation.
    if (gProfileEventCount >= gProfileEvents.size())
        gProfileEvents.resize(gProfileEvents.size() < 1024 ? 1024 : gProfileEvents.size() * 2);
    ProfileEvent& event = gProfileEvents[gProfileEventCount++];
    event.mName = name;
    event.mEnter = enter;
    // Stamped after any growth of the buffer, so that an enter does not charge it to its own
    // section.
    event.mTicks = gClocks.mCpuTicks();
}

} // namespace Kolvi
