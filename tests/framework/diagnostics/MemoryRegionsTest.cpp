/*
 * Parses hand-written text in the format of Linux's /proc maps files and asks the resulting
 * regions about access rights, stack guard faults and the module an address belongs to. The
 * addresses are made up, so each answer depends on the text alone; one test takes a snapshot of
 * the running process instead. Tables of cases hold the boundaries: ends are exclusive, ranges may
 * span neighbouring regions, and a lookup that can't be settled reports no module.
 */
#include "framework/diagnostics/MemoryRegions.h"

#include <gtest/gtest.h>

#include <cstdio>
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

MemoryRegions Parsed(const std::string& maps)
{
    // The length is passed along with the pointer. kMaps ends without a newline, so the parser
    // also has to take a last line that is closed by the end of the text.
    MemoryRegions regions;
    regions.Parse(maps.data(), maps.size());
    return regions;
}

MemoryRegions Regions()
{
    return Parsed(kMaps);
}

} // namespace

TEST(MemoryRegions, ParsesTheMapsLines)
{
    const MemoryRegions regions = Regions();
    // Six lines give five regions: the garbage line is skipped without ending the parse, and the
    // stack after it becomes index 4.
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
    // A range is writable when every byte of it is, even across regions. 0x7f0000080ff8 + 16 ends
    // at 0x7f0000081008, 8 bytes into the next region, which is writable too. 0x7f0000081ff8 + 16
    // ends at 0x7f0000082008, 8 bytes past the last mapped one. In the last case the sum wraps to
    // 8, so comparing the end alone with a region's end would be misled.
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
    // The same range was refused for writing above; reading needs only the r flag.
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
    // A guard fault needs three things together: the address is not accessible, the stack pointer
    // is near it, and the next region above is writable. The fourth case faults a full 1 MiB below
    // the main stack with the stack pointer 8 bytes higher, and still counts. In the fifth the
    // stack pointer is 0x6f008 bytes away, which is too far. In the last, the next region above is
    // the read-only file at 0x7f0000100000.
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
    // A local variable lies on the running thread's stack, which has to be mapped writable, so its
    // address is a sure hit in a real snapshot.
    int local = 0;
    EXPECT_TRUE(regions.IsWritable(reinterpret_cast<uint64_t>(&local), sizeof(local)));
    EXPECT_FALSE(regions.IsWritable(0, 16));
}

TEST(MemoryRegions, ReadableCode)
{
    const std::string maps = "7f0000200000-7f0000201000 r-xp 00000000 08:01 1234 /usr/lib/x.so\n"
                             "7f0000201000-7f0000202000 --xp 00000000 08:01 1234 /usr/lib/x.so\n"
                             "7f0000202000-7f0000203000 rw-p 00000000 00:00 0 \n";
    const MemoryRegions regions = Parsed(maps);
    struct Case {
        uint64_t mAddress;
        bool mCode;
    };
    // Code has to be both executable and readable. 0x7f0000200fff is the last byte of the first
    // region; one byte further belongs to the next, because the end address is exclusive.
    const Case cases[] = {
        { 0x7f0000200000, true }, { 0x7f0000200fff, true },
        { 0x7f0000201000, false }, // executable, but a walk could not read it
        { 0x7f0000202000, false }, // data
        { 0x1000, false }, // nothing there
    };
    for (const Case& c : cases)
        EXPECT_EQ(regions.IsReadableCode(c.mAddress), c.mCode) << std::hex << c.mAddress;
}

TEST(MemoryRegions, ModulesStartAtTheirFilesFirstMapping)
{
    // The fields are address range, rights, file offset, device, inode and path. A module's base
    // is the start of the mapping with offset 0 that belongs to the same file, found by going down
    // from the address. Blanks before a path are padding, while blanks inside it, as in "lib
    // two.so", belong to it.
    const std::string maps
        = "55d000000000-55d000002000 r--p 00000000 fe:00 100 /usr/bin/game\n"
          "55d000002000-55d000007000 r-xp 00002000 fe:00 100 /usr/bin/game\n"
          "55d000007000-55d000009000 r--p 00007000 fe:00 100 /usr/bin/game\n"
          "55d000100000-55d000200000 rw-p 00000000 00:00 0                  [heap]\n"
          // A gap between segments kept as a mapping of the file.
          "7f0000000000-7f0000026000 r--p 00000000 fe:00 200     /opt/my games/lib two.so\n"
          "7f0000026000-7f0000100000 r-xp 00026000 fe:00 200     /opt/my games/lib two.so\n"
          "7f0000100000-7f0000200000 ---p 00100000 fe:00 200     /opt/my games/lib two.so\n"
          "7f0000200000-7f0000204000 rw-p 00200000 fe:00 200     /opt/my games/lib two.so\n"
          "7f0000204000-7f0000206000 rw-p 00000000 00:00 0 \n"
          "7f0000300000-7f0000301000 r--p 00000000 fe:00 300 /tmp/old.so (deleted)\n"
          "7f0000301000-7f0000302000 r-xp 00001000 fe:00 300 /tmp/old.so (deleted)\n"
          // Another file between a mapping and its file's first one.
          "7f0000400000-7f0000401000 r--p 00000000 fe:00 400 /usr/lib/a.so\n"
          "7f0000401000-7f0000402000 r--p 00000000 fe:00 500 /usr/lib/b.so\n"
          "7f0000402000-7f0000403000 r-xp 00001000 fe:00 400 /usr/lib/a.so\n"
          // One file loaded twice, one copy after the other.
          "7f0000500000-7f0000501000 r--p 00000000 fe:00 600 /usr/lib/twice.so\n"
          "7f0000501000-7f0000502000 r-xp 00001000 fe:00 600 /usr/lib/twice.so\n"
          "7f0000502000-7f0000503000 r--p 00000000 fe:00 600 /usr/lib/twice.so\n"
          "7f0000503000-7f0000504000 r-xp 00001000 fe:00 600 /usr/lib/twice.so\n"
          // The same path, another file (replaced meanwhile).
          "7f0000600000-7f0000601000 r--p 00000000 fe:00 700 /usr/lib/new.so\n"
          "7f0000601000-7f0000602000 r-xp 00001000 fe:00 701 /usr/lib/new.so\n"
          "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                  [stack]\n"
          "7ffd00100000-7ffd00104000 r--p 00000000 00:00 0                  [vvar]\n"
          "7ffd00104000-7ffd00106000 r-xp 00000000 00:00 0                  [vdso]\n";
    const MemoryRegions regions = Parsed(maps);
    ASSERT_EQ(regions.Count(), 23);
    struct Case {
        uint64_t mAddress;
        bool mFound;
        uint64_t mBase;
        const char* mPath;
    };
    // 0x7f0000503000 stops at 0x7f0000502000, the nearest mapping with offset 0, and not at the
    // first copy's start. 0x7f0000402000 has b.so directly below it, and 0x7f0000601000 has the
    // same path below it but inode 700 where its own is 701; both give no module rather than a
    // doubtful base. The vdso is found by its bracketed name although it has no inode, while the
    // heap, the stack and vvar are not modules.
    const Case cases[] = {
        { 0x55d000003000, true, 0x55d000000000, "/usr/bin/game" },
        { 0x55d000000010, true, 0x55d000000000, "/usr/bin/game" },
        { 0x55d000008fff, true, 0x55d000000000, "/usr/bin/game" },
        { 0x55d000150000, false, 0, nullptr }, // the heap
        { 0x7f0000030000, true, 0x7f0000000000, "/opt/my games/lib two.so" },
        { 0x7f0000150000, true, 0x7f0000000000, "/opt/my games/lib two.so" },
        { 0x7f0000201000, true, 0x7f0000000000, "/opt/my games/lib two.so" },
        { 0x7f0000205000, false, 0, nullptr }, // anonymous, after the file's data
        { 0x7f0000301000, true, 0x7f0000300000, "/tmp/old.so (deleted)" },
        { 0x7f0000402000, false, 0, nullptr },
        { 0x7f0000501000, true, 0x7f0000500000, "/usr/lib/twice.so" },
        { 0x7f0000503000, true, 0x7f0000502000, "/usr/lib/twice.so" },
        { 0x7f0000601000, false, 0, nullptr },
        { 0x7ffd00010000, false, 0, nullptr }, // the stack
        { 0x7ffd00101000, false, 0, nullptr }, // the kernel's data for the vdso
        { 0x7ffd00105000, true, 0x7ffd00104000, "[vdso]" },
        { 0x1000, false, 0, nullptr },
    };
    for (const Case& c : cases) {
        // Preset to values that no case expects, so a hit has to fill in both fields.
        MemoryRegions::Module module { 7, "unchanged" };
        EXPECT_EQ(regions.FindModule(c.mAddress, module), c.mFound) << std::hex << c.mAddress;
        if (c.mFound) {
            EXPECT_EQ(module.mBase, c.mBase) << std::hex << c.mAddress;
            EXPECT_STREQ(module.mPath, c.mPath) << std::hex << c.mAddress;
        }
    }
}

TEST(MemoryRegions, PathsBeyondTheirStorageAreLeftOut)
{
    // Distinct long paths, more than the storage holds: the regions all
    // count, the later ones without their file.
    const std::string folder(4000, 'd');
    std::string maps;
    constexpr int kLines = 100;
    for (int i = 0; i < kLines; ++i) {
        char line[128];
        // Each line gets its own page and inode, so no two regions share a file: i = 2 gives
        // 10002000-10003000 with inode 1002. The long path is appended outside the buffer, which
        // has room for just the short front part.
        std::snprintf(line, sizeof(line), "%llx-%llx r-xp 00000000 fe:00 %d /", 0x10000000ull + i * 0x1000ull,
            0x10001000ull + i * 0x1000ull, 1000 + i);
        maps += line + folder + "/" + std::to_string(i) + ".so\n";
    }
    const MemoryRegions regions = Parsed(maps);
    ASSERT_EQ(regions.Count(), kLines);
    // A lower bound for the number of paths that fit. "/" + 4000 letters + "/0.so" and a closing
    // zero take 4007 bytes, or 4008 with a number of two digits; dividing by 4010 rounds that up,
    // so path kept - 1 is sure to be stored.
    const size_t kept = MemoryRegions::kPathStorage / (folder.size() + 10);
    MemoryRegions::Module module {};
    ASSERT_TRUE(regions.FindModule(0x10000000, module));
    EXPECT_EQ(std::string(module.mPath), "/" + folder + "/0.so");
    ASSERT_TRUE(regions.FindModule(0x10000000 + (kept - 1) * 0x1000, module));
    EXPECT_EQ(std::string(module.mPath), "/" + folder + "/" + std::to_string(kept - 1) + ".so");
    EXPECT_FALSE(regions.FindModule(0x10000000 + (kLines - 1) * 0x1000, module));
    // A path left out reads as an empty string and not as null, so callers can print it without a
    // check.
    EXPECT_STREQ(regions.PathOf(regions.At(kLines - 1)), "");
}

TEST(MemoryRegions, LinesCutShortKeepTheirRegionWithoutAFile)
{
    // The first line ends after the device and the second after the rights. Both still have a
    // range and flags, so questions about access work, but without an inode and a path they can't
    // name a module.
    const std::string maps = "7f0000000000-7f0000001000 r-xp 00000000 fe:00\n"
                             "7f0000001000-7f0000002000 r-xp\n"
                             "7f0000002000-7f0000003000 r-xp 00000000 fe:00 12 /usr/lib/x.so";
    const MemoryRegions regions = Parsed(maps);
    ASSERT_EQ(regions.Count(), 3);
    MemoryRegions::Module module {};
    EXPECT_FALSE(regions.FindModule(0x7f0000000000, module));
    EXPECT_FALSE(regions.FindModule(0x7f0000001000, module));
    EXPECT_TRUE(regions.IsReadableCode(0x7f0000001000));
    ASSERT_TRUE(regions.FindModule(0x7f0000002000, module));
    EXPECT_STREQ(module.mPath, "/usr/lib/x.so");
    EXPECT_EQ(regions.At(2).mInode, 12u);
    // The device's major number goes into the upper 32 bits; the minor number is 00 here and adds
    // nothing. Device numbers are read as hexadecimal, the inode as decimal.
    EXPECT_EQ(regions.At(2).mDevice, 0xfeull << 32);
}
