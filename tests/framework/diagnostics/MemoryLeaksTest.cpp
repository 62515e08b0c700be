/*
 * Records blocks by address with the leak tracker and compares its report, character for
 * character, in mem_leaks.txt and in the fake process's debug output. The fixture fixes the local
 * time, so the heading is constant, and works in a temporary folder, where the relative file name
 * lands. Some tests use the free functions and others a tracker of their own, but both depend on
 * the global switches, which have to be put back afterwards.
 */
#include "framework/diagnostics/MemoryLeaks.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

using namespace Kolvi;
using namespace KolviTest;

namespace {

const std::string kDashes(59, '-');

class MemoryLeaksTest : public ::testing::Test {
protected:
    ScopedFakePlatform mPlatform;
    TempDir mFolder;
    // Built from mFolder's path, so it has to be declared after it; destruction runs in reverse,
    // so the folder object outlives it.
    ScopedWorkingFolder mWorking { mFolder.Path() };
    // Addresses of our own to record.
    char mBlocks[4] = {};

    MemoryLeaksTest()
    {
        LocalTime time;
        time.mYear = 2009;
        time.mMonth = 3;
        time.mDay = 15;
        time.mDayOfWeek = 0;
        time.mHour = 10;
        mPlatform->GetFakeClock().SetLocalTime(time);
    }
    ~MemoryLeaksTest() override
    {
        // Blocks recorded through the free functions outlast the fixture and would turn up in the
        // next test's report. Removing one that was never recorded, or is already gone, has to be
        // harmless.
        for (char& block : mBlocks)
            RemoveLeakBlock(&block);
        gLeakTrackingOn = true;
    }

    std::string DebugText()
    {
        const auto& lines = mPlatform->GetFakeProcess().mDebugLines;
        return std::accumulate(lines.begin(), lines.end(), std::string());
    }
};

} // namespace

TEST_F(MemoryLeaksTest, OneRecordMakesTheWholeReport)
{
    RecordLeakBlock(&mBlocks[0], 16, "widget", 42);
    DumpMemoryLeaks();
    const std::string report = "Memory Leak Report for Sun Mar 15 10:00:00 2009\n\n"
                               "widget(42) : Leak 16 bytes\n"
        + kDashes + "\nTotal Unfreed: 16 bytes\n\n";
    EXPECT_EQ(ReadFileBytes("mem_leaks.txt"), report);
    // The debug output gets one newline more than the file, ahead of the heading.
    EXPECT_EQ(DebugText(), "\n" + report);
}

TEST_F(MemoryLeaksTest, SizesAndNamesAreWrittenAsData)
{
    // Recorded out of address order to show the sorting. The name with %s%n would be garbled if it
    // were used as a format string.
    RecordLeakBlock(&mBlocks[2], 0, "zero", 3);
    RecordLeakBlock(&mBlocks[0], 1, "one%s%n", 1);
    RecordLeakBlock(&mBlocks[1], 2, "two", 2);
    DumpMemoryLeaks();
    // By address: blocks 0, 1, 2.
    EXPECT_EQ(ReadFileBytes("mem_leaks.txt"),
        "Memory Leak Report for Sun Mar 15 10:00:00 2009\n\n"
        "one%s%n(1) : Leak 1 byte\n"
        "two(2) : Leak 2 bytes\n"
        "zero(3) : Leak 0 byte\n"
            + kDashes + "\nTotal Unfreed: 3 bytes\n\n");

    RemoveLeakBlock(&mBlocks[0]);
    RemoveLeakBlock(&mBlocks[1]);
    RemoveLeakBlock(&mBlocks[2]);
    // The second dump replaces the file; appending would leave the first report in front.
    DumpMemoryLeaks();
    EXPECT_EQ(ReadFileBytes("mem_leaks.txt"),
        "Memory Leak Report for Sun Mar 15 10:00:00 2009\n\n" + kDashes + "\nTotal Unfreed: 0 bytes\n\n");
}

TEST_F(MemoryLeaksTest, AFileThatCannotBeMadeWritesNothingAnywhere)
{
    RecordLeakBlock(&mBlocks[0], 16, "widget", 42);
    std::filesystem::create_directory("mem_leaks.txt"); // a folder in the way
    DumpMemoryLeaks();
    // Nothing goes to the debug output either, so a failed open has to end the dump before its
    // first line.
    EXPECT_EQ(DebugText(), "");
}

TEST_F(MemoryLeaksTest, AfterTheShutdownNothingIsWritten)
{
    MemoryLeakTracker tracker;
    tracker.Record(&mBlocks[0], 8, "late", 1);
    tracker.Shutdown();
    EXPECT_FALSE(gLeakTrackingOn);
    tracker.Dump();
    DumpMemoryLeaks();
    EXPECT_FALSE(std::filesystem::exists("mem_leaks.txt"));
    EXPECT_EQ(DebugText(), "");
    // Shutdown switched tracking off for the whole program; without this the next Dump would write
    // no file.
    gLeakTrackingOn = true;
    tracker.Dump();
    // The shutdown dropped the records.
    EXPECT_EQ(ReadFileBytes("mem_leaks.txt"),
        "Memory Leak Report for Sun Mar 15 10:00:00 2009\n\n" + kDashes + "\nTotal Unfreed: 0 bytes\n\n");
}

TEST_F(MemoryLeaksTest, TheShutdownReportsWhenAsked)
{
    MemoryLeakTracker tracker;
    tracker.Record(&mBlocks[3], 5, "kept", 9);
    gDumpLeaksAtExit = true;
    tracker.Shutdown();
    gDumpLeaksAtExit = false;
    EXPECT_NE(ReadFileBytes("mem_leaks.txt").find("kept(9) : Leak 5 bytes\n"), std::string::npos);
}
