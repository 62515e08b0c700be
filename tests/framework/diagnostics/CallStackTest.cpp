#include "framework/diagnostics/CallStack.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/ElfSections.h"
#include "framework/diagnostics/MapFile.h"

#include "CrashTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace Kolvi;
using KolviCrashTest::ReportLines;

namespace {

// The logical-address line of the frame-pointer walk for one pc.
std::string FrameLine(const MemoryRegions& memory, uint64_t pc, uint64_t frame)
{
    char module[260] = {};
    int section = 0;
    int offset = 0;
    GetLogicalAddress(memory, pc, module, sizeof(module), section, offset);
    char line[512];
    std::snprintf(line, sizeof(line), "%08llX  %08llX  %04X:%08X %s", static_cast<unsigned long long>(pc),
        static_cast<unsigned long long>(frame), static_cast<unsigned>(section), static_cast<unsigned>(offset),
        FileNameOf(module));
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
    const uint64_t pcs[] = { reinterpret_cast<uint64_t>(&TakeRegisters), reinterpret_cast<uint64_t>(&FrameLine),
        reinterpret_cast<uint64_t>(&Blocks) };
    const auto at = [&](int i) { return reinterpret_cast<uint64_t>(&stack[i]); };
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
    stack[0] = at(4) + 4; // misaligned
    stack[1] = pc;
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    CrashRegisters registers;
    registers.mRip = pc;
    registers.mRbp = at(0);
    CrashTextBuffer<4096> text;
    GetFramePointerCallstack(registers, memory, text);
    EXPECT_EQ(ReportLines(text.ToString()).size(), 2u);

    registers.mRbp = 0x10; // not mapped: only the first line
    text.Clear();
    GetFramePointerCallstack(registers, memory, text);
    EXPECT_EQ(ReportLines(text.ToString()), (std::vector<std::string> { FrameLine(memory, pc, 0x10), "" }));
}

TEST(UnwinderWalk, SkippedFramesOmitTheirBlocks)
{
    CrashException exception;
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
    EXPECT_EQ(tables.mSymbols.at({ static_cast<uint32_t>(section), static_cast<uint32_t>(offset) }), mangled);
}

TEST(LogicalAddress, FalseOutsideEveryModule)
{
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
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
    ASSERT_TRUE(sections.Find(first.mAddress + first.mSize, section, offset));
    EXPECT_EQ(section, first.mNumber);
    EXPECT_EQ(offset, first.mSize);
}
