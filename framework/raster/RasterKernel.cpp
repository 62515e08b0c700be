/*
 * Holds one process-wide kernel choice, which starts as the best available and can be replaced at
 * run time.
 */
#include "framework/raster/RasterKernel.h"

#include "framework/raster/RasterVector.h"

#include <atomic>

namespace Kolvi {

namespace {

std::atomic<int> gRasterKernel { GetBestRasterKernel() };

} // namespace

RasterKernel GetBestRasterKernel()
{
#if defined(__SSE2__)
    return RasterScan::Avx2Supported() ? RASTER_KERNEL_AVX2 : RASTER_KERNEL_SSE2;
#else
    return RASTER_KERNEL_SCALAR;
#endif
}

RasterKernel GetRasterKernel()
{
    return static_cast<RasterKernel>(gRasterKernel.load(std::memory_order_relaxed));
}

void SetRasterKernel(RasterKernel kernel)
{
    // Relies on the enum's order: asking for AVX2 where SSE2 is best gives scalar, not SSE2.
    if (kernel > GetBestRasterKernel())
        kernel = RASTER_KERNEL_SCALAR;
    gRasterKernel.store(kernel, std::memory_order_relaxed);
}

} // namespace Kolvi
