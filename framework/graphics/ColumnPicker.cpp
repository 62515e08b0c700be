/*
 * Copies chosen pixels of a row into a packed line, using a routine picked once from the pattern
 * of the columns. The constructor recognises neighbouring, every-second and doubled columns, and
 * other patterns use a general gather. Row pointers start at the first column's pixel, not at
 * column 0.
 */
#include "framework/graphics/ColumnPicker.h"

#include "framework/kernels/Sse2Ops.h"

namespace Kolvi {

namespace ColumnPickerDetail {

void GatherScalar(uint32_t* line, const uint32_t* row, const int32_t* columns, int count)
{
    // Columns 5, 7, 8 read row[0], row[2] and row[3].
    int32_t first = count > 0 ? columns[0] : 0;
    for (int j = 0; j < count; ++j)
        line[j] = row[columns[j] - first];
}

KOLVI_SSE2 void GatherEvenSse2(uint32_t* line, const uint32_t* row, const int32_t*, int count)
{
    // The last vector would read one word past the last sample: it is left
    // to the plain loop.
    int j = 0;
    for (; j + 4 < count; j += 4) {
        __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(row + 2 * j));
        __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(row + 2 * j + 4));
        // Keeps lanes 0 and 2 of each vector, that is row[2j], then 2, 4 and 6 words on. The float
        // types only move bits here.
        _mm_storeu_ps(reinterpret_cast<float*>(line + j), _mm_shuffle_ps(a, b, 0x88));
    }
    for (; j < count; ++j)
        line[j] = row[2 * j];
}

KOLVI_SSE2 void GatherTwiceSse2(uint32_t* line, const uint32_t* row, const int32_t*, int count)
{
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j / 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + j), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + j + 4), _mm_unpackhi_epi32(v, v));
    }
    for (; j < count; ++j)
        line[j] = row[j / 2];
}

// For columns such as 5, 6, 6, 7, 7: the first appears once, and the rest are plain pairs starting
// one word later. Needs a count of at least 1.
KOLVI_SSE2 void GatherTwiceLateSse2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count)
{
    line[0] = row[0];
    GatherTwiceSse2(line + 1, row + 1, columns + 1, count - 1);
}

} // namespace ColumnPickerDetail

ColumnPicker::ColumnPicker(const int32_t* columns, int count, PixelKernelLevel level)
    : mColumns(columns)
    , mCount(count)
    , mGather(ColumnPickerDetail::GatherScalar)
{
    if (count <= 0)
        return;
    mFirst = columns[0];
    // A caller can ask for a lower level than the machine's best, never a higher one.
    if (level > BestPixelKernelLevel())
        level = BestPixelKernelLevel();
    if (level == PIXELKERNEL_SCALAR)
        return;
    // One step between every pair of neighbours, or none (a single column).
    int32_t step = count > 1 ? columns[1] - columns[0] : 1;
    for (int j = 2; j < count && (step == 1 || step == 2); ++j) {
        if (columns[j] - columns[j - 1] != step)
            step = 0;
    }
    // Every column twice, from the first of a pair (late: from its second).
    bool twice = count > 2 && step == 0, late = count > 1 && columns[1] != columns[0];
    // The step must alternate between 0 and 1, and late shifts the phase: 5, 5, 6, 6 steps 0, 1,
    // 0, while 5, 6, 6, 7 steps 1, 0, 1.
    for (int j = 1; j < count && twice; ++j)
        twice = columns[j] - columns[j - 1] == ((j + late) % 2 == 0 ? 1 : 0);
    bool avx2 = level == PIXELKERNEL_AVX2;
    using namespace ColumnPickerDetail;
    // Contiguous columns only set the flag and leave mGather scalar, as do irregular ones below
    // AVX2.
    if (step == 1)
        mContiguous = true;
    else if (step == 2)
        mGather = avx2 ? GatherEvenAvx2 : GatherEvenSse2;
    else if (twice && late)
        mGather = avx2 ? GatherTwiceLateAvx2 : GatherTwiceLateSse2;
    else if (twice)
        mGather = avx2 ? GatherTwiceAvx2 : GatherTwiceSse2;
    else if (avx2)
        mGather = GatherAvx2;
}

} // namespace Kolvi
