/*
 * Checks how a map file turns the section:offset addresses of a crash report into symbol names and
 * source lines. There are two readers: ReadMapTables fills tables from a stream, and
 * MapAddressLookup can read a file directly, in chunks and with a limit on the line length.
 * ResolveMapFileSymbols looks for the map in the current folder. The last test runs both readers
 * over the same maps and demands equal answers, so a change to the rules of one has to be made in
 * the other as well.
 */
#include "framework/diagnostics/MapFile.h"

#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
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
    // The blank and an address such as "0001:00000010" take 14 characters, so 7 blanks are added
    // and the name begins at index 21. An address of more than 20 characters would be cut here.
    line.resize(21, ' ');
    return line + name + "       00401010 f   foo.obj";
}

// _Foo reaches from 0x10 to 0x3F, because _Bar begins at 0x40. _Bar is the last symbol, so nothing
// marks its end.
const std::string kSymbols = SymbolLine("0001:00000010", "_Foo") + "\n" + SymbolLine("0001:00000040", "_Bar") + "\n";
// The source file stands in the parentheses of the head line. A record is 20 characters wide, a
// line number and its address, so the four records make a line of 80.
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
    // Optional, so that LOOKUP_NO_PLATFORM really runs with no platform installed instead of with
    // an unused fake.
    std::optional<ScopedFakePlatform> platform;
    if (lookup != LOOKUP_NO_PLATFORM)
        platform.emplace();
    if (lookup == LOOKUP_LISTING_FAILS)
        platform->Get().GetFakeFiles().FailAt(FakeFiles::FILES_LIST_FOLDER);
    // The map is looked for in the process's current folder, so that folder is changed for the
    // length of this call.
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
    // Digits in either case are accepted; a prefix, a sign or a blank is not. With more than eight
    // digits the lowest 32 bits remain: "100000001" gives 1. The result is signed, so "FFFFFFFF"
    // is -1. Empty text succeeds with 0.
    const Case cases[] = { { "", true, 0 }, { "1F", true, 31 }, { "1f", true, 31 }, { "1G", false, 0 },
        { "0001", true, 1 }, { "FFFFFFFF", true, -1 }, { " 1", false, 0 }, { "-1", false, 0 },
        { "0x1F", false, 0 }, { "100000001", true, 1 }, { "123456789ABCDEF0", true, static_cast<int32_t>(0x9ABCDEF0u) } };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(HexStringToInt(value, c.mText), c.mOk) << c.mText;
        // The value is compared only after a success; the test sets no rule for what a failed call
        // leaves in it.
        if (c.mOk) {
            EXPECT_EQ(value, c.mValue) << c.mText;
        }
    }
}

TEST(MapFile, SymbolLinesEnterTheTable)
{
    const MapTables tables = Tables(kSymbols);
    ASSERT_EQ(tables.mSymbols.size(), 2u);
    // The key is the section and the offset, both read as hexadecimal, so symbols sort by section
    // first.
    EXPECT_EQ(tables.mSymbols.at({ 1, 0x10 }), "_Foo");
    EXPECT_EQ(tables.mSymbols.at({ 1, 0x40 }), "_Bar");
}

TEST(MapFile, SymbolLookup)
{
    struct Case {
        const char* mAddress;
        const char* mResult;
    };
    // An address belongs to the nearest symbol at or below it in its own section: 0x3F - 0x10
    // gives _Foo+0x2F. On the symbol's own address no offset is written. An address that falls to
    // no symbol stays in the report as it was.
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
    // Confirms the sample itself. The head line ends at index 54 and the records line at 115,
    // which leaves 60 characters between them, three records of 20. The test would prove nothing
    // if the sample had another width.
    ASSERT_EQ(threeRecords.find('\n', 60) - threeRecords.find('\n') - 1, 60u);
    EXPECT_TRUE(Tables(kSymbols + threeRecords).mLines.empty());
    EXPECT_EQ(Resolved(kSymbols + threeRecords, "0001:00000019"), "_Foo+0x9");
}

TEST(MapFile, RecordsWithoutABlockAreIgnored)
{
    // These are four well-formed records, but no head line has named a source file for them to
    // belong to.
    const std::string lonely = "    12 0001:00000010    13 0001:00000014    14 0001:00000018    15 0001:0000001c\n";
    EXPECT_TRUE(Tables(kSymbols + lonely).mLines.empty());
}

TEST(MapFile, ReportIsRewrittenInPlace)
{
    // The second address shows that lines have an upper end of their own: 0x3C still lies in _Foo,
    // at +0x2C, but above the last record at 0x1C, so it gets no source line. The columns
    // "0000AB00 00001234" hold no colon and are not taken for an address.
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
    // The scan goes on after the inserted name. If it went over the name again, the address within
    // "Loop0001:00000010" would be rewritten as well.
    EXPECT_EQ(Resolved(map, "at 0001:00000018 and 0001:00000040"), "at Loop0001:00000010+0x8 and _Bar");
    // Once the first address is replaced, the end of the name and the rest of the report read
    // "0010:00000040", which looks like an address. It must stay, since part of it came from the
    // name.
    EXPECT_EQ(Resolved(map, "0001:00000010:00000040"), "Loop0001:00000010:00000040");
    // A name rewritten to nothing: the scan goes on where the address was.
    const std::string empty
        = SymbolLine("0001:00000010", "") + "\n" + SymbolLine("0001:00000040", "_Bar") + "\n";
    // The first address becomes an empty name, and the second begins at the very place where the
    // first one stood. A scan that moved on by even one character would miss it.
    EXPECT_EQ(Resolved(empty, "[0001:000000100001:00000040]"), "[_Bar]");
}

TEST(MapFile, MalformedLinesAreSkipped)
{
    // A digit that is not hexadecimal, text at index 20 where a blank belongs, and a name with no
    // blank after it each make a line that is passed over. "Line numbers" without parentheses
    // opens no block, so the 80 blanks after it, as wide as a records line, add nothing. The good
    // symbols come last to show that reading goes on after all of these.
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
    // The entry is judged by what it leads to: a link to a file counts as a map, a folder or a
    // link to one does not. A folder that is passed over does not end the search, so "program.map"
    // is still found beside "a.map/".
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
            // The part after ">" becomes the link's target, read relative to the folder that holds
            // the link. A link can be created before or without its target, which is what the row
            // with "gone" needs.
            const size_t link = name.find('>');
            if (link != std::string::npos)
                std::filesystem::create_symlink(name.substr(link + 1), folder.File(name.substr(0, link)));
            else if (name.back() == '/')
                std::filesystem::create_directory(folder.File(name));
            else
                folder.Write(name, kSymbols);
        }
        // When no map can be used, the report has to come back unchanged, with the address still
        // in it.
        EXPECT_EQ(ResolvedInFolder(folder.Path(), report, c.mLookup),
            c.mResolved ? "Logical Address: _Foo+0x8\r\n" : report)
            << c.mWhat;
    }
}

namespace {

// What the file reader reads at once.
constexpr size_t kChunk = 32 * 1024;

// Lines of "x" that parse as nothing, length bytes in all with their line
// ends (none for 0).
std::string Filler(size_t length)
{
    std::string text;
    while (text.size() < length) {
        // Lines are at most 100 bytes with their line end, and the last one takes what remains, so
        // the total is exact: 250 gives 100, 100 and 50. A remainder of 1 gives an empty line.
        const size_t line = std::min<size_t>(100, length - text.size());
        text += std::string(line - 1, 'x') + "\n";
    }
    return text;
}

// text starting at offset of the file.
std::string PlacedAt(size_t offset, const std::string& text)
{
    // The filler ends with a line end, so the first byte of text is also the start of a line.
    return Filler(offset) + text;
}

// A symbol line whose name is followed by a blank and then filled with "y"
// to length characters.
std::string LongSymbolLine(const std::string& address, const std::string& name, size_t length)
{
    std::string line = SymbolLine(address, name);
    // The search starts at 21, because the blanks before the name would match otherwise. For
    // "_Foo" the blank is at index 25, so 26 characters are kept and the rest is filled. The
    // length does not count a line end.
    line.resize(SymbolLine(address, name).find(' ', 21) + 1);
    line.resize(length, 'y');
    return line;
}

// The report rewritten with what the map gives, as the map spells the
// names (no heap) or demangled.
struct Answers {
    std::string mSpelled;
    std::string mDemangled;
};

Answers Rewritten(const MapAddressLookup& lookup, const std::string& report)
{
    std::vector<char> storage(256 * 1024);
    // Writes into the storage given to it, so that buffer must outlive it and be large enough for
    // names of thousands of characters.
    CrashText spelled(storage.data(), storage.size());
    lookup.Rewrite(report.data(), report.size(), false, spelled);
    Answers answers;
    answers.mSpelled = spelled.ToString();
    lookup.Rewrite(report, answers.mDemangled);
    return answers;
}

Answers FromFile(const std::string& path, const std::string& report)
{
    const auto lookup = std::make_unique<MapAddressLookup>();
    // A text that no report contains, so a failed lookup shows up as a difference from the other
    // reader's answer.
    if (!lookup->FindInFile(path.c_str(), report.data(), report.size()))
        return { "not found", "not found" };
    return Rewritten(*lookup, report);
}

Answers FromTables(const std::string& map, const std::string& report)
{
    const MapTables tables = Tables(map);
    const auto lookup = std::make_unique<MapAddressLookup>();
    lookup->FindInTables(report.data(), report.size(), tables);
    return Rewritten(*lookup, report);
}

} // namespace

TEST(MapFile, TheFileReaderAnswersAsTheTablesReader)
{
    const std::string foo = SymbolLine("0001:00000010", "_Foo");
    const std::string bar = SymbolLine("0001:00000040", "_Bar");
    // A symbol at offset 0 below _Foo. If the line of _Foo is dropped, 0x18 becomes _Lead+0x18
    // instead of staying unresolved, which tells a skipped line from a reader that found nothing.
    const std::string lead = SymbolLine("0001:00000000", "_Lead") + "\n";
    // An address above the map's last symbol falls into none.
    const std::string tail = SymbolLine("0001:00001000", "_Tail") + "\n";
    struct Case {
        const char* mWhat;
        std::string mMap;
        const char* mAddress; // the report's one address
        // An empty text stands for the long name that is built in the loop below.
        const char* mResolved;
    };
    // A chunk is 32,768 bytes. Text placed at kChunk - 10 has 10 bytes in the first chunk and the
    // rest in the second; with kChunk - foo.size() - 1 the byte after foo is the chunk's last. A
    // CR there can be judged only with the next chunk: before a line feed it belongs to the line
    // end and is dropped, inside a name it stays. For "_A\rB" the line starts at kChunk - 24 and
    // the name 21 further on, which puts its third character, the CR, on the edge.
    const Case cases[] = {
        { "a symbol line across the chunk edge", PlacedAt(kChunk - 10, foo + "\n" + tail), "0001:00000018",
            "_Foo+0x8" },
        { "a line end as the chunk's last byte", PlacedAt(kChunk - foo.size() - 1, foo + "\n" + bar + "\n" + tail),
            "0001:00000041", "_Bar+0x1" },
        { "a line starting the third chunk", PlacedAt(2 * kChunk, lead + foo + "\n" + tail), "0001:00000018",
            "_Foo+0x8" },
        { "a CR on the chunk edge before its line feed",
            PlacedAt(kChunk - foo.size() - 1, foo + "\r\n" + bar + "\n" + tail), "0001:00000011", "_Foo+0x1" },
        { "a CR on the chunk edge inside a name",
            PlacedAt(kChunk - 24, SymbolLine("0001:00000010", "_A\rB") + "\n" + tail), "0001:00000018",
            "_A\rB+0x8" },
        { "a CR alone on the chunk edge", PlacedAt(kChunk - 1, "\r\n" + foo + "\n" + tail), "0001:00000011",
            "_Foo+0x1" },
        { "a line of the limit's length", lead + LongSymbolLine("0001:00000010", "_Foo", 4095) + "\n" + tail,
            "0001:00000018", "_Foo+0x8" },
        { "a line over the limit, its name within it",
            lead + LongSymbolLine("0001:00000010", "_Foo", 5000) + "\n" + tail, "0001:00000018", "_Foo+0x8" },
        { "a line over the limit whose name runs past it",
            lead + SymbolLine("0001:00000010", std::string(4100, 'N')) + "\n" + tail, "0001:00000018",
            "_Lead+0x18" },
        { "a name ending at the limit",
            lead + SymbolLine("0001:00000010", std::string(4095 - 21, 'N')) + "\n" + tail, "0001:00000011",
            "_Lead+0x11" },
        { "a name ending one before the limit",
            lead + SymbolLine("0001:00000010", std::string(4094 - 21, 'N')) + "\n" + tail, "0001:00000010",
            "" /* the name itself, below */ },
        { "a line of the limit's length and a CR",
            lead + LongSymbolLine("0001:00000010", "_Foo", 4095) + "\r\n" + tail, "0001:00000018", "_Foo+0x8" },
        { "a line over the limit across the chunk edge",
            PlacedAt(kChunk - 2000, lead + LongSymbolLine("0001:00000010", "_Foo", 9000) + "\r\n" + bar + "\n" + tail),
            "0001:00000041", "_Bar+0x1" },
        { "a line over the limit with its CR on the chunk edge",
            PlacedAt(kChunk - 5001, LongSymbolLine("0001:00000010", "_Foo", 5000) + "\r\n" + tail),
            "0001:00000018", "_Foo+0x8" },
        { "no last line end", kSymbols + SymbolLine("0001:00000080", "_Last"), "0001:00000080", "_Last" },
        { "no last line end, a CR last", kSymbols + SymbolLine("0001:00000080", "_Last") + "\r", "0001:00000080",
            "_Last" },
        { "no last line end, the file a whole chunk", PlacedAt(kChunk - foo.size(), foo), "0001:00000010",
            "_Foo" },
        { "no last line end, a CR as the chunk's last byte", PlacedAt(kChunk - foo.size() - 1, foo + "\r"),
            "0001:00000010", "_Foo" },
        { "line records across the chunk edge", PlacedAt(kChunk - 100, kSymbols + kLineBlock), "0001:00000019",
            "_Foo+0x9\r\n    c:\\src\\foo.src line 14 +0x1" },
        { "a block head with its CR on the chunk edge",
            PlacedAt(kChunk - kLineBlock.find('\n') - 1,
                kLineBlock.substr(0, kLineBlock.find('\n')) + "\r\n" + kLineBlock.substr(kLineBlock.find('\n') + 1)
                    + kSymbols),
            "0001:00000014", "_Foo+0x4\r\n    c:\\src\\foo.src line 13 +0x0" },
        { "a records line with its CR on the chunk edge",
            kSymbols + PlacedAt(kChunk - kSymbols.size() - kLineBlock.size(), kLineBlock.substr(0, kLineBlock.size() - 1))
                + "\r\n" + tail,
            "0001:00000015", "_Foo+0x5\r\n    c:\\src\\foo.src line 13 +0x1" },
        { "line records without a last line end", kSymbols + kLineBlock.substr(0, kLineBlock.size() - 1),
            "0001:0000001C", "_Foo+0xC\r\n    c:\\src\\foo.src line 15 +0x0" },
        { "a zero byte in a name", std::string(" 0001:00000010       _A\0B x\n", 28) + tail, "0001:00000011",
            "_A+0x1" },
    };
    // The limit of 4,095 characters applies to what is kept of a line, and a name needs a blank
    // after it within that part. A name of 4,073 characters from index 21 ends at 4,094 and its
    // blank is the 4,095th character, so it counts. One character more pushes the blank out, and
    // the address falls to _Lead. What lies past the limit must be skipped up to the line end, or
    // it would be read as a line of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        KolviTest::TempDir folder;
        const std::string path = folder.Write("vorns.map", c.mMap);
        // Text on both sides of the address shows that the rest of the report is copied unchanged.
        const std::string report = std::string("Logical Address: ") + c.mAddress + "\r\nEnd";
        const Answers file = FromFile(path, report);
        const Answers tables = FromTables(c.mMap, report);
        // Comparing the readers with each other would not reveal a mistake they share, so the file
        // reader's answer is also held against the expected text below.
        EXPECT_EQ(file.mSpelled, tables.mSpelled);
        EXPECT_EQ(file.mDemangled, tables.mDemangled);
        // The long name is 4,094 - 21 = 4,073 letters. Its row asks for the symbol's own address,
        // so no offset follows the name.
        const std::string resolved = c.mResolved[0] != 0 ? c.mResolved : std::string(4094 - 21, 'N');
        EXPECT_EQ(file.mSpelled, "Logical Address: " + resolved + "\r\nEnd");
    }
}
