// The AVX2 form of the filtered stretch's native words: the SSE2 form's
// steps on eight pixels.
#include "framework/graphics/FilteredStretchSimd.h"
#include "framework/graphics/NativeDisplay.h"

#include "framework/kernels/Avx2Ops.h"

#include <immintrin.h>

namespace Kolvi::FilteredStretch::Detail {

namespace {

KOLVI_AVX2 inline __m256i NarrowChannel(__m256i p, int position, uint32_t mask, int bits, int shift)
{
    __m256i c = _mm256_and_si256(_mm256_srl_epi32(p, _mm_cvtsi32_si128(position)), _mm256_set1_epi32(0xFF));
    if (bits < 8)
        c = _mm256_srl_epi32(c, _mm_cvtsi32_si128(8 - bits));
    return _mm256_and_si256(
        _mm256_sll_epi32(c, _mm_cvtsi32_si128(shift)), _mm256_set1_epi32(static_cast<int>(mask)));
}

} // namespace

KOLVI_AVX2 int NativeWordsAvx2(const uint32_t* filtered, uint32_t* words, int count, const NativeDisplay& display)
{
    const __m256i zero = _mm256_setzero_si256();
    const bool eightBits = IsEightBitChannels(display);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(filtered + j));
        __m256i a = _mm256_srli_epi32(s, 24);
        __m256i clear = _mm256_cmpeq_epi32(a, zero);
        __m256i t = _mm256_andnot_si256(clear, _mm256_subs_epu8(s, _mm256_set1_epi32(0x00010101)));
        __m256i a1 = _mm256_add_epi32(a, _mm256_set1_epi32(1));
        a1 = _mm256_or_si256(a1, _mm256_slli_epi32(a1, 16));
        __m256i br
            = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(t, _mm256_set1_epi32(0x00FF00FF)), a1), 8);
        __m256i ga = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(t, 8), a1), 8);
        __m256i p = _mm256_or_si256(br, _mm256_slli_epi32(_mm256_and_si256(ga, _mm256_set1_epi32(0xFF)), 8));
        __m256i alpha = _mm256_and_si256(t, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
        __m256i native = eightBits ? _mm256_or_si256(alpha, p)
                                   : _mm256_or_si256(alpha,
                                       _mm256_or_si256(
                                           NarrowChannel(p, 16, display.mRedMask, display.mRedBits, display.mRedShift),
                                           _mm256_or_si256(NarrowChannel(p, 8, display.mGreenMask, display.mGreenBits,
                                                               display.mGreenShift),
                                               NarrowChannel(p, 0, display.mBlueMask, display.mBlueBits,
                                                   display.mBlueShift))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + j), native);
    }
    return j;
}

} // namespace Kolvi::FilteredStretch::Detail
