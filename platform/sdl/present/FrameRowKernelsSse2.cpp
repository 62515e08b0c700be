// SSE2 forms of the frame-row loops: eight 16-bit pixels widened at a time in
// 16-bit lanes, then interleaved into words; a spread reads its eight source
// pixels one by one into the vector first. Every function is built for SSE2
// and runs only on processors that have it.

#include "platform/sdl/present/FrameRowKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include "platform/sdl/present/FramePixels.h"

#include <emmintrin.h>

#define KOLVI_FRAME_SSE2 __attribute__((target("sse2")))

namespace Kolvi {

namespace FrameRowSse2 {

using FramePixels::From555;
using FramePixels::From565;
using FramePixels::FromX888;
using FramePixels::Read16;
using FramePixels::Read32;

KOLVI_FRAME_SSE2 inline __m128i Mask16(__m128i v, int mask)
{
    return _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(mask)));
}

// Eight 565 pixels as 0xFFRRGGBB words into out[0..7]: green and blue make
// the low half of each word, alpha and red the high half.
KOLVI_FRAME_SSE2 inline void Store565(uint32_t* out, __m128i v)
{
    const __m128i blue = _mm_or_si128(Mask16(_mm_slli_epi16(v, 3), 0x00F8), Mask16(_mm_srli_epi16(v, 2), 0x0007));
    const __m128i green
        = _mm_or_si128(Mask16(_mm_slli_epi16(v, 5), 0xFC00), Mask16(_mm_srli_epi16(v, 1), 0x0300));
    const __m128i red = _mm_or_si128(Mask16(_mm_srli_epi16(v, 8), 0x00F8), _mm_srli_epi16(v, 13));
    const __m128i low = _mm_or_si128(blue, green);
    const __m128i high = _mm_or_si128(red, _mm_set1_epi16(static_cast<short>(0xFF00)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, high));
}

KOLVI_FRAME_SSE2 inline void Store555(uint32_t* out, __m128i v)
{
    const __m128i blue = _mm_or_si128(Mask16(_mm_slli_epi16(v, 3), 0x00F8), Mask16(_mm_srli_epi16(v, 2), 0x0007));
    const __m128i green
        = _mm_or_si128(Mask16(_mm_slli_epi16(v, 6), 0xF800), Mask16(_mm_slli_epi16(v, 1), 0x0700));
    const __m128i red = _mm_or_si128(Mask16(_mm_srli_epi16(v, 7), 0x00F8), Mask16(_mm_srli_epi16(v, 12), 0x0007));
    const __m128i low = _mm_or_si128(blue, green);
    const __m128i high = _mm_or_si128(red, _mm_set1_epi16(static_cast<short>(0xFF00)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, high));
}

// The eight 16-bit pixels of row at columns[0..7].
KOLVI_FRAME_SSE2 inline __m128i Gather16(const uint8_t* row, const int* columns)
{
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(Read16(row, columns[0])));
    v = _mm_insert_epi16(v, static_cast<int>(Read16(row, columns[1])), 1);
    v = _mm_insert_epi16(v, static_cast<int>(Read16(row, columns[2])), 2);
    v = _mm_insert_epi16(v, static_cast<int>(Read16(row, columns[3])), 3);
    v = _mm_insert_epi16(v, static_cast<int>(Read16(row, columns[4])), 4);
    v = _mm_insert_epi16(v, static_cast<int>(Read16(row, columns[5])), 5);
    v = _mm_insert_epi16(v, static_cast<int>(Read16(row, columns[6])), 6);
    return _mm_insert_epi16(v, static_cast<int>(Read16(row, columns[7])), 7);
}

KOLVI_FRAME_SSE2 void Run565(uint32_t* out, const uint8_t* row, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Store565(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(i) * 2)));
    for (; i < count; ++i)
        out[i] = From565(Read16(row, i));
}

KOLVI_FRAME_SSE2 void Run555(uint32_t* out, const uint8_t* row, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Store555(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(i) * 2)));
    for (; i < count; ++i)
        out[i] = From555(Read16(row, i));
}

KOLVI_FRAME_SSE2 void RunX888(uint32_t* out, const uint8_t* row, int count)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(i) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(v, alpha));
    }
    for (; i < count; ++i)
        out[i] = FromX888(Read32(row, i));
}

KOLVI_FRAME_SSE2 void Spread565(uint32_t* out, const uint8_t* row, const FrameColumns& spread, int left, int count)
{
    const int* columns = spread.Columns() + left;
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Store565(out + i, Gather16(row, columns + i));
    for (; i < count; ++i)
        out[i] = From565(Read16(row, columns[i]));
}

KOLVI_FRAME_SSE2 void Spread555(uint32_t* out, const uint8_t* row, const FrameColumns& spread, int left, int count)
{
    const int* columns = spread.Columns() + left;
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Store555(out + i, Gather16(row, columns + i));
    for (; i < count; ++i)
        out[i] = From555(Read16(row, columns[i]));
}

KOLVI_FRAME_SSE2 void SpreadX888(uint32_t* out, const uint8_t* row, const FrameColumns& spread, int left, int count)
{
    const int* columns = spread.Columns() + left;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_setr_epi32(static_cast<int>(Read32(row, columns[i])),
            static_cast<int>(Read32(row, columns[i + 1])), static_cast<int>(Read32(row, columns[i + 2])),
            static_cast<int>(Read32(row, columns[i + 3])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(v, alpha));
    }
    for (; i < count; ++i)
        out[i] = FromX888(Read32(row, columns[i]));
}

const FrameRowLoops gLoops[FRAMEROW_FORMAT_COUNT] = {
    { Run565, Spread565 },
    { Run555, Spread555 },
    { RunX888, SpreadX888 },
};

} // namespace FrameRowSse2

namespace FrameRowDetail {
const FrameRowLoops* Sse2Loops()
{
    return FrameRowSse2::gLoops;
}
} // namespace FrameRowDetail

} // namespace Kolvi

#else

namespace Kolvi::FrameRowDetail {
const FrameRowLoops* Sse2Loops()
{
    return ScalarLoops();
}
} // namespace Kolvi::FrameRowDetail

#endif
