#include "framework/diagnostics/MapFile.h"

#include "framework/diagnostics/CrashSymbols.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace Kolvi {

namespace {

constexpr size_t kMaxLineLength = 4095;
constexpr size_t kLineRecordLength = 20;
constexpr size_t kLineRecordLineLength = 80;

bool HexField(const std::string& line, size_t from, size_t count, uint32_t& value)
{
    int32_t v = 0;
    if (from > line.size() || !HexStringToInt(v, line.substr(from, count)))
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Leading blanks, an optional sign, then decimal digits; anything else after
// the number ends it.
int32_t DecimalValue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < 0x7FFFFFFF)
            value = value * 10 + (text[i] - '0');
    }
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<int32_t>(negative ? -value : value);
}

bool ReadSymbolLine(const std::string& line, MapTables& tables)
{
    if (line.size() <= 22 || line[5] != ':')
        return false;
    uint32_t section = 0;
    uint32_t offset = 0;
    if (!HexField(line, 1, 4, section) || !HexField(line, 6, 8, offset))
        return false;
    if (line[20] != ' ')
        return false;
    const size_t end = line.find(' ', 21);
    if (end == std::string::npos)
        return false;
    tables.mSymbols[{ section, offset }] = line.substr(21, end - 21);
    return true;
}

void ReadLineRecords(const std::string& line, const std::string& source, MapTables& tables)
{
    for (size_t k = 0; k < 4; ++k) {
        const size_t at = kLineRecordLength * k;
        uint32_t section = 0;
        uint32_t offset = 0;
        if (!HexField(line, at + 7, 4, section) || !HexField(line, at + 12, 8, offset))
            continue;
        tables.mLines[{ section, offset }] = { source, DecimalValue(line.substr(at, 6)) };
    }
}

// The entry an address falls into by the map's rule: the first key not below
// the address, or the one before it when that is not an exact hit; only an
// entry of the same section counts. An address below the section's first
// entry falls into nothing.
template <typename Value>
const std::pair<const MapTables::Key, Value>* Lookup(
    const std::map<MapTables::Key, Value>& table, const MapTables::Key& key)
{
    auto it = table.lower_bound(key);
    if (it == table.end())
        return nullptr;
    if (it->first.second != key.second && it != table.begin())
        --it;
    if (it->first.first != key.first || it->first.second > key.second)
        return nullptr;
    return &*it;
}

} // namespace

bool HexStringToInt(int32_t& value, const std::string& text)
{
    const IntegerScan scan = ScanInteger(text, IntegerSyntax::Hex);
    if (scan.mEnd != text.size())
        return false;
    value = static_cast<int32_t>(scan.mValue);
    return true;
}

void ReadMapTables(std::istream& in, MapTables& tables)
{
    std::string source;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxLineLength)
            line.resize(kMaxLineLength);
        if (ReadSymbolLine(line, tables))
            continue;
        if (line.compare(0, 12, "Line numbers") == 0) {
            const size_t open = line.find('(');
            const size_t from = open == std::string::npos ? 0 : open + 1;
            const size_t close = line.rfind(')');
            const size_t to = close == std::string::npos || close < from ? line.size() : close;
            source = line.substr(from, to - from);
            continue;
        }
        if (!source.empty() && line.size() == kLineRecordLineLength)
            ReadLineRecords(line, source, tables);
    }
}

void ResolveLogicalAddresses(std::string& report, const MapTables& tables)
{
    // Text inserted for one address is never scanned again: a name that
    // holds an address itself would otherwise be rewritten without end.
    for (size_t j = 4; j < report.size(); ++j) {
        if (report[j] != ':')
            continue;
        uint32_t section = 0;
        uint32_t offset = 0;
        if (!HexField(report, j - 4, 4, section) || !HexField(report, j + 1, 8, offset))
            continue;
        const MapTables::Key key { section, offset };
        const auto* symbol = Lookup(tables.mSymbols, key);
        if (symbol == nullptr)
            continue;
        char name[4096];
        DemangleInto(symbol->second.c_str(), name, sizeof(name));
        std::string replacement = name;
        const uint32_t displacement = offset - symbol->first.second;
        char number[64];
        if (displacement != 0) {
            std::snprintf(number, sizeof(number), "+0x%X", displacement);
            replacement += number;
        }
        if (const auto* line = Lookup(tables.mLines, key)) {
            std::snprintf(number, sizeof(number), " line %d +0x%X", line->second.second,
                offset - line->first.second);
            replacement += "\r\n    " + line->second.first + number;
        }
        const size_t end = std::min(report.size(), j + 9);
        report.replace(j - 4, end - (j - 4), replacement);
        // The next address starts after it at the earliest.
        j = j - 4 + replacement.size() + 3;
    }
}

void ResolveMapFileSymbols(std::string& report)
{
    // A crash before the program installed its platform (a fault in a static
    // constructor) has no files axis to look with: its report keeps the
    // logical addresses, as it stays in its file without crash windows.
    Platform* platform = GetInstalledPlatform();
    if (platform == nullptr)
        return;
    std::vector<FolderEntry> entries;
    platform->GetFiles().ListFolder(".", entries);
    std::optional<std::string> mapName;
    for (const FolderEntry& entry : entries) {
        const std::string& name = entry.mName;
        if (entry.mKind == FileStatus::KIND_REGULAR && name.size() >= 4
            && name.compare(name.size() - 4, 4, ".map") == 0) {
            mapName = name;
            break;
        }
    }
    if (!mapName)
        return;
    std::ifstream in(*mapName, std::ios::binary);
    if (!in)
        return;
    MapTables tables;
    ReadMapTables(in, tables);
    ResolveLogicalAddresses(report, tables);
}

} // namespace Kolvi
