#include "framework/diagnostics/MemoryRegions.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kolvi;

namespace {

// A thread stack with its guard below it, the main stack, a read-only file.
const std::string kMaps = "7f0000000000-7f0000001000 ---p 00000000 00:00 0 \n"
                          "7f0000001000-7f0000081000 rw-p 00000000 00:00 0 \n"
                          "7f0000081000-7f0000082000 rw-p 00000000 00:00 0 \n"
                          "7f0000100000-7f0000101000 r--p 00000000 08:01 1234 /usr/lib/x.so\n"
                          "garbage line\n"
                          "7ffff0000000-7ffff0100000 rw-p 00000000 00:00 0 [stack]";

MemoryRegions Regions()
{
    MemoryRegions regions;
    regions.Parse(kMaps.data(), kMaps.size());
    return regions;
}

} // namespace

TEST(MemoryRegions, ParsesTheMapsLines)
{
    const MemoryRegions regions = Regions();
    ASSERT_EQ(regions.Count(), 5);
    EXPECT_EQ(regions.At(0).mStart, 0x7f0000000000u);
    EXPECT_EQ(regions.At(0).mEnd, 0x7f0000001000u);
    EXPECT_FALSE(regions.At(0).mReadable);
    EXPECT_TRUE(regions.At(1).mWritable);
    EXPECT_TRUE(regions.At(3).mReadable);
    EXPECT_FALSE(regions.At(3).mWritable);
    EXPECT_EQ(regions.At(4).mEnd, 0x7ffff0100000u);
}

TEST(MemoryRegions, WritableRanges)
{
    const MemoryRegions regions = Regions();
    struct Case {
        uint64_t mAddress;
        uint64_t mLength;
        bool mWritable;
    };
    const Case cases[] = {
        { 0x7f0000001000, 16, true },
        { 0x7f0000080ff8, 16, true }, // across two neighbouring regions
        { 0x7f0000081ff8, 16, false }, // runs off the end
        { 0x7f0000000ff8, 16, false }, // starts in the guard
        { 0x7f0000100000, 16, false }, // read-only
        { 0x1000, 16, false },
        { 0xFFFFFFFFFFFFFFF8, 16, false }, // wraps around
    };
    for (const Case& c : cases)
        EXPECT_EQ(regions.IsWritable(c.mAddress, c.mLength), c.mWritable) << std::hex << c.mAddress;
    EXPECT_TRUE(regions.IsReadable(0x7f0000100000, 16));
}

TEST(MemoryRegions, StackGuardFaults)
{
    const MemoryRegions regions = Regions();
    struct Case {
        uint64_t mFault;
        uint64_t mStackPointer;
        bool mGuard;
    };
    const Case cases[] = {
        { 0x7f0000000ff8, 0x7f0000001000, true }, // in a thread's guard page
        { 0x7f0000000ff8, 0x7f0000000ff8, true },
        { 0x7ffff0000000 - 8, 0x7ffff0000000, true }, // below the main stack
        { 0x7ffff0000000 - (1u << 20), 0x7ffff0000000 - (1u << 20) + 8, true },
        { 0x7f0000000ff8, 0x7f0000070000, false }, // the stack pointer is far away
        { 0x7f0000001008, 0x7f0000001000, false }, // mapped memory
        { 0x10, 0x7f0000001000, false }, // a null pointer
        { 0x7f0000090000, 0x7f0000090000, false }, // nothing writable just above
    };
    for (const Case& c : cases)
        EXPECT_EQ(regions.IsStackGuardFault(c.mFault, c.mStackPointer), c.mGuard) << std::hex << c.mFault;
}

TEST(MemoryRegions, SnapshotOfThisProcess)
{
    MemoryRegions regions;
    ASSERT_TRUE(regions.TakeSnapshot());
    int local = 0;
    EXPECT_TRUE(regions.IsWritable(reinterpret_cast<uint64_t>(&local), sizeof(local)));
    EXPECT_FALSE(regions.IsWritable(0, 16));
}

TEST(MemoryRegions, ReadableCode)
{
    const std::string maps = "7f0000200000-7f0000201000 r-xp 00000000 08:01 1234 /usr/lib/x.so\n"
                             "7f0000201000-7f0000202000 --xp 00000000 08:01 1234 /usr/lib/x.so\n"
                             "7f0000202000-7f0000203000 rw-p 00000000 00:00 0 \n";
    MemoryRegions regions;
    regions.Parse(maps.data(), maps.size());
    struct Case {
        uint64_t mAddress;
        bool mCode;
    };
    const Case cases[] = {
        { 0x7f0000200000, true }, { 0x7f0000200fff, true },
        { 0x7f0000201000, false }, // executable, but a walk could not read it
        { 0x7f0000202000, false }, // data
        { 0x1000, false }, // nothing there
    };
    for (const Case& c : cases)
        EXPECT_EQ(regions.IsReadableCode(c.mAddress), c.mCode) << std::hex << c.mAddress;
}
