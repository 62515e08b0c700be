#include "framework/graphics/SurfaceKernels.h"

namespace Kolvi::SurfaceKernelDetail {

const SurfaceRowKernels<uint16_t>& Sse2Kernels565()
{
    static const SurfaceRowKernels<uint16_t> kernels = {};
    return kernels;
}

const SurfaceRowKernels<uint16_t>& Sse2Kernels555()
{
    static const SurfaceRowKernels<uint16_t> kernels = {};
    return kernels;
}

const SurfaceRowKernels<uint32_t>& Sse2Kernels888()
{
    static const SurfaceRowKernels<uint32_t> kernels = {};
    return kernels;
}

} // namespace Kolvi::SurfaceKernelDetail
