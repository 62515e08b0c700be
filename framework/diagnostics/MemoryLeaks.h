#pragma once

#include "framework/util/CriticalSection.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kolvi {

// One outstanding block: its size and where it was allocated.
struct LeakRecord {
    int32_t mSize = 0;
    std::string mFile;
    int32_t mLine = 0;
};

// The table of outstanding blocks, by address, and its lock.
class MemoryLeakTracker {
public:
    MemoryLeakTracker();
    ~MemoryLeakTracker();
    MemoryLeakTracker(const MemoryLeakTracker&) = delete;
    MemoryLeakTracker& operator=(const MemoryLeakTracker&) = delete;

    void Record(const void* address, int32_t size, const char* file, int32_t line);
    void Remove(const void* address);
    // Writes the report to "mem_leaks.txt" in the user's data folder and to
    // the debug output.
    void Dump();
    // The end at exit: the report when asked for, then tracking stops and the
    // records go.
    void Shutdown();

private:
    std::map<uint64_t, LeakRecord> mTable;
    CriticalSection mLock;
};

extern MemoryLeakTracker gMemoryLeakTracker;
// Tracking is on from the tracker's construction to its shutdown.
extern bool gLeakTrackingOn;
// The shutdown writes the report (off unless someone sets it).
extern bool gDumpLeaksAtExit;

// Code that tracks its blocks records and removes them here.
void RecordLeakBlock(const void* address, int32_t size, const char* file, int32_t line);
void RemoveLeakBlock(const void* address);
void DumpMemoryLeaks();

} // namespace Kolvi
