#pragma once

#include "framework/diagnostics/ElfSections.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

struct MapSymbol {
    uint64_t mAddress;
    std::string mName;
};

// One row of a line table: the address where a source line's code starts.
struct MapLine {
    std::string mUnit; // the compiled file the row belongs to
    std::string mSource;
    int mLine;
    uint64_t mAddress;
};

// The code symbols of "nm --defined-only" output ("address type name").
std::vector<MapSymbol> ParseNmOutput(const std::string& text);
// The rows of "objdump --wide --dwarf=decodedline" output; the ends of
// sequences are left out.
std::vector<MapLine> ParseDecodedLines(const std::string& text);

// The map text: symbol lines (" SSSS:OOOOOOOO", blanks up to index 20, the
// name from index 21, a blank and the address), then per compiled file and
// source a "Line numbers for <object>(<source>) segment .text" block of
// 80-character lines of four 20-character records. Sections and offsets are
// those of the module's section table, as crash reports print them; what
// lies in no section is left out.
std::string WriteMapText(
    const ElfSections& sections, const std::vector<MapSymbol>& symbols, const std::vector<MapLine>& lines);

} // namespace Kolvi
