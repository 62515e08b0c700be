/*
 * Checks that numbers marked with the M() macros can be read again from the source text while the
 * program runs. A test writes a small source file, registers it through a cell, runs
 * ReparseModValues and then looks at the file's lists, chosen by macro number and indexed by line,
 * and at the message boxes shown. The records and the time stamp are global, so the fixture clears
 * them before and after each test. File times are set by hand, because the reparse decides by them
 * whether anything changed.
 */
#include "framework/diagnostics/ModVal.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <sys/time.h>

// Defines M(): after every other header.
#include "framework/diagnostics/ModValMacros.h"

using namespace Kolvi;
using namespace KolviTest;

namespace {

void SetFileTime(const std::string& path, int64_t seconds)
{
    // Sets access and modification time alike, in whole seconds, so that comparisons with the
    // stamp are exact.
    timeval times[2] = { { static_cast<time_t>(seconds), 0 }, { static_cast<time_t>(seconds), 0 } };
    utimes(path.c_str(), times);
}

class ModValTest : public ::testing::Test {
protected:
    ScopedFakePlatform mPlatform;
    TempDir mFolder;
    // Cells made by hand, as a marked site would hold them; they must not
    // move once registered.
    std::deque<std::string> mPaths;
    // A deque keeps its elements in place on push_back, where a vector could move them. Each cell
    // points to the text of a string in mPaths, and a file's record points back to its first cell.
    std::deque<ModValCell> mCells;

    ModValTest()
    {
        gModValFiles.clear();
        gModValStamp = 0;
        // The program's own file: older than anything the tests write.
        const std::string program = mFolder.Write("program", "");
        // A stamp of 0 makes the next reparse start from the program file's time. At 1000, files
        // registered with the default time of 5000 count as changed.
        SetFileTime(program, 1000);
        mPlatform->GetFakeProcess().mProgramPath = program;
    }
    ~ModValTest() override
    {
        // The records point to cells that die with the fixture or the test, so they can't be left
        // for the next one.
        gModValFiles.clear();
        gModValStamp = 0;
    }

    ModValCell* Register(const std::string& name, const std::string& text, int64_t time = 5000)
    {
        // The path has to be in mPaths before the cell is made, since the cell takes its pointer
        // from the stored string and not from this local copy.
        const std::string path = mFolder.Write(name, text);
        SetFileTime(path, time);
        mPaths.push_back(path);
        mCells.push_back({ mPaths.back().c_str(), nullptr });
        ModValResolveFile(&mCells.back());
        return &mCells.back();
    }

    std::vector<FakeMessageBoxes::Shown>& Boxes() { return mPlatform->GetFakeMessageBoxes().mShown; }

    static const ModValEntry* Entry(ModValCell* cell, int list, int line)
    {
        // The line number is the index, counted from 1. A list reaches no further than the last
        // line stored in it, so null means that nothing was stored at this line or after it.
        const auto& values = cell->mFile->mLists[static_cast<size_t>(list)];
        return static_cast<size_t>(line) < values.size() ? &values[static_cast<size_t>(line)] : nullptr;
    }
};

} // namespace

TEST(ModValParse, IntegersDecimalAndHexWrapAsThirtyTwoBits)
{
    struct Case {
        const char* mText;
        bool mOk;
        int32_t mValue;
    };
    // The text starts just after the opening parenthesis, and the number has to run straight up to
    // the closing one; a blank or a missing parenthesis fails. An x counts as the hex mark when it
    // is the second character: 0x1F gives 31 and even -x1F gives -31, but -0x10 fails. No digits
    // at all give 0. 4294967297 is 2^32 + 1 and keeps its low 32 bits, 1.
    const Case cases[] = {
        { "0x1F)", true, 31 },
        { "-12)", true, -12 },
        { "0X1f) + 2", true, 31 },
        { "42)", true, 42 },
        { ")", true, 0 },
        { "x1F)", false, 0 },
        { "-0x10)", false, 0 },
        { "5 )", false, 0 },
        { "1.5)", false, 0 },
        { "12", false, 0 },
        { "4294967297)", true, 1 }, // wraps
        { "-2147483648)", true, INT32_MIN },
        { "0xFFFFFFFF)", true, -1 },
        { "-)", true, 0 },
        { "0x)", true, 0 },
        { "-x1F)", true, -31 },
        { "0x1G)", false, 0 },
        { "+1)", false, 0 },
        { "", false, 0 },
    };
    for (const Case& c : cases) {
        // Preset to a value that no case expects: a failed parse has to write 0 and not leave the
        // old value.
        int32_t value = 77;
        EXPECT_EQ(ParseModValInt(c.mText, value), c.mOk) << c.mText;
        EXPECT_EQ(value, c.mValue) << c.mText;
    }
}

TEST(ModValParse, Decimals)
{
    struct Case {
        const char* mText;
        bool mOk;
        double mValue;
    };
    // One f may follow the digits, and the point may stand first or last. Exponents, blanks and a
    // second f fail.
    const Case cases[] = {
        { "2.5)", true, 2.5 },
        { "2.5f)", true, 2.5 },
        { ".5)", true, 0.5 },
        { "5.)", true, 5.0 },
        { "-0.25f)", true, -0.25 },
        { "1e3)", false, 0.0 },
        { "5 )", false, 0.0 },
        { "2.5ff)", false, 0.0 },
    };
    for (const Case& c : cases) {
        double value = 9.0;
        EXPECT_EQ(ParseModValDouble(c.mText, value), c.mOk) << c.mText;
        EXPECT_DOUBLE_EQ(value, c.mValue) << c.mText;
    }
}

TEST_F(ModValTest, MarkersOfALineGoToTheirListsAtThatLine)
{
    ModValCell* cell = Register("values.cpp",
        "// first line\n"
        "a = M(0x1F) + M1(2.5f);\n"
        "b = M( 5) + M(kValue) + _M(7);\n"
        "M(1) xM(2) 9M2(3)\n");
    EXPECT_TRUE(ReparseModValues());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(cell->mFile->mReparsed);

    const ModValEntry* m = Entry(cell, 0, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->mSet);
    EXPECT_EQ(m->mInt, 31);
    EXPECT_EQ(m->mDouble, 0.0);
    const ModValEntry* m1 = Entry(cell, 1, 2);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->mInt, 0);
    EXPECT_EQ(m1->mDouble, 2.5);
    EXPECT_FALSE(Entry(cell, 0, 1)->mSet); // lines without a value stay unset

    // Blank and named values are skipped; an underscore before the M counts.
    EXPECT_EQ(Entry(cell, 0, 3)->mInt, 7);
    // At the start of a line and after a letter: no marker; after a digit: one.
    EXPECT_EQ(Entry(cell, 0, 4), nullptr);
    EXPECT_EQ(Entry(cell, 2, 4)->mInt, 3);
}

TEST_F(ModValTest, TwoValuesOfOneMacroInALineStopWithTheErrorBox)
{
    ModValCell* cell = Register("twice.cpp", "x = M(9);\n\nint y = M(1) + M(2);\nz = M(4);\n");
    EXPECT_FALSE(ReparseModValues());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mText,
        "ERROR in " + mPaths.back()
            + " on line 3: If you want to use more than one M() value per line, you must use the numbered macros "
              "(ie: M1(), M2(), M3(), etc), using each one a maximum of once per line.  Alternatively, you may "
              "split up your statement into multiple lines.");
    EXPECT_EQ(Boxes()[0].mCaption, "MODVAL ERROR");
    EXPECT_EQ(Boxes()[0].mFlags, MB_ICONERROR);
    // What was stored before the stop stays; the line after is not read.
    EXPECT_EQ(Entry(cell, 0, 1)->mInt, 9);
    EXPECT_EQ(Entry(cell, 0, 3)->mInt, 1);
    EXPECT_EQ(Entry(cell, 0, 4), nullptr);
}

TEST_F(ModValTest, NoRegisteredFileGivesTheWarningWithNone)
{
    EXPECT_FALSE(ReparseModValues());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mText, "WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_EQ(Boxes()[0].mCaption, "MODVAL WARNING!");
    EXPECT_EQ(Boxes()[0].mFlags, MB_ICONWARNING);
    EXPECT_EQ(gModValStamp, 1000); // started at the program's own time
}

TEST_F(ModValTest, AFileThatCannotBeOpenedStopsTheReparse)
{
    Register("gone.cpp", "a = M(1);\n");
    // Removed after registration, so the record exists but its file doesn't. The failed open ends
    // the reparse with its own error, and the warning about missing changes doesn't follow it.
    std::filesystem::remove(mPaths.back());
    EXPECT_FALSE(ReparseModValues());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mText, "ERROR: Unable to open " + mPaths.back() + " for reparsing.");
    EXPECT_EQ(Boxes()[0].mCaption, "MODVAL ERROR!");
    EXPECT_EQ(Boxes()[0].mFlags, MB_ICONERROR);
}

TEST_F(ModValTest, TheStampTakesTheLatestTimeAndUnchangedFilesAreReadAgain)
{
    ModValCell* a = Register("a.cpp", "v = M(1);\n", 5000);
    ModValCell* b = Register("b.cpp", "w = M(2);\n", 7000);
    EXPECT_TRUE(ReparseModValues());
    EXPECT_EQ(gModValStamp, 7000);
    EXPECT_TRUE(Boxes().empty());

    // Not newer, but edited: the values are read all the same, and the
    // warning lists both files.
    mFolder.Write("a.cpp", "v = M(10);\n");
    // Writing gave the file the current time. 6000 is newer than the file's earlier 5000 but older
    // than the stamp of 7000, and the shared stamp is what counts.
    SetFileTime(mPaths[0], 6000);
    EXPECT_FALSE(ReparseModValues());
    EXPECT_EQ(Entry(a, 0, 1)->mInt, 10);
    EXPECT_EQ(Entry(b, 0, 1)->mInt, 2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mText,
        "WARNING: No file changes detected.  Files parsed: \r\n  " + mPaths[0] + "\r\n  " + mPaths[1]);
}

TEST_F(ModValTest, LongLinesAreReadToTheirEnd)
{
    // 3000 blanks put the marker far into the line. A reader that split the line at a fixed buffer
    // size would also count it more than once and store the 6 at a later line than 2.
    ModValCell* cell = Register("long.cpp", std::string(3000, ' ') + "q = M(5);\nr = M1(6);\n");
    EXPECT_TRUE(ReparseModValues());
    EXPECT_EQ(Entry(cell, 0, 1)->mInt, 5);
    EXPECT_EQ(Entry(cell, 1, 2)->mInt, 6);
}

TEST_F(ModValTest, SetValueResolvesAndGrowsTheList)
{
    // The file is never written: resolving a cell needs its path alone.
    const std::string path = mFolder.File("set.cpp");
    ModValCell cell { path.c_str(), nullptr };
    ModValSetValue(12, 3, &cell, 4, 4.5);
    ASSERT_NE(cell.mFile, nullptr);
    EXPECT_EQ(gModValFiles.count(path), 1u);
    EXPECT_EQ(cell.mFile->mFirstCell, &cell);
    EXPECT_EQ(cell.mFile->mLists[3].size(), 13u);
    EXPECT_TRUE(cell.mFile->mLists[3][12].mSet);
    EXPECT_FALSE(cell.mFile->mLists[3][11].mSet);
    // A second cell of the same file shares the record.
    ModValCell other { path.c_str(), nullptr };
    EXPECT_EQ(ModValResolveFile(&other), cell.mFile);
    EXPECT_EQ(gModValFiles.size(), 1u);
}

TEST_F(ModValTest, AMarkedSiteReadsItsValueAfterAReparse)
{
    // The lambda has to stay on one line and exactly six lines above the ModValSetValue call,
    // which finds it as __LINE__ - 6. A line added in between, even a comment, would store the 23
    // for a different line. mReparsed is set by hand because this source file isn't itself parsed
    // here.
    auto site = [] { return M(17); };
    EXPECT_EQ(site(), 17); // before any reparse: the compiled value
    ASSERT_EQ(gModValFiles.size(), 1u);
    ModValFile& file = gModValFiles.begin()->second;
    EXPECT_EQ(gModValFiles.begin()->first, __FILE__);
    file.mReparsed = true;
    ModValSetValue(__LINE__ - 6, 0, file.mFirstCell, 23, 0.0);
    EXPECT_EQ(site(), 23);
}

TEST_F(ModValTest, GetFileTimeSecondsIsZeroForAMissingFile)
{
    const std::string path = mFolder.Write("t.txt", "x");
    SetFileTime(path, 1234567890);
    EXPECT_EQ(GetFileTimeSeconds(path), 1234567890);
    // A missing file gives 0, which is never newer than a stamp.
    EXPECT_EQ(GetFileTimeSeconds(mFolder.File("none")), 0);
}

TEST_F(ModValTest, FileTimesComeFromThePlatformsFilesAxis)
{
    ModValCell* cell = Register("a.cpp", "v = M(4);\n", 5000);
    FakeFiles& files = mPlatform->GetFakeFiles();
    // The program's time first, then the registered file's, which the files
    // axis reports as missing: no file counts as changed, though the file is
    // newer on the disk and its values are read.
    files.FailAt(FakeFiles::FILES_STATUS, 2);
    EXPECT_FALSE(ReparseModValues());
    EXPECT_EQ(gModValStamp, 1000);
    EXPECT_EQ(Entry(cell, 0, 1)->mInt, 4);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mCaption, "MODVAL WARNING!");
    // One call for the program and one for the registered file, which is why failing the second
    // call hits the registered file.
    EXPECT_EQ(files.Calls(FakeFiles::FILES_STATUS), 2);
    const std::vector<std::string> calls = files.GetCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Status " + mPaths[0]), calls.end());
}
