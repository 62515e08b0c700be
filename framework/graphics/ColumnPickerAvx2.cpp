// AVX2 forms of the column gathers (see ColumnPicker.h).
#include "framework/graphics/ColumnPicker.h"

#include "framework/kernels/Avx2Ops.h"

namespace Kolvi::ColumnPickerDetail {

KOLVI_AVX2 void GatherEvenAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count)
{
    // Even words of two vectors, then the middle quarters swapped into order.
    // The last vector would read one word past the last sample: it is left to
    // the narrower loop.
    int j = 0;
    for (; j + 8 < count; j += 8) {
        __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(row + 2 * j));
        __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(row + 2 * j + 8));
        __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + j), _mm256_permute4x64_epi64(even, 0xD8));
    }
    GatherEvenSse2(line + j, row + 2 * j, columns + j, count - j);
}

KOLVI_AVX2 void GatherAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count)
{
    __m256i first = _mm256_set1_epi32(count > 0 ? columns[0] : 0);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        __m256i at
            = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + j)), first);
        __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), at, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + j), v);
    }
    int32_t start = count > 0 ? columns[0] : 0;
    for (; j < count; ++j)
        line[j] = row[columns[j] - start];
}

KOLVI_AVX2 void GatherTwiceAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count)
{
    // Each word doubled within its half, then the halves put in order.
    int j = 0;
    for (; j + 16 <= count; j += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j / 2));
        __m256i low = _mm256_unpacklo_epi32(v, v), high = _mm256_unpackhi_epi32(v, v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + j), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(line + j + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    GatherTwiceSse2(line + j, row + j / 2, columns + j, count - j);
}

KOLVI_AVX2 void GatherTwiceLateAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count)
{
    line[0] = row[0];
    GatherTwiceAvx2(line + 1, row + 1, columns + 1, count - 1);
}

} // namespace Kolvi::ColumnPickerDetail
