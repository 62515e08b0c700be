// AVX2 forms of the filtered stretch's row loops: two cells or eight pixels
// at a time, the same sums and pixels as the SSE2 forms.
#include "framework/graphics/FilteredStretchSimd.h"

#include "framework/kernels/Avx2Ops.h"

#include <immintrin.h>

namespace Kolvi::FilteredStretch::Detail {

KOLVI_AVX2 int WeightedPixelsAvx2(
    const float* top, const float* bottom, float upper, float lower, int first, int count, uint32_t* out)
{
    const __m256 u = _mm256_set1_ps(upper), l = _mm256_set1_ps(lower);
    // packs and packus work within each 128-bit half: the eight pixels come
    // out as j, j+2, j+4, j+6 | j+1, j+3, j+5, j+7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    auto two = [&](int c) KOLVI_AVX2 {
        __m256 sums = _mm256_add_ps(
            _mm256_mul_ps(_mm256_loadu_ps(top + c * 4), u), _mm256_mul_ps(_mm256_loadu_ps(bottom + c * 4), l));
        return _mm256_srai_epi32(_mm256_cvttps_epi32(sums), 16);
    };
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        int c = first + j;
        __m256i low = _mm256_packs_epi32(two(c), two(c + 2));
        __m256i high = _mm256_packs_epi32(two(c + 4), two(c + 6));
        __m256i pixels = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), pixels);
    }
    return j;
}

KOLVI_AVX2 int OntoOpaqueAvx2(uint32_t* dst, const uint32_t* filtered, int count)
{
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + j));
        if (!_mm256_testc_si256(d, alphaBits))
            break; // a destination pixel that is not opaque: the caller goes on
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(filtered + j));
        __m256i sa = _mm256_srli_epi32(s, 24);
        __m256i w = _mm256_or_si256(sa, _mm256_slli_epi32(sa, 16));
        __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
        auto mix = [&](__m256i sc, __m256i dc) KOLVI_AVX2 {
            return _mm256_add_epi16(
                _mm256_srli_epi16(_mm256_mullo_epi16(dc, inv), 8), _mm256_srli_epi16(_mm256_mullo_epi16(sc, w), 8));
        };
        __m256i br = mix(_mm256_and_si256(s, lowBytes), _mm256_and_si256(d, lowBytes));
        __m256i ga = mix(_mm256_srli_epi16(s, 8), _mm256_srli_epi16(d, 8));
        __m256i result = _mm256_or_si256(
            _mm256_or_si256(br, _mm256_and_si256(_mm256_slli_epi16(ga, 8), _mm256_set1_epi32(0xFF00))), alphaBits);
        __m256i clear = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j), _mm256_blendv_epi8(result, d, clear));
    }
    return j;
}

} // namespace Kolvi::FilteredStretch::Detail
