// SSE2 forms of the memory-image row loops: four pixels at a time (see
// BlitSimd.h).
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/Sse2Ops.h"

#define KOLVI_BLIT_TARGET KOLVI_SSE2

namespace Kolvi {

namespace {

using Ops = Sse2Ops;

#include "framework/kernels/BlitSimd.h"

} // namespace

namespace Detail {
const BlitRowKernels& Sse2BlitRowKernels()
{
    return gVectorKernels;
}
} // namespace Detail

} // namespace Kolvi
