/*
 * Turns two text listings, a symbol table and a decoded line table, into one map text. The two
 * parsers skip rows they cannot read instead of failing, and hand plain symbol and line records to
 * WriteMapText. That function turns each address into a section and offset through ElfSections and
 * leaves out those it cannot place. Symbols come first, sorted by address, then blocks of line
 * numbers, all in fixed-width columns.
 */
#include "tools/mapfile/MapFileWriter.h"

#include "framework/util/StringUtil.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace Kolvi {

namespace {

constexpr size_t kRecordsPerLine = 4;
// Shared by both kinds of row: the width of one line record, and the column up to which a symbol's
// address is padded.
constexpr size_t kRecordLength = 20;

bool ParseHex(const std::string& text, uint64_t& value)
{
    // The 0x prefix is optional. At most 16 digits are taken, which is what 64 bits hold, so the
    // shifts below lose nothing.
    size_t start = text.compare(0, 2, "0x") == 0 ? 2 : 0;
    if (start >= text.size() || text.size() - start > 16)
        return false;
    value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return true;
}

bool ParseLineNumber(const std::string& text, int& value)
{
    // Nine digits reach 999999999 at most, which fits a 32-bit int without an overflow check.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The object a compiled file became, named without its folder and with no
// bracket that would confuse the block head.
std::string ObjectName(const std::string& unit)
{
    std::string name = unit.substr(unit.find_last_of('/') == std::string::npos ? 0 : unit.find_last_of('/') + 1);
    const size_t dot = name.rfind('.');
    // A dot in first place is kept as part of the name, so ".cpp" gives ".cpp.o", while
    // "src/a(b).cpp" ends as "ab.o".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    name += ".o";
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '(' || c == ')'; }), name.end());
    return name;
}

// Section 1 with offset 0x1A2B gives "0001:00001A2B", 13 characters.
std::string LogicalText(int section, uint32_t offset)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%04X:%08X", static_cast<unsigned>(section), offset);
    return text;
}

} // namespace

std::vector<MapSymbol> ParseNmOutput(const std::string& text)
{
    std::vector<MapSymbol> symbols;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = Words(line);
        // A row needs an address, a one-letter type and a name. Undefined symbols have no address,
        // so they yield two words and drop out here.
        if (words.size() != 3 || words[1].size() != 1)
            continue;
        // Code: global, local and weak functions, indirect functions.
        if (std::string("TtWwi").find(words[1][0]) == std::string::npos)
            continue;
        uint64_t address = 0;
        if (!ParseHex(words[0], address))
            continue;
        symbols.push_back({ address, words[2] });
    }
    return symbols;
}

std::vector<MapLine> ParseDecodedLines(const std::string& text)
{
    std::vector<MapLine> lines;
    std::istringstream in(text);
    std::string line;
    std::string unit;
    std::string source;
    while (std::getline(in, line)) {
        if (line.empty() || line.compare(0, 9, "File name") == 0 || line.compare(0, 11, "Contents of") == 0)
            continue;
        // "CU: src/a.cpp:" starts a new unit and is also its first source; a later "src/a.h:"
        // changes only the source, so its rows still belong to src/a.cpp.
        if (line.back() == ':') {
            source = line.substr(0, line.size() - 1);
            if (source.compare(0, 4, "CU: ") == 0) {
                source = source.substr(4);
                unit = source;
            }
            continue;
        }
        const std::vector<std::string> words = Words(line);
        int number = 0;
        uint64_t address = 0;
        // Rows read as file, line, address. The 0x is demanded here because ParseHex would also
        // take bare digits, and a "-" in place of the line number fails.
        if (source.empty() || words.size() < 3 || !ParseLineNumber(words[1], number)
            || words[2].compare(0, 2, "0x") != 0 || !ParseHex(words[2], address))
            continue;
        // Rows seen before any CU heading use their source as the unit.
        lines.push_back({ unit.empty() ? source : unit, source, number, address });
    }
    return lines;
}

std::string WriteMapText(
    const ElfSections& sections, const std::vector<MapSymbol>& symbols, const std::vector<MapLine>& lines)
{
    std::string text;
    std::vector<MapSymbol> sorted = symbols;
    // The stable sort keeps symbols that share an address in their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const MapSymbol& a, const MapSymbol& b) { return a.mAddress < b.mAddress; });
    for (const MapSymbol& symbol : sorted) {
        int section = 0;
        uint32_t offset = 0;
        if (!sections.Find(symbol.mAddress, section, offset))
            continue;
        std::string line(1, ' ');
        line += LogicalText(section, offset);
        // One leading space and 13 characters of address are padded to 21, so each name starts in
        // the same column.
        line.resize(kRecordLength + 1, ' ');
        char address[32];
        std::snprintf(address, sizeof(address), " %016llx", static_cast<unsigned long long>(symbol.mAddress));
        text += line + symbol.mName + address + "\n";
    }

    // Rows grouped by compiled file and source, in order of first sight; a
    // later row for the same address replaces the earlier one.
    std::vector<std::pair<std::string, std::string>> order;
    // The inner map is keyed by address, so each block's records come out in ascending order
    // whatever the input order; the separate order list keeps the blocks themselves from being
    // sorted by name.
    std::map<std::pair<std::string, std::string>, std::map<uint64_t, int>> groups;
    for (const MapLine& row : lines) {
        const auto key = std::make_pair(row.mUnit, row.mSource);
        auto [it, added] = groups.try_emplace(key);
        if (added)
            order.push_back(key);
        it->second[row.mAddress] = row.mLine;
    }
    for (const auto& key : order) {
        std::vector<std::string> records;
        for (const auto& [address, number] : groups[key]) {
            int section = 0;
            uint32_t offset = 0;
            if (!sections.Find(address, section, offset))
                continue;
            char record[64];
            std::snprintf(record, sizeof(record), "%6d %s", number, LogicalText(section, offset).c_str());
            std::string padded = record;
            padded.resize(kRecordLength, ' ');
            records.push_back(padded);
        }
        // A group with no address inside a section gets no heading either.
        if (records.empty())
            continue;
        text += "\nLine numbers for " + ObjectName(key.first) + "(" + key.second + ") segment .text\n\n";
        // Six records make two lines: four records, then two padded from 40 to 80 characters.
        for (size_t i = 0; i < records.size(); i += kRecordsPerLine) {
            std::string line;
            for (size_t k = i; k < records.size() && k < i + kRecordsPerLine; ++k)
                line += records[k];
            // A short last line is padded: the reader takes only full lines.
            line.resize(kRecordLength * kRecordsPerLine, ' ');
            text += line + "\n";
        }
    }
    return text;
}

} // namespace Kolvi
