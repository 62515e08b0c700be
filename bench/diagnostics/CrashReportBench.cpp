/*
 * Generates a symbol map in a temporary folder, makes that folder current and times
 * BuildCrashReport from the bottom of 30 nested calls. The map is built and written before the
 * timed loop, and the old folder is restored before the temporary one is deleted.
 */
#include "framework/diagnostics/CrashReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// One crash report, resolved against a large map: it runs once per crash, so
// the figure only guards against a resolver that grows faster than the map.

namespace {

using namespace Kolvi;

constexpr int kSymbols = 20000;
constexpr int kLineRecords = 100000;

std::string GeneratedMap()
{
    std::string text;
    char line[128];
    for (int i = 0; i < kSymbols; ++i) {
        std::snprintf(line, sizeof(line), " 0010:%08X       _ZN5Kolvi6Bench%dEv %016x\n", i * 64, i, i * 64);
        text += line;
    }
    // 250 blocks of 100 rows with 4 records each give the 100,000 line records.
    for (int block = 0; block < kLineRecords / 400; ++block) {
        std::snprintf(line, sizeof(line), "\nLine numbers for bench%d.o(bench%d.cpp) segment .text\n\n", block, block);
        text += line;
        for (int row = 0; row < 100; ++row) {
            for (int k = 0; k < 4; ++k) {
                const int record = block * 400 + row * 4 + k;
                std::snprintf(line, sizeof(line), "%6d %04X:%08X", record % 5000 + 1, 0x10, record * 12);
                text += line;
            }
            text += "\n";
        }
    }
    return text;
}

// Keeping the function out of line, with work after the recursive call, leaves a real stack frame
// for each level.
__attribute__((noinline)) void ReportAtDepth(int depth)
{
    if (depth > 1) {
        ReportAtDepth(depth - 1);
        benchmark::ClobberMemory();
        return;
    }
    CrashException exception;
    exception.mRegisters = RegistersAtCall();
    exception.mAddress = exception.mRegisters.mRip;
    exception.mCode = 0xC0000005;
    exception.mFromSignal = false;
    BuildCrashReport(exception);
}

void CrashReportAgainstLargeMap(benchmark::State& state)
{
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("kolvi_crash_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the map is fully written before
    // the first report.
    std::ofstream(folder / "bench.map", std::ios::binary) << GeneratedMap();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    gShowCrashWindow = false;
    for (auto _ : state)
        ReportAtDepth(30);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(CrashReportAgainstLargeMap)->Unit(benchmark::kMillisecond);
