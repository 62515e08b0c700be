/*
 * Times the error string lookup for every code in the DirectX name table.
 */
#include "framework/display/DDInterface.h"
#include "platform/gfx/DirectXNames.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DirectXErrorStringOverTheTable(benchmark::State& state)
{
    const auto table = Kolvi::DirectXNameTable();
    for (auto _ : state) {
        // Summing the lengths uses each result, so no lookup can be dropped as dead code.
        size_t length = 0;
        for (const Kolvi::DirectXName& entry : table)
            length += Kolvi::GetDirectXErrorString(entry.mCode).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_DirectXErrorStringOverTheTable);

} // namespace
