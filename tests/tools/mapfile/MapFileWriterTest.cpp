/*
 * Follows the map file tool's data from its inputs to its output: nm text becomes symbols, a
 * decoded line dump becomes line records, and both are written as map text with the sections of a
 * small ELF image built in memory. The two parser tests work on literal dumps and need no image.
 * The last test hands the written text to the reader that resolves addresses in reports, so writer
 * and reader are held to one format.
 */
#include "framework/diagnostics/ElfSections.h"
#include "framework/diagnostics/MapFile.h"
#include "tools/mapfile/MapFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <sstream>

using namespace Kolvi;

namespace {

// An ELF image with a null section, .text (number 1) at 0x1000 of 0x100
// bytes, .data (number 2) at 0x3000 of 0x40 bytes and a non-loaded section.
std::vector<uint8_t> TinyElf()
{
    // One header and four section headers of 64 bytes each, 320 bytes in all. The sections have no
    // contents, as just their numbers, addresses and sizes matter here.
    std::vector<uint8_t> bytes(sizeof(Elf64_Ehdr) + 4 * sizeof(Elf64_Shdr), 0);
    Elf64_Ehdr header {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    // The section table starts right behind the header. The copy at the end of this function must
    // use the same offset.
    header.e_shoff = sizeof(Elf64_Ehdr);
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = 4;
    std::memcpy(bytes.data(), &header, sizeof(header));
    const auto section = [](uint64_t flags, uint64_t address, uint64_t size) {
        Elf64_Shdr s {};
        s.sh_type = SHT_PROGBITS;
        s.sh_flags = flags;
        s.sh_addr = address;
        s.sh_size = size;
        return s;
    };
    // The position in this array is the section number, so .text must stay second to give the 0001
    // in the expected map text. The last entry lacks SHF_ALLOC, so its address 0 is no place in
    // memory.
    const Elf64_Shdr sections[4] = { {}, section(SHF_ALLOC | SHF_EXECINSTR, 0x1000, 0x100),
        section(SHF_ALLOC | SHF_WRITE, 0x3000, 0x40), section(0, 0, 0x500) };
    std::memcpy(bytes.data() + sizeof(Elf64_Ehdr), sections, sizeof(sections));
    return bytes;
}

ElfSections TinySections()
{
    // Built once and kept until the program ends, so the bytes outlive any sections read from
    // them.
    static const std::vector<uint8_t> bytes = TinyElf();
    ElfSections sections;
    EXPECT_TRUE(sections.ReadBytes(bytes.data(), bytes.size()));
    return sections;
}

} // namespace

TEST(MapFileWriter, NmOutputKeepsCode)
{
    // The three code symbols cover a global (T), a local (t) and a weak one (W). The others must
    // be dropped: D is data, U has no address, and the last line is not nm output at all.
    const std::string nm = "0000000000001010 T _Z3fooi\n"
                           "0000000000001040 t local_fn\n"
                           "0000000000001080 W _Z4weakv\n"
                           "0000000000003000 D data_item\n"
                           "                 U puts\n"
                           "garbage\n";
    const std::vector<MapSymbol> symbols = ParseNmOutput(nm);
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_EQ(symbols[0].mAddress, 0x1010u);
    EXPECT_EQ(symbols[0].mName, "_Z3fooi");
    EXPECT_EQ(symbols[2].mName, "_Z4weakv");
}

TEST(MapFileWriter, DecodedLines)
{
    // The header path with its own line changes the source but not the unit, so the third record
    // keeps ./src/a.cpp as its unit. The last row has "-" for a line number and gives no record,
    // which leaves three of four.
    const std::string dump = "\nprog:     file format elf64-x86-64\n\nContents of the .debug_line section:\n\n"
                             "CU: ./src/a.cpp:\n"
                             "File name                            Line number    Starting address    View    Stmt\n"
                             "a.cpp                                          2              0x1010               x\n"
                             "a.cpp                                          3              0x1014       1       x\n"
                             "\n/usr/include/c++/12/bits/vector.h:\n"
                             "vector.h                                     137              0x1018               x\n"
                             "vector.h                                       -              0x1020\n";
    const std::vector<MapLine> lines = ParseDecodedLines(dump);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].mUnit, "./src/a.cpp");
    EXPECT_EQ(lines[0].mSource, "./src/a.cpp");
    EXPECT_EQ(lines[0].mLine, 2);
    EXPECT_EQ(lines[0].mAddress, 0x1010u);
    EXPECT_EQ(lines[2].mUnit, "./src/a.cpp");
    EXPECT_EQ(lines[2].mSource, "/usr/include/c++/12/bits/vector.h");
    EXPECT_EQ(lines[2].mLine, 137);
}

TEST(MapFileWriter, TextInTheMapFormat)
{
    // Out of address order on purpose, as the text must come out sorted. 0x9000 lies in no section
    // of the image, so "lost" must not be written.
    const std::vector<MapSymbol> symbols = { { 0x1040, "_Z3barv" }, { 0x1010, "_Z3fooi" }, { 0x9000, "lost" } };
    // Five records, one more than a row of the map text holds, so the fifth starts a second row
    // that is filled up with spaces.
    const std::vector<MapLine> lines = { { "./src/a.cpp", "./src/a.cpp", 2, 0x1010 },
        { "./src/a.cpp", "./src/a.cpp", 3, 0x1014 }, { "./src/a.cpp", "./src/a.cpp", 4, 0x1018 },
        { "./src/a.cpp", "./src/a.cpp", 5, 0x101c }, { "./src/a.cpp", "./src/a.cpp", 6, 0x1020 } };
    const std::string text = WriteMapText(TinySections(), symbols, lines);
    EXPECT_EQ(text,
        " 0001:00000010       _Z3fooi 0000000000001010\n"
        " 0001:00000040       _Z3barv 0000000000001040\n"
        "\nLine numbers for a.o(./src/a.cpp) segment .text\n\n"
        "     2 0001:00000010     3 0001:00000014     4 0001:00000018     5 0001:0000001C\n"
        "     6 0001:00000020                                                            \n");
    // Read back by the report's resolver: every record counts.
    MapTables tables;
    std::istringstream in(text);
    ReadMapTables(in, tables);
    EXPECT_EQ(tables.mSymbols.size(), 2u);
    EXPECT_EQ(tables.mLines.size(), 5u);
    std::string report = "at 0001:0000001D now";
    ResolveLogicalAddresses(report, tables);
    EXPECT_EQ(report, "at foo(int)+0xD\r\n    ./src/a.cpp line 5 +0x1 now");
}
