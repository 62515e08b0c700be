#pragma once

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// The process's mapped memory as /proc/self/maps lists it, kept in fixed
// storage: a crash handler reads it without the heap.
class MemoryRegions {
public:
    struct Region {
        uint64_t mStart;
        uint64_t mEnd; // one past the last byte
        bool mReadable;
        bool mWritable;
        bool mExecutable;
    };

    static constexpr int kMaxRegions = 8192;
    // How far below a thread's stack a fault still counts as one in its guard
    // region (the system's guard gap below the main stack is 1 MiB).
    static constexpr uint64_t kGuardReach = (1u << 20) + (64u << 10);
    // How far from the stack pointer a guard fault may lie.
    static constexpr uint64_t kStackPointerReach = 64u << 10;

    // Reads /proc/self/maps afresh; false when it cannot be read.
    bool TakeSnapshot();
    // Replaces the regions by those of text in the maps format; lines that
    // do not parse are skipped.
    void Parse(const char* text, size_t length);

    // Whether [address, address + length) lies wholly in writable (readable)
    // memory, across neighbouring regions.
    bool IsWritable(uint64_t address, uint64_t length) const;
    bool IsReadable(uint64_t address, uint64_t length) const;
    // Whether address lies in memory that is both readable and executable:
    // code that a stack walk can look at.
    bool IsReadableCode(uint64_t address) const;
    // Whether a fault at faultAddress with the thread's stack pointer at
    // stackPointer hit the guard region below a thread's stack: the address
    // is in no accessible memory, close to the stack pointer, and a writable
    // region (the stack) begins just above it.
    bool IsStackGuardFault(uint64_t faultAddress, uint64_t stackPointer) const;

    int Count() const { return mCount; }
    const Region& At(int index) const { return mRegions[index]; }

private:
    void ParseLine(const char* line, size_t length);
    bool Covered(uint64_t address, uint64_t length, bool writable) const;

    Region mRegions[kMaxRegions];
    int mCount = 0;
};

} // namespace Kolvi
