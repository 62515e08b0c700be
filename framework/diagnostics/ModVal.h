#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kolvi {

struct ModValFile;

// The cell of one marked site: its source path and, once resolved, the
// record of that file. Ordinary mutable storage; nothing is patched.
struct ModValCell {
    const char* mPath = nullptr;
    ModValFile* mFile = nullptr; // null: not resolved yet
};

// One stored value.
struct ModValEntry {
    bool mSet = false;
    int32_t mInt = 0;
    double mDouble = 0.0;
};

// The values found in one source file: list 0 for M, list n for Mn, each
// indexed by line number (the first line is 1).
struct ModValFile {
    ModValCell* mFirstCell = nullptr;
    bool mReparsed = false;
    std::array<std::vector<ModValEntry>, 10> mLists;
};

// The registered files by path (byte order). Records never move: cells hold
// their addresses.
extern std::map<std::string, ModValFile> gModValFiles;
// The newest last-write time seen, in seconds since 1970; 0 before the first
// reparse.
extern int64_t gModValStamp;

ModValFile* ModValResolveFile(ModValCell* cell);
void ModValSetValue(int line, int macroNumber, ModValCell* cell, int32_t intValue, double doubleValue);
// Re-reads every registered file; true when one was written since the last
// check. Errors and the no-change warning are shown in message boxes.
bool ReparseModValues();
// The value text after a marker's "(", up to its ")".
bool ParseModValInt(const char* text, int32_t& out);
bool ParseModValDouble(const char* text, double& out);
// Seconds since 1970 of a file's last write; 0 when it is not found.
int64_t GetFileTimeSeconds(const std::string& path);

} // namespace Kolvi
