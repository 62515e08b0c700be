/*
 * Times Rect::Intersection of a fixed 800 x 600 rectangle with a 64 x 64 one that moves on every
 * pass.
 */
#include "framework/geometry/Rect.h"

#include <benchmark/benchmark.h>

static void BM_RectIntersection(benchmark::State& state)
{
    Kolvi::Rect a(0, 0, 800, 600);
    int i = 0;
    for (auto _ : state) {
        Kolvi::Rect b(i & 1023, (i * 7) & 1023, 64, 64);
        benchmark::DoNotOptimize(a.Intersection(b));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RectIntersection);
