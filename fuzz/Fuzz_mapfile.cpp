// The symbol-map reader and the rewriting of a report's addresses with what
// it read. The input is the map text, a zero byte and the report; without a
// zero byte, the whole input is the map and a report with addresses of
// every form is rewritten.

#include "framework/diagnostics/MapFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    MapTables tables;
    std::istringstream map(input.substr(0, split));
    ReadMapTables(map, tables);
    std::string report = split == std::string::npos ? kReport : input.substr(split + 1);
    const size_t before = report.size();
    const auto colons = static_cast<size_t>(std::count(report.begin(), report.end(), ':'));
    ResolveLogicalAddresses(report, tables);
    // Every address is rewritten once at most.
    if (report.size() > before + colons * kMostPerAddress)
        std::abort();
    return 0;
}
