// AVX2 forms of the surface row loops: eight 32-bit or sixteen 16-bit pixels
// at a time (see SurfaceSimd.h).
#include "framework/graphics/SurfaceKernels.h"
#include "framework/kernels/Avx2Ops.h"

#include <cstring>

#define KOLVI_SURFACE_TARGET KOLVI_AVX2

namespace Kolvi::SurfaceKernelDetail {

namespace {

using Ops = Avx2Ops;

#include "framework/graphics/SurfaceSimd.h"

} // namespace

const SurfaceRowKernels<uint16_t>& Avx2Kernels565()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout565>();
    return kernels;
}

const SurfaceRowKernels<uint16_t>& Avx2Kernels555()
{
    static const SurfaceRowKernels<uint16_t> kernels = Kernels16<Layout555>();
    return kernels;
}

const SurfaceRowKernels<uint32_t>& Avx2Kernels888()
{
    static const SurfaceRowKernels<uint32_t> kernels = Kernels32();
    return kernels;
}

} // namespace Kolvi::SurfaceKernelDetail
