// The AVX2 form of the filtered stretch's native words: eight pixels at a
// time (see NativeWordsSimd.h).
#include "framework/graphics/FilteredStretchSimd.h"
#include "framework/graphics/NativeDisplay.h"

#include "framework/kernels/Avx2Ops.h"

namespace Kolvi::FilteredStretch::Detail {

namespace Avx2Native {

#define KOLVI_NATIVE_TARGET KOLVI_AVX2
using Ops = Avx2Ops;
#include "framework/graphics/NativeWordsSimd.h"
#undef KOLVI_NATIVE_TARGET

} // namespace Avx2Native

KOLVI_AVX2 int NativeWordsAvx2(const uint32_t* filtered, uint32_t* words, int count, const NativeDisplay& display)
{
    return Avx2Native::NativeWordsOf(filtered, words, count, display);
}

} // namespace Kolvi::FilteredStretch::Detail
