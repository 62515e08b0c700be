// SSE2 forms of the frame-row loops: eight 16-bit pixels widened at a time in
// 16-bit lanes (one multiply per channel), then interleaved into words; a spread reads its eight source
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

// The constants of the widening (as the AVX2 loops take them): a field
// masked in place times the factor gives, in the high 16 bits, the field
// widened to 8 bits with its top bits repeated below it.
struct Widening {
    __m128i mRedMask;
    __m128i mRedFactor;
    __m128i mGreenMask;
    __m128i mGreenFactor;
    __m128i mBlueFactor;
    __m128i mAlpha;

    KOLVI_FRAME_SSE2 explicit Widening(bool is565)
        : mRedMask(_mm_set1_epi16(static_cast<short>(is565 ? 0xF800 : 0x7C00)))
        , mRedFactor(_mm_set1_epi16(static_cast<short>(is565 ? 0x0108 : 0x0210)))
        , mGreenMask(_mm_set1_epi16(static_cast<short>(is565 ? 0x07E0 : 0x03E0)))
        , mGreenFactor(_mm_set1_epi16(static_cast<short>(is565 ? 0x2080 : 0x4200)))
        , mBlueFactor(_mm_set1_epi16(0x0108))
        , mAlpha(_mm_set1_epi16(static_cast<short>(0xFF00)))
    {
    }
};

// Eight 16-bit pixels as 0xFFRRGGBB words into out[0..7]: green and blue
// make the low half of each word, alpha and red the high half.
KOLVI_FRAME_SSE2 inline void StoreWidened(uint32_t* out, __m128i v, const Widening& k)
{
    const __m128i red = _mm_mulhi_epu16(_mm_and_si128(v, k.mRedMask), k.mRedFactor);
    const __m128i green = _mm_mulhi_epu16(_mm_and_si128(v, k.mGreenMask), k.mGreenFactor);
    // Blue is the low field: moved to the top, the rest falls out.
    const __m128i blue = _mm_mulhi_epu16(_mm_slli_epi16(v, 11), k.mBlueFactor);
    const __m128i low = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
    const __m128i high = _mm_or_si128(red, k.mAlpha);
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
    const Widening k(true);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        StoreWidened(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(i) * 2)), k);
    for (; i < count; ++i)
        out[i] = From565(Read16(row, i));
}

KOLVI_FRAME_SSE2 void Run555(uint32_t* out, const uint8_t* row, int count)
{
    const Widening k(false);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        StoreWidened(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(i) * 2)), k);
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
    const Widening k(true);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        StoreWidened(out + i, Gather16(row, columns + i), k);
    for (; i < count; ++i)
        out[i] = From565(Read16(row, columns[i]));
}

KOLVI_FRAME_SSE2 void Spread555(uint32_t* out, const uint8_t* row, const FrameColumns& spread, int left, int count)
{
    const int* columns = spread.Columns() + left;
    const Widening k(false);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        StoreWidened(out + i, Gather16(row, columns + i), k);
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
