/*
 * Registers the paired benchmarks at run time, under names that carry operation, level and side.
 * Our side gets one case per kernel level up to the best this CPU offers, while a peer gets a
 * single case.
 */
#include "pairs/Pairs.h"

#include "framework/kernels/BlitKernels.h"
#include "framework/raster/RasterKernel.h"

namespace KolviBench {

namespace {

const char* LevelName(Kolvi::PixelKernelLevel level)
{
    return level == Kolvi::PIXELKERNEL_AVX2 ? "AVX2" : "SSE2";
}

} // namespace

void RegisterOurs(const std::string& operation, PairCase run)
{
    for (int l = Kolvi::PIXELKERNEL_SSE2; l <= Kolvi::BestPixelKernelLevel(); ++l) {
        auto level = static_cast<Kolvi::PixelKernelLevel>(l);
        benchmark::RegisterBenchmark(
            ("Pair/" + operation + "/" + LevelName(level) + "/ours").c_str(), [run, level](benchmark::State& state) {
                // Both the pixel kernels and the rasteriser's at this level.
                Kolvi::SetPixelKernelLevel(level);
                // The cast needs both enums to number their levels alike.
                Kolvi::SetRasterKernel(static_cast<Kolvi::RasterKernel>(level));
                run(state);
                // The kernel choice is global, so the best level is put back for whatever runs
                // next.
                Kolvi::SetPixelKernelLevel(Kolvi::BestPixelKernelLevel());
                Kolvi::SetRasterKernel(Kolvi::GetBestRasterKernel());
            });
    }
}

void RegisterPeer(const std::string& operation, const std::string& peer, PairCase run)
{
    benchmark::RegisterBenchmark(("Pair/" + operation + "/-/" + peer).c_str(), run);
}

} // namespace KolviBench
