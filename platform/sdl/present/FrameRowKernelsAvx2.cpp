// AVX2 forms of the frame-row loops: sixteen 16-bit pixels widened at a time
// in 16-bit lanes (one multiply per channel). A spread of a frame shown at
// its size or larger takes each eight window columns from the eight source
// pixels from their first: those are loaded at once and put in place by a
// shuffle worked out once per placement (FrameColumns), then widened in
// registers. Every function is built for AVX2 and runs only on processors
// that have it.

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

// The constants of the widening, made once for a row: in the loops the
// compiler would otherwise make them again for every vector. A 5- or 6-bit
// field, masked in place, times 2^(19 - position) + 2^(14 - position) (5
// bits; 2^(18 - ...) + 2^(12 - ...) for 6) gives, in the high 16 bits, the
// field with its top bits repeated below it: one multiply per channel.
struct Widening {
    __m256i mRedMask;
    __m256i mRedFactor;
    __m256i mGreenMask;
    __m256i mGreenFactor;
    __m256i mBlueFactor;
    __m256i mAlpha;

    KOLVI_FRAME_AVX2 explicit Widening(bool is565)
        : mRedMask(_mm256_set1_epi16(static_cast<short>(is565 ? 0xF800 : 0x7C00)))
        , mRedFactor(_mm256_set1_epi16(static_cast<short>(is565 ? 0x0108 : 0x0210)))
        , mGreenMask(_mm256_set1_epi16(static_cast<short>(is565 ? 0x07E0 : 0x03E0)))
        , mGreenFactor(_mm256_set1_epi16(static_cast<short>(is565 ? 0x2080 : 0x4200)))
        , mBlueFactor(_mm256_set1_epi16(0x0108))
        , mAlpha(_mm256_set1_epi16(static_cast<short>(0xFF00)))
    {
    }
};

// Widens the sixteen 16-bit pixels of v into 0xFFRRGGBB words: lanes 0-3
// and 8-11 into out[0..7], lanes 4-7 and 12-15 into out[8..15]. Green and
// blue make the low half of each word, alpha and red the high half.
KOLVI_FRAME_AVX2 inline void StoreWidened(uint32_t* out, __m256i v, const Widening& k)
{
    const __m256i red = _mm256_mulhi_epu16(_mm256_and_si256(v, k.mRedMask), k.mRedFactor);
    const __m256i green = _mm256_mulhi_epu16(_mm256_and_si256(v, k.mGreenMask), k.mGreenFactor);
    // Blue is the low field: moved to the top, the rest falls out.
    const __m256i blue = _mm256_mulhi_epu16(_mm256_slli_epi16(v, 11), k.mBlueFactor);
    const __m256i low = _mm256_or_si256(blue, _mm256_slli_epi16(green, 8));
    const __m256i high = _mm256_or_si256(red, k.mAlpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(low, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_unpackhi_epi16(low, high));
}

// Sixteen pixels in a row, their 64-bit quarters ordered 0, 2, 1, 3 so that
// StoreWidened writes them in order.
KOLVI_FRAME_AVX2 inline __m256i LoadRun16(const uint8_t* row, int i)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<size_t>(i) * 2));
    return _mm256_permute4x64_epi64(v, 0xD8);
}

// The sixteen 16-bit pixels sixteen columns show, ordered for StoreWidened:
// the eight from each eight's first in a half, each put in place by a
// shuffle of bytes within its half.
KOLVI_FRAME_AVX2 inline __m256i Pick16(const uint8_t* row, int first, int second, const uint8_t* shuffle)
{
    const __m256i near = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(first) * 2))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<size_t>(second) * 2)), 1);
    const __m256i picked
        = _mm256_shuffle_epi8(near, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffle)));
    return _mm256_permute4x64_epi64(picked, 0xD8);
}

// The frame-row loop of a spread: pixel by pixel up to a column that is a
// multiple of sixteen, then sixteen columns at a time by vector where both
// their eights go so (vector(out, first, second, c): c the first column),
// else pixel by pixel (one(column)).
template <typename Vector, typename One>
KOLVI_FRAME_AVX2 inline void SpreadBySixteen(
    uint32_t* out, const FrameColumns& columns, int left, int count, Vector vector, One one)
{
    const int* at = columns.Columns();
    const int32_t* firsts = columns.Firsts();
    const int end = left + count;
    int c = left;
    for (; c < end && (c & 15) != 0; ++c)
        out[c - left] = one(at[c]);
    for (; c + 16 <= end; c += 16) {
        const int32_t first = firsts[c / 8];
        const int32_t second = firsts[c / 8 + 1];
        if ((first | second) >= 0) {
            vector(out + (c - left), first, second, c);
        } else {
            for (int j = c; j < c + 16; ++j)
                out[j - left] = one(at[j]);
        }
    }
    for (; c < end; ++c)
        out[c - left] = one(at[c]);
}

KOLVI_FRAME_AVX2 void Run565(uint32_t* out, const uint8_t* row, int count)
{
    const Widening k(true);
    int i = 0;
    for (; i + 16 <= count; i += 16)
        StoreWidened(out + i, LoadRun16(row, i), k);
    for (; i < count; ++i)
        out[i] = From565(Read16(row, i));
}

KOLVI_FRAME_AVX2 void Run555(uint32_t* out, const uint8_t* row, int count)
{
    const Widening k(false);
    int i = 0;
    for (; i + 16 <= count; i += 16)
        StoreWidened(out + i, LoadRun16(row, i), k);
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
KOLVI_FRAME_AVX2 void Spread565(uint32_t* out, const uint8_t* row, const FrameColumns& columns, int left, int count)
{
    const Widening k(true);
    const uint8_t* shuffle = columns.Shuffle();
    SpreadBySixteen(
        out, columns, left, count,
        [row, shuffle, &k](uint32_t* to, int first, int second, int c)
            KOLVI_FRAME_AVX2 { StoreWidened(to, Pick16(row, first, second, shuffle + 2 * c), k); },
        [row](int column) { return From565(Read16(row, column)); });
}

KOLVI_FRAME_AVX2 void Spread555(uint32_t* out, const uint8_t* row, const FrameColumns& columns, int left, int count)
{
    const Widening k(false);
    const uint8_t* shuffle = columns.Shuffle();
    SpreadBySixteen(
        out, columns, left, count,
        [row, shuffle, &k](uint32_t* to, int first, int second, int c)
            KOLVI_FRAME_AVX2 { StoreWidened(to, Pick16(row, first, second, shuffle + 2 * c), k); },
        [row](int column) { return From555(Read16(row, column)); });
}

KOLVI_FRAME_AVX2 void SpreadX888(uint32_t* out, const uint8_t* row, const FrameColumns& columns, int left, int count)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const int32_t* allOffsets = columns.Offsets();
    SpreadBySixteen(
        out, columns, left, count,
        [row, alpha, allOffsets](uint32_t* to, int first, int second, int c) KOLVI_FRAME_AVX2 {
            const int32_t* offsets = allOffsets + c;
            const int eights[2] = { first, second };
            for (int e = 0; e < 2; ++e) {
                const __m256i near = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(row + static_cast<size_t>(eights[e]) * 4));
                const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + 8 * e));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8 * e),
                    _mm256_or_si256(_mm256_permutevar8x32_epi32(near, index), alpha));
            }
        },
        [row](int column) { return FromX888(Read32(row, column)); });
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
