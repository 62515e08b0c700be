// AVX2 forms of the memory-image row loops: eight pixels at a time (see
// BlitSimd.h).
#include "framework/kernels/Avx2Ops.h"
#include "framework/kernels/BlitKernels.h"

#define KOLVI_BLIT_TARGET KOLVI_AVX2

namespace Kolvi {

namespace {

using Ops = Avx2Ops;

#include "framework/kernels/BlitSimd.h"

} // namespace

namespace Detail {
const BlitRowKernels& Avx2BlitRowKernels()
{
    return gVectorKernels;
}
} // namespace Detail

} // namespace Kolvi
