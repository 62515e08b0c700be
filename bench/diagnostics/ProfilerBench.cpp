/*
 * Times the recording of profile events together with folding them into the profile table.
 */
#include "framework/diagnostics/Profiler.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A million events over 50 names: appended as enters and leaves, folded in
// batches of 10,000.
void BM_ProfileAppendAndFold(benchmark::State& state)
{
    // Built once and never changed, so the character pointers handed to AddProfileEvent stay valid
    // across batches and iterations.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 50; ++i)
            list.push_back("Section" + std::to_string(i));
        return list;
    }();
    for (auto _ : state) {
        Kolvi::StartProfiling(false);
        for (int batch = 0; batch < 100; ++batch) {
            for (int i = 0; i < 5000; ++i) {
                // 5,000 is a multiple of 50, so each batch gives every name 100 enter and leave
                // pairs.
                const char* name = names[static_cast<size_t>((batch * 5000 + i) % 50)].c_str();
                Kolvi::AddProfileEvent(name, true);
                Kolvi::AddProfileEvent(name, false);
            }
            Kolvi::FoldProfileEvents();
        }
        Kolvi::gProfiling = false;
        benchmark::DoNotOptimize(Kolvi::gProfileTable.size());
    }
    // 100 batches of 5,000 pairs make 1,000,000 events.
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ProfileAppendAndFold)->Unit(benchmark::kMillisecond);

} // namespace
