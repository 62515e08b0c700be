// The SSE2 kernels of the rasteriser: four pixels at a time (see
// RasterSimd.h).
#include "framework/raster/RasterCombine.h"
#include "framework/raster/RasterVector.h"

#if defined(__SSE2__)

#include "framework/kernels/Sse2Ops.h"

#define KOLVI_RASTER_TARGET KOLVI_SSE2

namespace Kolvi {

namespace {

using Ops = Sse2Ops;

#include "framework/raster/RasterSimd.h"

} // namespace

namespace RasterScan {

const VectorKernels* Sse2VectorKernels()
{
    return &gVectorKernels;
}

} // namespace RasterScan

} // namespace Kolvi

#else

namespace Kolvi::RasterScan {

const VectorKernels* Sse2VectorKernels()
{
    return nullptr;
}

} // namespace Kolvi::RasterScan

#endif
