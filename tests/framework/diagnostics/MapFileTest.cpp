#include "framework/diagnostics/MapFile.h"

#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

using namespace Kolvi;

namespace {

// A symbol line: a blank, the address, blanks up to index 20, the name from
// index 21, then the rest of the map's columns.
std::string SymbolLine(const std::string& address, const std::string& name)
{
    std::string line = " " + address;
    line.resize(21, ' ');
    return line + name + "       00401010 f   foo.obj";
}

const std::string kSymbols = SymbolLine("0001:00000010", "_Foo") + "\n" + SymbolLine("0001:00000040", "_Bar") + "\n";
const std::string kLineBlock = "Line numbers for foo.obj(c:\\src\\foo.src) segment .text\n"
                               "\n"
                               "    12 0001:00000010    13 0001:00000014    14 0001:00000018    15 0001:0000001c\n";

MapTables Tables(const std::string& text)
{
    MapTables tables;
    std::istringstream in(text);
    ReadMapTables(in, tables);
    return tables;
}

std::string Resolved(const std::string& map, std::string report)
{
    ResolveLogicalAddresses(report, Tables(map));
    return report;
}

// How the folder's map is looked for.
enum MapLookup {
    LOOKUP_PLAIN, // on a fake platform
    LOOKUP_LISTING_FAILS, // the platform's files axis cannot list the folder
    LOOKUP_NO_PLATFORM, // none installed, as before the program installs its own
};

// The report resolved with the map files of folder as the current folder.
std::string ResolvedInFolder(const std::string& folder, std::string report, MapLookup lookup = LOOKUP_PLAIN)
{
    std::optional<ScopedFakePlatform> platform;
    if (lookup != LOOKUP_NO_PLATFORM)
        platform.emplace();
    if (lookup == LOOKUP_LISTING_FAILS)
        platform->Get().GetFakeFiles().FailAt(FakeFiles::FILES_LIST_FOLDER);
    KolviTest::ScopedWorkingFolder inFolder(folder);
    ResolveMapFileSymbols(report);
    return report;
}

} // namespace

TEST(HexStringToInt, Cases)
{
    struct Case {
        const char* mText;
        bool mOk;
        int32_t mValue;
    };
    const Case cases[] = { { "", true, 0 }, { "1F", true, 31 }, { "1f", true, 31 }, { "1G", false, 0 },
        { "0001", true, 1 }, { "FFFFFFFF", true, -1 }, { " 1", false, 0 }, { "-1", false, 0 },
        { "0x1F", false, 0 }, { "100000001", true, 1 }, { "123456789ABCDEF0", true, static_cast<int32_t>(0x9ABCDEF0u) } };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(HexStringToInt(value, c.mText), c.mOk) << c.mText;
        if (c.mOk) {
            EXPECT_EQ(value, c.mValue) << c.mText;
        }
    }
}

TEST(MapFile, SymbolLinesEnterTheTable)
{
    const MapTables tables = Tables(kSymbols);
    ASSERT_EQ(tables.mSymbols.size(), 2u);
    EXPECT_EQ(tables.mSymbols.at({ 1, 0x10 }), "_Foo");
    EXPECT_EQ(tables.mSymbols.at({ 1, 0x40 }), "_Bar");
}

TEST(MapFile, SymbolLookup)
{
    struct Case {
        const char* mAddress;
        const char* mResult;
    };
    const Case cases[] = {
        { "0001:00000018", "_Foo+0x8" },
        { "0001:00000010", "_Foo" },
        { "0001:00000040", "_Bar" },
        { "0001:0000003F", "_Foo+0x2F" },
        // Above the highest key, in another section, below the first symbol.
        { "0001:00000050", "0001:00000050" },
        { "0002:00000018", "0002:00000018" },
        { "0001:00000008", "0001:00000008" },
        { "0001:0000000F", "0001:0000000F" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolved(kSymbols, c.mAddress), c.mResult) << c.mAddress;
}

TEST(MapFile, LineRecordsAddTheSourceLine)
{
    EXPECT_EQ(Resolved(kSymbols + kLineBlock, "0001:00000019"), "_Foo+0x9\r\n    c:\\src\\foo.src line 14 +0x1");
    EXPECT_EQ(Resolved(kSymbols + kLineBlock, "0001:00000010"), "_Foo\r\n    c:\\src\\foo.src line 12 +0x0");
    const MapTables tables = Tables(kSymbols + kLineBlock);
    EXPECT_EQ(tables.mLines.size(), 4u);
    EXPECT_EQ(tables.mLines.at({ 1, 0x1c }), std::make_pair(std::string("c:\\src\\foo.src"), 15));
}

TEST(MapFile, ShortLineOfRecordsAddsNothing)
{
    const std::string threeRecords = "Line numbers for foo.obj(c:\\src\\foo.src) segment .text\n"
                                     "    12 0001:00000010    13 0001:00000014    14 0001:00000018\n";
    ASSERT_EQ(threeRecords.find('\n', 60) - threeRecords.find('\n') - 1, 60u);
    EXPECT_TRUE(Tables(kSymbols + threeRecords).mLines.empty());
    EXPECT_EQ(Resolved(kSymbols + threeRecords, "0001:00000019"), "_Foo+0x9");
}

TEST(MapFile, RecordsWithoutABlockAreIgnored)
{
    const std::string lonely = "    12 0001:00000010    13 0001:00000014    14 0001:00000018    15 0001:0000001c\n";
    EXPECT_TRUE(Tables(kSymbols + lonely).mLines.empty());
}

TEST(MapFile, ReportIsRewrittenInPlace)
{
    const std::string report = "Exception: Access Violation\r\nModule: vorns\r\nLogical Address: 0001:00000018\r\n"
                               "\r\n0000AB00 00001234 0001:0000003C vorns\r\nEnd";
    EXPECT_EQ(Resolved(kSymbols + kLineBlock, report),
        "Exception: Access Violation\r\nModule: vorns\r\nLogical Address: _Foo+0x8\r\n"
        "    c:\\src\\foo.src line 14 +0x0\r\n\r\n0000AB00 00001234 _Foo+0x2C vorns\r\nEnd");
}

TEST(MapFile, EachAddressIsRewrittenOnceAndNamesAreNotScanned)
{
    // A name that holds an address of the map itself, and two addresses in a
    // row whose second would begin inside the first one's name.
    const std::string map = SymbolLine("0001:00000010", "Loop0001:00000010") + "\n"
        + SymbolLine("0001:00000040", "_Bar") + "\n";
    EXPECT_EQ(Resolved(map, "at 0001:00000018 and 0001:00000040"), "at Loop0001:00000010+0x8 and _Bar");
    EXPECT_EQ(Resolved(map, "0001:00000010:00000040"), "Loop0001:00000010:00000040");
    // A name rewritten to nothing: the scan goes on where the address was.
    const std::string empty
        = SymbolLine("0001:00000010", "") + "\n" + SymbolLine("0001:00000040", "_Bar") + "\n";
    EXPECT_EQ(Resolved(empty, "[0001:000000100001:00000040]"), "[_Bar]");
}

TEST(MapFile, MalformedLinesAreSkipped)
{
    const std::string map = "\n:\n 0001:0000001G      _Bad x\n 0001:00000020     x_Bad y\n"
                            " 0001:00000030       _NoBlank\n"
        + std::string(5000, 'x') + "\nLine numbers\n" + std::string(80, ' ') + "\n" + kSymbols;
    const MapTables tables = Tables(map);
    EXPECT_EQ(tables.mSymbols.size(), 2u);
    EXPECT_TRUE(tables.mLines.empty());
}

TEST(MapFile, TheFolderListedByTheFilesAxisGivesTheMap)
{
    struct Case {
        const char* mWhat;
        // A name ending in "/" is a folder, "name>target" a link.
        std::vector<std::string> mFiles;
        MapLookup mLookup;
        bool mResolved;
    };
    const Case cases[] = {
        { "a map", { "program.map" }, LOOKUP_PLAIN, true },
        { "no map", { "program.txt" }, LOOKUP_PLAIN, false },
        { "a folder named like a map is passed over", { "a.map/", "program.map" }, LOOKUP_PLAIN, true },
        { "only a folder named like a map", { "a.map/" }, LOOKUP_PLAIN, false },
        { "a link to a map", { "symbols.txt", "program.map>symbols.txt" }, LOOKUP_PLAIN, true },
        { "a link to a folder", { "a/", "a.map>a" }, LOOKUP_PLAIN, false },
        { "a link to nothing", { "a.map>gone" }, LOOKUP_PLAIN, false },
        { "the listing fails", { "program.map" }, LOOKUP_LISTING_FAILS, false },
        { "no platform", { "program.map" }, LOOKUP_NO_PLATFORM, false },
    };
    const std::string report = "Logical Address: 0001:00000018\r\n";
    for (const Case& c : cases) {
        KolviTest::TempDir folder;
        for (const std::string& name : c.mFiles) {
            const size_t link = name.find('>');
            if (link != std::string::npos)
                std::filesystem::create_symlink(name.substr(link + 1), folder.File(name.substr(0, link)));
            else if (name.back() == '/')
                std::filesystem::create_directory(folder.File(name));
            else
                folder.Write(name, kSymbols);
        }
        EXPECT_EQ(ResolvedInFolder(folder.Path(), report, c.mLookup),
            c.mResolved ? "Logical Address: _Foo+0x8\r\n" : report)
            << c.mWhat;
    }
}
