/*
 * Reloads numeric constants marked in source files while the program runs. ReparseModValues walks
 * the registered files, finds the markers on each line and stores the parsed numbers through
 * ModValSetValue, by macro number and line. A file enters gModValFiles when ModValResolveFile
 * first meets its path, so sites whose code has not yet run may belong to files that are not read.
 * The records in that map are shared with the marked sites, which look up their own line there and
 * fall back to the compiled value where nothing is stored.
 */
#include "framework/diagnostics/ModVal.h"

#include "framework/util/StringUtil.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <fstream>

namespace Kolvi {

std::map<std::string, ModValFile> gModValFiles;
int64_t gModValStamp = 0;

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int ShowModValBox(const std::string& text, const char* caption, uint32_t icon)
{
    return GetPlatform().GetMessageBoxes().Show(text, caption, MB_OK | icon, nullptr);
}

// The macro number of a marker whose "(" is at p, or -1.
int MarkerNumber(const std::string& line, size_t p)
{
    // A letter before the M means the end of a longer name, so "SUM(" gives -1. The check on p
    // keeps both look-backs inside the line; an M in the very first column is therefore not taken
    // as a marker.
    if (p >= 2 && line[p - 1] == 'M' && !IsAsciiLetter(line[p - 2]))
        return 0;
    // In " M3(" p is 3: the digit is at 2, the M at 1 and a blank at 0, which gives 3.
    if (p >= 3 && line[p - 1] >= '1' && line[p - 1] <= '9' && line[p - 2] == 'M' && !IsAsciiLetter(line[p - 3]))
        return line[p - 1] - '0';
    return -1;
}

} // namespace

ModValFile* ModValResolveFile(ModValCell* cell)
{
    // Cells with the same path text share one record. The first of them is kept, because the
    // reparse needs a cell to hand to ModValSetValue.
    const auto [it, inserted] = gModValFiles.try_emplace(cell->mPath);
    if (inserted)
        it->second.mFirstCell = cell;
    cell->mFile = &it->second;
    return cell->mFile;
}

void ModValSetValue(int line, int macroNumber, ModValCell* cell, int32_t intValue, double doubleValue)
{
    if (line < 0 || macroNumber < 0 || macroNumber > 9)
        return;
    ModValFile* file = cell->mFile != nullptr ? cell->mFile : ModValResolveFile(cell);
    std::vector<ModValEntry>& list = file->mLists[static_cast<size_t>(macroNumber)];
    // The list grows just far enough to index this line. The lines skipped over get entries with
    // mSet false, which readers treat as having no value.
    if (static_cast<size_t>(line) >= list.size())
        list.resize(static_cast<size_t>(line) + 1);
    ModValEntry& entry = list[static_cast<size_t>(line)];
    entry.mSet = true;
    entry.mInt = intValue;
    entry.mDouble = doubleValue;
}

bool ReparseModValues()
{
    // The first reparse measures against the program file's own write time, so a source saved
    // after the program was built counts as changed.
    if (gModValStamp == 0)
        gModValStamp = GetFileTimeSeconds(GetPlatform().GetProcess().ProgramPath());

    bool changed = false;
    std::string parsed;
    for (auto& [path, file] : gModValFiles) {
        // Emptying the lists makes a site whose marker is gone, or no longer a plain number,
        // return its compiled value again.
        for (auto& list : file.mLists)
            list.clear();
        file.mReparsed = true;
        const int64_t t = GetFileTimeSeconds(path);
        if (t > gModValStamp) {
            gModValStamp = t;
            changed = true;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += path;

        std::ifstream in(path, std::ios::binary);
        if (!in) {
            ShowModValBox("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!", MB_ICONERROR);
            return false;
        }
        // Whole lines, however long.
        std::string line;
        for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
            // The stream is binary, so a line ending in CR LF still carries its CR here.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Kept per macro number and line: M(1) and M1(2) may share a line, but a second M(
            // with a number may not.
            bool seen[10] = {};
            for (size_t p = line.find('('); p != std::string::npos; p = line.find('(', p + 1)) {
                const int number = MarkerNumber(line, p);
                if (number < 0)
                    continue;
                const char* value = line.c_str() + p + 1;
                int32_t intValue = 0;
                double doubleValue = 0.0;
                // The integer form is tried first: "5)" passes it, while "2.5f)" stops at the
                // point and goes to the double parser. Arguments that are neither, such as a name,
                // are skipped. The form that did not match stays 0, and ModValRead relies on that
                // to choose between the two.
                if (!ParseModValInt(value, intValue) && !ParseModValDouble(value, doubleValue))
                    continue;
                if (seen[number]) {
                    ShowModValBox(FormatString("ERROR in %s on line %d: If you want to use more than one M() value "
                                               "per line, you must use the numbered macros (ie: M1(), M2(), M3(), "
                                               "etc), using each one a maximum of once per line.  Alternatively, "
                                               "you may split up your statement into multiple lines.",
                                      path.c_str(), lineNumber),
                        "MODVAL ERROR", MB_ICONERROR);
                    return false;
                }
                ModValSetValue(lineNumber, number, file.mFirstCell, intValue, doubleValue);
                seen[number] = true;
            }
        }
    }
    if (changed)
        return true;
    ShowModValBox("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? "none" : parsed),
        "MODVAL WARNING!", MB_ICONWARNING);
    return false;
}

bool ParseModValInt(const char* text, int32_t& out)
{
    out = 0;
    const IntegerScan scan = ScanInteger(text, IntegerSyntax::DecimalOrHex);
    // The number must reach right up to the ")", so an expression such as "5+1)" is refused.
    if (text[scan.mEnd] != ')')
        return false;
    out = static_cast<int32_t>(scan.mValue);
    return true;
}

bool ParseModValDouble(const char* text, double& out)
{
    // For "-2.5f)" the first loop gives 2, the second adds 5 * 0.1, the "f" before the ")" is
    // accepted, and the sign is applied last for -2.5. Exponents are not read, so "1e5)" fails and
    // leaves out at 0.
    double value = 0.0;
    out = 0.0;
    const bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    while (text[i] >= '0' && text[i] <= '9')
        value = value * 10.0 + (text[i++] - '0');
    if (text[i] == '.')
        ++i;
    double scale = 0.1;
    while (text[i] >= '0' && text[i] <= '9') {
        value += (text[i++] - '0') * scale;
        scale /= 10.0;
    }
    if (!(text[i] == ')' || (text[i] == 'f' && text[i + 1] == ')')))
        return false;
    out = negative ? -value : value;
    return true;
}

int64_t GetFileTimeSeconds(const std::string& path)
{
    if (path.empty())
        return 0;
    const FileStatus status = GetFiles().Status(path);
    return status.mKind == FileStatus::KIND_MISSING ? 0 : status.mWriteSeconds;
}

} // namespace Kolvi
