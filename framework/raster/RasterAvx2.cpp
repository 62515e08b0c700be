// The AVX2 kernels of the rasteriser: eight pixels at a time (see
// RasterSimd.h). Every function is built for AVX2 and runs only on
// processors that have it.
#include "framework/raster/RasterCombine.h"
#include "framework/raster/RasterVector.h"

#if defined(__x86_64__) || defined(__i386__)

#include "framework/kernels/Avx2Ops.h"

#define KOLVI_RASTER_TARGET KOLVI_AVX2

namespace Kolvi {

namespace {

using Ops = Avx2Ops;

#include "framework/raster/RasterSimd.h"

} // namespace

namespace RasterScan {

bool Avx2Supported()
{
    return __builtin_cpu_supports("avx2");
}

const VectorKernels* Avx2VectorKernels()
{
    return &gVectorKernels;
}

PointSpanFunction Avx2PointSpan(bool argb, bool blended)
{
    static const PointSpanFunction SPANS[2][2] = { { PointSpan<false, false>, PointSpan<false, true> },
        { PointSpan<true, false>, PointSpan<true, true> } };
    return SPANS[argb][blended];
}

} // namespace RasterScan

} // namespace Kolvi

#else

namespace Kolvi::RasterScan {

bool Avx2Supported()
{
    return false;
}

const VectorKernels* Avx2VectorKernels()
{
    return nullptr;
}

PointSpanFunction Avx2PointSpan(bool, bool)
{
    return nullptr;
}

} // namespace Kolvi::RasterScan

#endif
