#pragma once

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// The process's mapped memory as /proc/self/maps lists it, kept in fixed
// storage: a crash handler reads it without the heap, and finds the loaded
// files (modules) in it without asking the dynamic loader, whose lock
// another thread may hold.
class MemoryRegions {
public:
    static constexpr uint32_t kNoPath = UINT32_MAX;

    struct Region {
        uint64_t mStart;
        uint64_t mEnd; // one past the last byte
        bool mReadable;
        bool mWritable;
        bool mExecutable;
        // Where in its file the mapping starts, and which file it is (all
        // zero for memory that is not a file's).
        uint64_t mOffset;
        uint64_t mDevice;
        uint64_t mInode;
        // Its path as the maps spell it, in the regions' own text storage;
        // kNoPath for anonymous memory, or when the storage is full.
        uint32_t mPath;
    };

    // A loaded file that holds an address: where its first mapping (the one
    // at file offset 0) starts, which is the address its offsets count from,
    // and its path as the maps spell it (a deleted file's ends in
    // " (deleted)"). The kernel's vdso counts as one, by the name "[vdso]".
    struct Module {
        uint64_t mBase;
        const char* mPath;
    };

    static constexpr int kMaxRegions = 8192;
    static constexpr size_t kPathStorage = 256 * 1024;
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

    // The module of a mapped file (or of the vdso) that holds address; false
    // for an address in anonymous memory, another of the kernel's regions,
    // in no region, or in a file whose mapping at offset 0 does not lie just
    // below it, mapping after mapping of the same file.
    bool FindModule(uint64_t address, Module& module) const;

    // The region that holds address; null for one in no region.
    const Region* RegionOf(uint64_t address) const;

    int Count() const { return mCount; }
    const Region& At(int index) const { return mRegions[index]; }
    // A region's path; empty without one.
    const char* PathOf(const Region& region) const;

private:
    void ParseLine(const char* line, size_t length);
    uint32_t KeepPath(const char* path, size_t length);
    bool Covered(uint64_t address, uint64_t length, bool writable) const;
    bool SameFile(const Region& a, const Region& b) const;

    Region mRegions[kMaxRegions];
    int mCount = 0;
    // The paths, each ended by a zero; a mapping with its neighbour's path
    // shares its text.
    char mPaths[kPathStorage];
    size_t mPathsUsed = 0;
    uint32_t mLastPath = kNoPath;
};

} // namespace Kolvi
