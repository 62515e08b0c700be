// The symbol-map reader and the rewriting of a report's addresses with what
// it read. The input is the map text, a zero byte and the report; without a
// zero byte, the whole input is the map and a report with addresses of
// every form is rewritten. The map also goes to a file, behind lines that
// put the file reader's chunk edge in its middle: the file reader (which a
// crash handler uses, without the heap) must answer as the tables reader
// does on the same bytes.

#include "FuzzFile.h"

#include "framework/diagnostics/MapFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

const std::string kReport
    = "Exception: Access Violation (code 0xc0000005) at address 00401234 in thread 1F\r\n"
      "Module: vorns\r\nLogical Address: 0001:00000234\r\n\r\n"
      "7FFC0000 00401234 0001:00000234 vorns\r\nParams: 0 0 0 0\r\n\r\n"
      "00401234  7FFC0010  0002:00000010 vorns\r\n"
      "7FFC0020 7F001000 libc.so.6+0x2724A\r\n0001:0000000\r\n:0001:FFFFFFFF";

// The most one address can grow into: a name and a source file of at most a
// map line each, the displacements and the line number.
constexpr size_t kMostPerAddress = 2 * 4096 + 64;

// What the file reader reads at once.
constexpr size_t kChunk = 32 * 1024;

// Lines that parse as nothing, so that the map's middle falls on the file
// reader's chunk edge.
std::string EdgeFiller(size_t mapSize)
{
    const size_t length = kChunk > mapSize / 2 ? kChunk - mapSize / 2 : 0;
    std::string filler;
    while (filler.size() < length) {
        const size_t line = std::min<size_t>(1000, length - filler.size());
        filler += std::string(line - 1, 'x') + "\n";
    }
    return filler;
}

struct Answers {
    std::string mSpelled;
    std::string mDemangled;
};

Answers Rewritten(const MapAddressLookup& lookup, const std::string& report, size_t room)
{
    std::vector<char> storage(room);
    CrashText spelled(storage.data(), storage.size());
    lookup.Rewrite(report.data(), report.size(), false, spelled);
    Answers answers { spelled.ToString(), std::string() };
    lookup.Rewrite(report, answers.mDemangled);
    return answers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string mapText = input.substr(0, split);
    MapTables tables;
    std::istringstream map(mapText);
    ReadMapTables(map, tables);
    std::string report = split == std::string::npos ? kReport : input.substr(split + 1);
    const std::string original = report;
    const size_t before = report.size();
    const auto colons = static_cast<size_t>(std::count(report.begin(), report.end(), ':'));
    ResolveLogicalAddresses(report, tables);
    // Every address is rewritten once at most.
    if (report.size() > before + colons * kMostPerAddress)
        std::abort();

    const std::string file = EdgeFiller(mapText.size()) + mapText;
    const std::string path = WriteFuzzFile("map", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (path.empty())
        return 0;
    MapTables fileTables;
    std::istringstream fileStream(file);
    ReadMapTables(fileStream, fileTables);
    const size_t room = before + colons * kMostPerAddress + 1;
    const auto fromTables = std::make_unique<MapAddressLookup>();
    fromTables->FindInTables(original.data(), original.size(), fileTables);
    const auto fromFile = std::make_unique<MapAddressLookup>();
    if (!fromFile->FindInFile(path.c_str(), original.data(), original.size()))
        std::abort();
    const Answers expected = Rewritten(*fromTables, original, room);
    const Answers got = Rewritten(*fromFile, original, room);
    if (got.mSpelled != expected.mSpelled || got.mDemangled != expected.mDemangled)
        std::abort();
    return 0;
}
