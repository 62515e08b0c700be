#pragma once

namespace Kolvi {

// Which code combines source pixels with the destination. Every kernel gives
// the same bits; the scalar one is the plain per-pixel formula.
enum RasterKernel : int {
    RASTER_KERNEL_SCALAR = 0,
    RASTER_KERNEL_SSE2 = 1,
    RASTER_KERNEL_AVX2 = 2, // texel fetch and filter as well; chosen at run time
};

// The best kernel this build and processor offer.
RasterKernel GetBestRasterKernel();

// The kernel the fills use; the best one unless set otherwise (tests run
// every kernel). A kernel this build lacks falls back to scalar.
RasterKernel GetRasterKernel();
void SetRasterKernel(RasterKernel kernel);

} // namespace Kolvi
