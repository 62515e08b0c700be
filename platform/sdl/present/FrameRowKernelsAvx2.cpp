// AVX2 forms of the frame-row loops: sixteen 16-bit pixels widened at a time
// in 16-bit lanes. A spread of a frame shown at its size or larger takes
// eight window columns from eight neighbouring source pixels: those are
// loaded at once and put in place by one permute, so each source pixel is
// read once and never through a table of converted words. Every function is
// built for AVX2 and runs only on processors that have it.

#include "platform/sdl/present/FrameRowKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include "platform/sdl/present/FramePixels.h"

#include <immintrin.h>

#define KOLVI_FRAME_AVX2 __attribute__((target("avx2")))

namespace Kolvi {

namespace FrameRowAvx2 {

using FramePixels::From555;
using FramePixels::From565;
using FramePixels::FromX888;
using FramePixels::Read16;
using FramePixels::Read32;

// The masks of the widening, made once for a row: in the loops the compiler
// would otherwise make them again for every vector.
struct Masks {
    __m256i m00F8;
    __m256i m0007;
    __m256i mGreenHigh; // the top bits of green, moved up
    __m256i mGreenLow; // the repeated bits of green, moved up
    __m256i mAlpha;

    KOLVI_FRAME_AVX2 explicit Masks(bool sixBitGreen)
        : m00F8(_mm256_set1_epi16(0x00F8))
        , m0007(_mm256_set1_epi16(0x0007))
        , mGreenHigh(_mm256_set1_epi16(static_cast<short>(sixBitGreen ? 0xFC00 : 0xF800)))
        , mGreenLow(_mm256_set1_epi16(static_cast<short>(sixBitGreen ? 0x0300 : 0x0700)))
        , mAlpha(_mm256_set1_epi16(static_cast<short>(0xFF00)))
    {
    }
};

// Writes the words of low (blue, green) and high (red, alpha) halves: lanes
// 0-3 and 8-11 into out[0..7], lanes 4-7 and 12-15 into out[8..15].
KOLVI_FRAME_AVX2 inline void StoreHalves(uint32_t* out, __m256i low, __m256i high)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(low, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_unpackhi_epi16(low, high));
}

// Widens the sixteen 565 pixels of v (16-bit lanes) into words (see
// StoreHalves for their order): green and blue make the low half of each
// word, alpha and red the high half.
KOLVI_FRAME_AVX2 inline void Store565(uint32_t* out, __m256i v, const Masks& k)
{
    const __m256i blue = _mm256_or_si256(
        _mm256_and_si256(_mm256_slli_epi16(v, 3), k.m00F8), _mm256_and_si256(_mm256_srli_epi16(v, 2), k.m0007));
    const __m256i green = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 5), k.mGreenHigh),
        _mm256_and_si256(_mm256_srli_epi16(v, 1), k.mGreenLow));
    const __m256i red = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(v, 8), k.m00F8), _mm256_srli_epi16(v, 13));
    StoreHalves(out, _mm256_or_si256(blue, green), _mm256_or_si256(red, k.mAlpha));
}

KOLVI_FRAME_AVX2 inline void Store555(uint32_t* out, __m256i v, const Masks& k)
{
    const __m256i blue = _mm256_or_si256(
        _mm256_and_si256(_mm256_slli_epi16(v, 3), k.m00F8), _mm256_and_si256(_mm256_srli_epi16(v, 2), k.m0007));
    const __m256i green = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 6), k.mGreenHigh),
        _mm256_and_si256(_mm256_slli_epi16(v, 1), k.mGreenLow));
    const __m256i red = _mm256_or_si256(
        _mm256_and_si256(_mm256_srli_epi16(v, 7), k.m00F8), _mm256_and_si256(_mm256_srli_epi16(v, 12), k.m0007));
    StoreHalves(out, _mm256_or_si256(blue, green), _mm256_or_si256(red, k.mAlpha));
}

// Sixteen pixels in a row, their 64-bit quarters ordered 0, 2, 1, 3 so that
// Store565 and Store555 write them in order.
KOLVI_FRAME_AVX2 inline __m256i LoadRun16(const uint8_t* row, int i)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(i) * 2));
    return _mm256_permute4x64_epi64(v, 0xD8);
}

// Whether each eight of the sixteen window columns from columns[0] show
// source pixels among the eight from their first, all inside the row.
inline bool NearSixteen(const int* columns, int rowWidth)
{
    return ((columns[7] - columns[0]) | (columns[15] - columns[8])) < 8 && columns[8] + 8 <= rowWidth;
}

// The same for eight window columns.
inline bool NearEight(const int* columns, int rowWidth)
{
    return columns[7] - columns[0] < 8 && columns[0] + 8 <= rowWidth;
}

// The eight 16-bit pixels columns[0..7] of row, each in a 32-bit lane
// (NearSixteen must hold).
KOLVI_FRAME_AVX2 inline __m256i Pick16(const uint8_t* row, const int* columns)
{
    const int first = columns[0];
    const __m256i near = _mm256_cvtepu16_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(first) * 2)));
    const __m256i index = _mm256_sub_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns)), _mm256_set1_epi32(first));
    return _mm256_permutevar8x32_epi32(near, index);
}

// The sixteen pixels columns[0..15] of row in 16-bit lanes, ordered for
// Store565 and Store555: lanes 0-3 and 8-11 hold the first eight.
KOLVI_FRAME_AVX2 inline __m256i Pick16Pair(const uint8_t* row, const int* columns)
{
    return _mm256_packus_epi32(Pick16(row, columns), Pick16(row, columns + 8));
}

KOLVI_FRAME_AVX2 void Run565(uint32_t* out, const uint8_t* row, int count)
{
    const Masks k(true);
    int i = 0;
    for (; i + 16 <= count; i += 16)
        Store565(out + i, LoadRun16(row, i), k);
    for (; i < count; ++i)
        out[i] = From565(Read16(row, i));
}

KOLVI_FRAME_AVX2 void Run555(uint32_t* out, const uint8_t* row, int count)
{
    const Masks k(false);
    int i = 0;
    for (; i + 16 <= count; i += 16)
        Store555(out + i, LoadRun16(row, i), k);
    for (; i < count; ++i)
        out[i] = From555(Read16(row, i));
}

KOLVI_FRAME_AVX2 void RunX888(uint32_t* out, const uint8_t* row, int count)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(i) * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(v, alpha));
    }
    for (; i < count; ++i)
        out[i] = FromX888(Read32(row, i));
}

// A frame shown smaller than its size skips source pixels: those stretches
// (and the last columns, whose eight neighbours would pass the row's end) go
// pixel by pixel.
KOLVI_FRAME_AVX2 void Spread565(uint32_t* out, const uint8_t* row, const int* columns, int count, int rowWidth)
{
    const Masks k(true);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        if (NearSixteen(columns + i, rowWidth)) {
            Store565(out + i, Pick16Pair(row, columns + i), k);
        } else {
            for (int j = i; j < i + 16; ++j)
                out[j] = From565(Read16(row, columns[j]));
        }
    }
    for (; i < count; ++i)
        out[i] = From565(Read16(row, columns[i]));
}

KOLVI_FRAME_AVX2 void Spread555(uint32_t* out, const uint8_t* row, const int* columns, int count, int rowWidth)
{
    const Masks k(false);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        if (NearSixteen(columns + i, rowWidth)) {
            Store555(out + i, Pick16Pair(row, columns + i), k);
        } else {
            for (int j = i; j < i + 16; ++j)
                out[j] = From555(Read16(row, columns[j]));
        }
    }
    for (; i < count; ++i)
        out[i] = From555(Read16(row, columns[i]));
}

KOLVI_FRAME_AVX2 void SpreadX888(uint32_t* out, const uint8_t* row, const int* columns, int count, int rowWidth)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const int* at = columns + i;
        if (NearEight(at, rowWidth)) {
            const __m256i near
                = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(at[0]) * 4));
            const __m256i index
                = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi32(at[0]));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_permutevar8x32_epi32(near, index), alpha));
        } else {
            for (int j = i; j < i + 8; ++j)
                out[j] = FromX888(Read32(row, columns[j]));
        }
    }
    for (; i < count; ++i)
        out[i] = FromX888(Read32(row, columns[i]));
}

const FrameRowLoops gLoops[FRAMEROW_FORMAT_COUNT] = {
    { Run565, Spread565 },
    { Run555, Spread555 },
    { RunX888, SpreadX888 },
};

} // namespace FrameRowAvx2

namespace FrameRowDetail {
const FrameRowLoops* Avx2Loops()
{
    return FrameRowAvx2::gLoops;
}
} // namespace FrameRowDetail

} // namespace Kolvi

#else

namespace Kolvi::FrameRowDetail {
const FrameRowLoops* Avx2Loops()
{
    return ScalarLoops();
}
} // namespace Kolvi::FrameRowDetail

#endif
