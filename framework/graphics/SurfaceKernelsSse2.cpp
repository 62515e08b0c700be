// SSE2 forms of the surface row loops: four 32-bit or eight 16-bit pixels at
// a time (see SurfaceSimd.h).
#include "framework/graphics/SurfaceKernels.h"
#include "framework/kernels/Sse2Ops.h"

#include <cstring>

#define KOLVI_SURFACE_TARGET KOLVI_SSE2

namespace Kolvi::SurfaceKernelDetail {

namespace {

using Ops = Sse2Ops;

#include "framework/graphics/SurfaceSimd.h"

} // namespace

const SurfaceRowKernels<uint16_t>& Sse2Kernels565()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout565>();
    return kernels;
}

const SurfaceRowKernels<uint16_t>& Sse2Kernels555()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout555>();
    return kernels;
}

const SurfaceRowKernels<uint32_t>& Sse2Kernels888()
{
    static const SurfaceRowKernels<uint32_t> kernels = Kernels32();
    return kernels;
}

} // namespace Kolvi::SurfaceKernelDetail
