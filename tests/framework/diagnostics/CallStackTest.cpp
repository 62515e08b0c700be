/*
 * Checks the crash report's stack walks and address lookups against stacks laid out by hand, this
 * program's own frames, its symbol map and its ELF image. A frame-pointer test writes links and
 * return addresses into memory, takes a snapshot of the memory regions, sets the registers by hand
 * and compares the printed lines with FrameLine's. These tests settle which frames are found,
 * while the LogicalAddress tests settle what an address is called. The rows of the scanning test
 * share gStack, which is cleared before each one.
 */
#include "framework/diagnostics/CallStack.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/ElfSections.h"
#include "framework/diagnostics/MapFile.h"
#include "framework/diagnostics/StackScan.h"

#include "CrashTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gnu/libc-version.h>
#include <sys/mman.h>

using namespace Kolvi;
using KolviCrashTest::ReportLines;

namespace {

// The line of the frame-pointer walk for one pc: its logical address in the
// program, or module and offset in another module.
std::string FrameLine(const MemoryRegions& memory, uint64_t pc, uint64_t frame, bool scanned = false)
{
    char module[260] = {};
    char place[512];
    uint64_t moduleOffset = 0;
    if (!IsProgramAddress(pc) && GetModuleOffset(memory, pc, module, sizeof(module), moduleOffset)) {
        std::snprintf(
            place, sizeof(place), "%s+0x%llX", module, static_cast<unsigned long long>(moduleOffset));
    } else {
        // Both stay 0 when the lookup fails, since GetLogicalAddress leaves its outputs alone
        // then: for pc 0x10 the place starts with 0000:00000000.
        int section = 0;
        int offset = 0;
        GetLogicalAddress(memory, pc, module, sizeof(module), section, offset);
        std::snprintf(place, sizeof(place), "%04X:%08X %s", static_cast<unsigned>(section),
            static_cast<unsigned>(offset), FileNameOf(module));
    }
    char line[1024];
    std::snprintf(line, sizeof(line), "%08llX  %08llX  %s%s", static_cast<unsigned long long>(pc),
        static_cast<unsigned long long>(frame), scanned ? kScannedMark : "", place);
    return line;
}

__attribute__((noinline)) void TakeRegisters(CrashException& exception)
{
    exception.mRegisters = RegistersAtCall();
    exception.mFromSignal = false;
}

// The blocks of a stack text, each up to its empty line.
std::vector<std::string> Blocks(const std::string& text)
{
    // Text after the last empty line is dropped: blocks "a" and "b" followed by an unclosed "c"
    // give only "a" and "b".
    std::vector<std::string> blocks;
    size_t start = 0;
    size_t end = 0;
    while ((end = text.find("\r\n\r\n", start)) != std::string::npos) {
        blocks.push_back(text.substr(start, end - start));
        start = end + 4;
    }
    return blocks;
}

} // namespace

TEST(FramePointerWalk, FollowsTheChainUntilALinkPointsDownwards)
{
    // Frames in a writable array: frame 0 links to frame 4, which links to
    // frame 8, which links back down to frame 0.
    alignas(16) uint64_t stack[16] = {};
    const uint64_t pcs[] = { reinterpret_cast<uint64_t>(&TakeRegisters),
        reinterpret_cast<uint64_t>(&FrameLine), reinterpret_cast<uint64_t>(&Blocks) };
    const auto at = [&](int i) { return reinterpret_cast<uint64_t>(&stack[i]); };
    // A frame record is two words: the caller's frame and, just above it, the return address. The
    // walk prints pcs[0] with at(0) from the registers, then pcs[1] with at(4), then pcs[2] with
    // at(8). The link in stack[8] points down, so stack[9] is not printed.
    stack[0] = at(4);
    stack[1] = pcs[1];
    stack[4] = at(8);
    stack[5] = pcs[2];
    stack[8] = at(0);
    stack[9] = pcs[0];
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    CrashRegisters registers;
    registers.mRip = pcs[0];
    registers.mRbp = at(0);
    CrashTextBuffer<4096> text;
    GetFramePointerCallstack(registers, memory, text);
    EXPECT_EQ(ReportLines(text.ToString()),
        (std::vector<std::string> { FrameLine(memory, pcs[0], at(0)), FrameLine(memory, pcs[1], at(4)),
            FrameLine(memory, pcs[2], at(8)), "" }));
}

TEST(FramePointerWalk, StopsAtAMisalignedOrUnreadableLink)
{
    alignas(16) uint64_t stack[16] = {};
    const uint64_t pc = reinterpret_cast<uint64_t>(&TakeRegisters);
    const auto at = [&](int i) { return reinterpret_cast<uint64_t>(&stack[i]); };
    // The link points upwards and into the array, so its alignment alone must stop the walk.
    stack[0] = at(4) + 4; // misaligned
    stack[1] = pc;
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    CrashRegisters registers;
    registers.mRip = pc;
    registers.mRbp = at(0);
    CrashTextBuffer<4096> text;
    GetFramePointerCallstack(registers, memory, text);
    // One frame line and the empty entry after it: the return address in stack[1] is a good one,
    // yet it is not printed once its link is refused.
    EXPECT_EQ(ReportLines(text.ToString()).size(), 2u);

    registers.mRbp = 0x10; // not mapped: only the first line
    text.Clear();
    GetFramePointerCallstack(registers, memory, text);
    EXPECT_EQ(ReportLines(text.ToString()), (std::vector<std::string> { FrameLine(memory, pc, 0x10), "" }));
}

namespace {

// Kept out of line because the builtin answers for the function it ends up in: inlined, it would
// give the test body's own return address, not a place inside the test body.
__attribute__((noinline)) uint64_t ReturnAddress()
{
    return reinterpret_cast<uint64_t>(__builtin_return_address(0));
}

// A stack for the walk to read: one writable mapping, as a thread's stack
// is, beyond the scan's reach.
constexpr size_t kStackWords = StackScan::kMaxWords + 512;
// Set before main runs and kept for the whole process; null when the mapping fails, which the test
// checks first. The 512 spare words let a row put a return address just past the scan's last word.
uint64_t* const gStack = [] {
    void* mapping
        = mmap(nullptr, kStackWords * 8, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapping == MAP_FAILED ? nullptr : static_cast<uint64_t*>(mapping);
}();

uint64_t At(int index)
{
    return reinterpret_cast<uint64_t>(&gStack[index]);
}

// An address just after a call in the C library's code.
uint64_t LibraryReturnAddress(const MemoryRegions& memory)
{
    const MemoryRegions::Region* code = memory.RegionOf(reinterpret_cast<uint64_t>(&gnu_get_libc_version));
    // Starts kCallBytes in, which leaves room for a call before the address, and goes byte by byte
    // because x86 instructions have no alignment. Without a region the loop is not entered.
    for (uint64_t address = code != nullptr ? code->mStart + kCallBytes : 0;
         code != nullptr && address < code->mEnd; ++address) {
        if (IsReturnAddress(memory, address))
            return address;
    }
    return 0;
}

struct StackWord {
    int mIndex;
    uint64_t mValue;
};

// A line the walk should print. For a scanned frame, an mFrame of 0 means that no frame record was
// found for it.
struct WalkFrame {
    uint64_t mPc;
    uint64_t mFrame;
    bool mScanned;
};

// mRbp is a plain address, usable or not, while mRsp goes through At. The first of mFrames repeats
// the registers' own pc and rbp.
struct WalkCase {
    const char* mWhat;
    uint64_t mRip;
    uint64_t mRbp;
    int mRsp; // an index into gStack
    std::vector<StackWord> mWords;
    std::vector<WalkFrame> mFrames;
};

} // namespace

// Where the chain cannot be followed, the walk reads upwards from rsp and takes words that are
// return addresses, marking their lines. A word counts as a frame record only when a return
// address lies just above it and another just above the place it links to; from there the walk
// follows links again, without the mark.
TEST(FramePointerWalk, GoesOnPastCodeWithoutFramePointersByScanningTheStack)
{
    ASSERT_NE(gStack, nullptr);
    const uint64_t ra[] = { ReturnAddress(), ReturnAddress(), ReturnAddress(), ReturnAddress() };
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    const uint64_t library = LibraryReturnAddress(memory);
    ASSERT_NE(library, 0u);
    for (uint64_t address : ra)
        ASSERT_TRUE(IsProgramAddress(address) && IsReturnAddress(memory, address));
    const uint64_t noCode = 0x10;
    constexpr int kWords = StackScan::kMaxWords;
    std::vector<StackWord> manyReturnAddresses;
    // Six more than the scan may report. None of these words is a link, so each expected frame has
    // 0 as its frame.
    for (int i = 0; i < StackScan::kMaxFrames + 6; ++i)
        manyReturnAddresses.push_back({ i, ra[0] });
    std::vector<WalkFrame> scannedFrames = { { noCode, 0, false } };
    for (int i = 0; i < StackScan::kMaxFrames; ++i)
        scannedFrames.push_back({ ra[0], 0, true });
    // First row traced: word 1 is the first return address, so ra[0] is the caller. Word 3 links
    // to word 6 and has ra[1] above it, so it is ra[0]'s frame record. The chain then gives ra[1]
    // with At(6), whose link 5 ends the walk before ra[2]. In the fifth row link 3 leads nowhere,
    // but the library address above it is still printed, with frame 3, and the scan goes on from
    // there.
    const WalkCase cases[] = {
        { "without code: the caller found by scanning, its frame record next, then the chain", noCode, 0x20,
            0, { { 0, 0x1234 }, { 1, ra[0] }, { 2, 7 }, { 3, At(6) }, { 4, ra[1] }, { 6, 5 }, { 7, ra[2] } },
            { { noCode, 0x20, false }, { ra[0], At(3), true }, { ra[1], At(6), false } } },
        { "return addresses with no frame record between them are frames of their own", noCode, 0, 0,
            { { 0, ra[0] }, { 1, ra[1] }, { 4, At(8) }, { 5, ra[2] }, { 8, 1 }, { 9, ra[3] } },
            { { noCode, 0, false }, { ra[0], 0, true }, { ra[1], At(4), true }, { ra[2], At(8), false } } },
        { "in a library: what looks like a frame record before the first return address is not taken",
            library, At(40), 0,
            { { 0, At(2) }, { 1, ra[0] }, { 2, 1 }, { 3, ra[1] }, { 6, At(8) }, { 7, ra[2] }, { 8, 1 },
                { 9, ra[3] } },
            { { library, At(40), false }, { ra[0], 0, true }, { ra[1], At(6), true },
                { ra[2], At(8), false } } },
        { "a link to where no return address follows is no frame record", noCode, 0, 0,
            { { 0, At(2) }, { 1, ra[0] }, { 6, At(8) }, { 7, ra[1] }, { 8, 1 }, { 9, ra[2] } },
            { { noCode, 0, false }, { ra[0], At(6), true }, { ra[1], At(8), false } } },
        { "the program's caller in a library, its link not one: the library's stack is scanned", ra[3], At(0),
            0, { { 0, 3 }, { 1, library }, { 3, ra[0] }, { 4, At(6) }, { 5, ra[1] }, { 6, 1 }, { 7, ra[2] } },
            { { ra[3], At(0), false }, { library, 3, false }, { ra[0], At(4), true },
                { ra[1], At(6), false } } },
        { "the scan reads its last word", noCode, 0, 0, { { kWords - 1, ra[0] } },
            { { noCode, 0, false }, { ra[0], 0, true } } },
        { "and no further", noCode, 0, 0, { { kWords, ra[0] } }, { { noCode, 0, false } } },
        { "nor finds more than its number of frames", noCode, 0, 0, manyReturnAddresses, scannedFrames },
    };
    for (const WalkCase& c : cases) {
        // Otherwise the scan would find return addresses of the row before. The snapshot stays
        // valid: it holds the regions, not the words in them.
        std::memset(gStack, 0, kStackWords * 8);
        for (const StackWord& word : c.mWords)
            gStack[word.mIndex] = word.mValue;
        CrashRegisters registers;
        registers.mRip = c.mRip;
        registers.mRbp = c.mRbp;
        registers.mRsp = At(c.mRsp);
        CrashTextBuffer<65536> text;
        GetFramePointerCallstack(registers, memory, text);
        std::vector<std::string> expected;
        for (const WalkFrame& frame : c.mFrames)
            expected.push_back(FrameLine(memory, frame.mPc, frame.mFrame, frame.mScanned));
        expected.push_back("");
        EXPECT_EQ(ReportLines(text.ToString()), expected) << c.mWhat;
    }
}

TEST(UnwinderWalk, SkippedFramesOmitTheirBlocks)
{
    CrashException exception;
    // Taken in the test body itself, so the walk's first block is TestBody and not a helper.
    exception.mRegisters = RegistersAtCall();
    exception.mFromSignal = false;
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    CrashTextBuffer<65536> all;
    GetImageHlpCallstack(exception, 0, memory, all);
    CrashTextBuffer<65536> skipped;
    GetImageHlpCallstack(exception, 2, memory, skipped);
    const std::vector<std::string> allBlocks = Blocks(all.ToString());
    const std::vector<std::string> skippedBlocks = Blocks(skipped.ToString());
    ASSERT_GE(allBlocks.size(), 4u);
    ASSERT_EQ(skippedBlocks.size(), allBlocks.size() - 2);
    for (size_t i = 0; i < skippedBlocks.size(); ++i)
        EXPECT_EQ(skippedBlocks[i], allBlocks[i + 2]);
    // The first block is this test's own frame, by name, with its parameters.
    const std::vector<std::string> first = ReportLines(allBlocks[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0].find("UnwinderWalk_SkippedFramesOmitTheirBlocks_Test::TestBody()+"), std::string::npos)
        << first[0];
    EXPECT_EQ(first[1].rfind("Params: ", 0), 0u);
}

TEST(LogicalAddress, AgreesWithTheProgramsMap)
{
    std::ifstream in(KolviCrashTest::ProgramMapPath());
    ASSERT_TRUE(in) << "the build writes the map beside the test program";
    MapTables tables;
    ReadMapTables(in, tables);
    std::string mangled;
    for (const auto& [key, name] : tables.mSymbols) {
        if (name.find("WriteThroughPointer") != std::string::npos)
            mangled = name;
    }
    ASSERT_FALSE(mangled.empty());
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    char module[512] = {};
    int section = 0;
    int offset = 0;
    ASSERT_TRUE(GetLogicalAddress(memory, reinterpret_cast<uint64_t>(&KolviCrashTest::WriteThroughPointer),
        module, sizeof(module), section, offset));
    EXPECT_STREQ(FileNameOf(module), "test_framework_diagnostics");
    // The key is the function's first byte, so it must be hit exactly; at() throws, and so fails
    // the test, when the map has no symbol there.
    EXPECT_EQ(tables.mSymbols.at({ static_cast<uint32_t>(section), static_cast<uint32_t>(offset) }), mangled);
}

TEST(LogicalAddress, FalseOutsideEveryModule)
{
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    // Marked values show that a failed lookup writes nothing, which FrameLine relies on for a pc
    // in no module.
    char module[64] = "unchanged";
    int section = 7;
    int offset = 7;
    EXPECT_FALSE(GetLogicalAddress(memory, 0x10, module, sizeof(module), section, offset));
    EXPECT_STREQ(module, "unchanged");
    EXPECT_EQ(section, 7);
}

TEST(ElfSections, DamagedFilesAreRefused)
{
    ElfSections sections;
    std::vector<uint8_t> bytes(64, 0);
    EXPECT_FALSE(sections.ReadBytes(bytes.data(), bytes.size()));
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole file must be taken first: otherwise the refusals below would prove nothing about
    // the cuts.
    ASSERT_TRUE(sections.ReadBytes(program.data(), program.size()));
    EXPECT_GT(sections.Count(), 5);
    // Cut anywhere inside its tables, the file is refused, never overrun.
    for (size_t cut : { size_t(10), size_t(63), size_t(64), program.size() - 1 })
        EXPECT_FALSE(sections.ReadBytes(program.data(), cut)) << cut;
    EXPECT_FALSE(sections.Read("/nonexistent/program"));
}

TEST(ElfSections, SectionsHoldTheirEnds)
{
    ElfSections sections;
    ASSERT_TRUE(sections.Read("/proc/self/exe"));
    const ElfSections::Section& first = sections.At(0);
    int section = 0;
    uint32_t offset = 0;
    // The address just past the section's last byte still belongs to it: a section at 0x1000 with
    // size 0x20 holds 0x1020, at offset 0x20.
    ASSERT_TRUE(sections.Find(first.mAddress + first.mSize, section, offset));
    EXPECT_EQ(section, first.mNumber);
    EXPECT_EQ(offset, first.mSize);
}
