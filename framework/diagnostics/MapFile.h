#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>

namespace Kolvi {

// Every character a hexadecimal digit (either case), most significant first;
// an empty text gives true and 0. Any other character gives false.
bool HexStringToInt(int32_t& value, const std::string& text);

// The two tables of a map file, keyed by (section, offset).
struct MapTables {
    using Key = std::pair<uint32_t, uint32_t>;
    std::map<Key, std::string> mSymbols;
    std::map<Key, std::pair<std::string, int32_t>> mLines;
};

// Reads map text line by line: symbol lines, "Line numbers" block heads and
// their 80-character lines of four line records. Lines that do not parse are
// skipped; a later line with an equal key replaces the earlier one.
void ReadMapTables(std::istream& in, MapTables& tables);

// Replaces every section:offset text of the report by the symbol it falls
// into ("name+0xN") and, where the line table knows it, a second line
// "    file line N +0xM". Each address is rewritten once: the scan goes on
// after the inserted text, never inside it.
void ResolveLogicalAddresses(std::string& report, const MapTables& tables);

// The same with the tables of the first regular "*.map" file the platform's
// files axis lists in the current folder; the report is left as it is when
// there is none, it does not open, or no platform is installed.
void ResolveMapFileSymbols(std::string& report);

} // namespace Kolvi
