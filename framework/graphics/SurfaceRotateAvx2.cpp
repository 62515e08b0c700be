// AVX2 loops of the rotated blit onto a surface: eight destination pixels at
// a time from the shared gathered samples, the last pixels of a span one
// more, masked, step. Every pixel comes out as the scalar loop gives it.
#include "framework/graphics/SurfaceRotate.h"
#include "framework/graphics/RotatedGatherAvx2.h"

#include <immintrin.h>

namespace Kolvi::SurfaceRotateDetail {

namespace {

using RotatedSampling::Avx2::Set32;
using RotatedSampling::Avx2::Sums;
using SurfaceLayouts::Layout555;
using SurfaceLayouts::Layout565;
using SurfaceLayouts::Layout888;

// One channel of eight destination pixels (values in 32-bit lanes).
template <class L, RotatedRule Rule, int Channel>
KOLVI_AVX2 inline __m256i ChannelValue(const RotatedPen& pen, __m256i sum, __m256i d, __m256i inv)
{
    // The sums arrive without the per-channel offsets SumsOf adds, so a full channel is 255 x 256
    // = 65280 for all three, and the shifts below are the scalar ones less those offsets.
    constexpr int shift = L::SHIFT[Channel];
    constexpr int bits = L::BITS[Channel];
    constexpr int top = (1 << bits) - 1;
    __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, shift), Set32(top));
    __m256i value;
    if constexpr (Rule == ROTATED_ADDITIVE) {
        __m256i k = Set32(pen.mK[Channel]);
        __m256i t;
        // Red is cut to its width before the multiplication and the others after it, because the
        // scalar rule rounds that way. With 5 bits, sum 3000 and k 255, red gives (1 x 255) >> 8 =
        // 0, but the other order gives 765000 >> 19 = 1.
        if constexpr (Channel == 0)
            t = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sum, 16 - bits), k), 8);
        else
            t = _mm256_srli_epi32(_mm256_mullo_epi32(sum, k), 24 - bits);
        // Stands in for the scalar table lookup: in a 5-bit channel 20 + 15 becomes 31.
        value = _mm256_min_epi32(_mm256_add_epi32(t, dc), Set32(top));
    } else {
        __m256i source;
        if constexpr (Rule == ROTATED_NORMAL) {
            source = _mm256_srli_epi32(sum, 16 - bits);
        } else {
            __m256i c1 = Set32(pen.mColorPlus1[Channel]);
            // Blue loses its low byte before the multiplication, as in the scalar rule, where it
            // has no offset to absorb the shift by 8. With 5 bits, sum 4095 and c1 129, blue gives
            // 1935 >> 11 = 0, while red gives 528255 >> 19 = 1.
            if constexpr (Channel == 2)
                source = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sum, 8), c1), 16 - bits);
            else
                source = _mm256_srli_epi32(_mm256_mullo_epi32(sum, c1), 24 - bits);
        }
        // A 16-bit multiplication is enough: dc is at most 255, and with inv up to 256 the product
        // is at most 65280. The upper half of each lane is zero and stays so.
        value = _mm256_add_epi32(source, _mm256_srli_epi32(_mm256_mullo_epi16(dc, inv), 8));
    }
    return _mm256_slli_epi32(value, shift);
}

template <class L, RotatedRule Rule>
KOLVI_AVX2 inline __m256i Pixels(const RotatedPen& pen, const Sums& s, __m256i d)
{
    // Coverage 256 removes the old pixel and coverage 0 keeps all of it.
    __m256i inv = _mm256_sub_epi32(Set32(256), s.mCoverage);
    return _mm256_or_si256(_mm256_or_si256(ChannelValue<L, Rule, 0>(pen, s.mRed, d, inv),
                               ChannelValue<L, Rule, 1>(pen, s.mGreen, d, inv)),
        ChannelValue<L, Rule, 2>(pen, s.mBlue, d, inv));
}

// Eight 32-bit results as eight 16-bit pixels (their low halves).
KOLVI_AVX2 inline __m128i Narrow(__m256i p)
{
    // The pack clamps values above 0xFFFF, whereas the scalar cast to a 16-bit pixel drops the
    // high bits; masking first makes the two agree.
    p = _mm256_and_si256(p, Set32(0xFFFF));
    // The pack works within each 128-bit half, leaving the wanted quadwords at positions 0 and 2.
    // The order 0, 2, 1, 3 (0xD8) brings them together in the low half.
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(p, p), 0xD8));
}

// Writes the pixels of each group of eight samples into the span.
template <class L, RotatedRule Rule> struct SpanStore {
    const RotatedPen& mPen;
    typename L::Pixel* mDst;

    // Reads and writes all eight pixels from k, so the whole group must lie inside the span. No
    // alignment of the row is needed.
    KOLVI_AVX2 void Eight(int k, const Sums& s)
    {
        if constexpr (sizeof(typename L::Pixel) == 4) {
            __m256i* at = reinterpret_cast<__m256i*>(mDst + k);
            _mm256_storeu_si256(at, Pixels<L, Rule>(mPen, s, _mm256_loadu_si256(at)));
        } else {
            __m128i* at = reinterpret_cast<__m128i*>(mDst + k);
            __m256i d = _mm256_cvtepu16_epi32(_mm_loadu_si128(at));
            _mm_storeu_si128(at, Narrow(Pixels<L, Rule>(mPen, s, d)));
        }
    }

    // The lanes past the span are not written.
    KOLVI_AVX2 void Last(int k, int rest, __m256i mask, const Sums& s)
    {
        // Lanes with a clear mask are neither read nor written, so this may run at the very end of
        // a row's memory.
        if constexpr (sizeof(typename L::Pixel) == 4) {
            int* at = reinterpret_cast<int*>(mDst + k);
            _mm256_maskstore_epi32(at, mask, Pixels<L, Rule>(mPen, s, _mm256_maskload_epi32(at, mask)));
        } else {
            // AVX2 has no masked load or store for 16-bit lanes, so the rest goes through a zeroed
            // buffer of eight pixels and only the first rest of them are copied back.
            alignas(16) uint16_t pixels[8] = {};
            for (int i = 0; i < rest; ++i)
                pixels[i] = mDst[k + i];
            __m128i* at = reinterpret_cast<__m128i*>(pixels);
            __m256i d = _mm256_cvtepu16_epi32(_mm_load_si128(at));
            _mm_store_si128(at, Narrow(Pixels<L, Rule>(mPen, s, d)));
            for (int i = 0; i < rest; ++i)
                mDst[k + i] = pixels[i];
        }
    }
};

// The walk computes the samples and calls back into store, through Eight for full groups and Last
// for the remainder.
template <class L, RotatedRule Rule>
KOLVI_AVX2 void Span(
    const RotatedPen& pen, typename L::Pixel* dst, int u, int v, int cos16, int sin16, int count)
{
    SpanStore<L, Rule> store { pen, dst };
    RotatedSampling::Avx2::WalkSpan<Rule == ROTATED_NORMAL_COLORED>(pen.mTaps, u, v, cos16, sin16, count, store);
}

// The two unnamed step arguments keep the signature equal to Span's, so that one pointer type
// serves both.
template <class L, RotatedRule Rule>
KOLVI_AVX2 void TranslatedSpan(const RotatedPen& pen, typename L::Pixel* dst, int u, int v, int, int, int count)
{
    SpanStore<L, Rule> store { pen, dst };
    RotatedSampling::Avx2::WalkTranslatedSpan<Rule == ROTATED_NORMAL_COLORED>(pen.mTaps, u, v, count, store);
}

template <class L, RotatedRule Rule> auto Pick(bool translation)
{
    return translation ? TranslatedSpan<L, Rule> : Span<L, Rule>;
}

template <class L> auto Pick(RotatedRule rule, bool translation)
{
    switch (rule) {
    case ROTATED_NORMAL:
        return Pick<L, ROTATED_NORMAL>(translation);
    case ROTATED_NORMAL_COLORED:
        return Pick<L, ROTATED_NORMAL_COLORED>(translation);
    // Takes ROTATED_ADDITIVE, the one rule left, and gives every path a return value.
    default:
        return Pick<L, ROTATED_ADDITIVE>(translation);
    }
}

} // namespace

// Choosing a loop runs no vector loop yet; the caller must know that the CPU has AVX2 before
// calling the result, as RotatedOn does by testing the kernel level first.
RotatedSpan16 Avx2RotatedSpan565(RotatedRule rule, bool translation)
{
    return Pick<Layout565>(rule, translation);
}

RotatedSpan16 Avx2RotatedSpan555(RotatedRule rule, bool translation)
{
    return Pick<Layout555>(rule, translation);
}

// With 32-bit pixels SpanStore loads and stores whole vectors directly, without the widening and
// narrowing of the two 16-bit formats.
RotatedSpan32 Avx2RotatedSpan888(RotatedRule rule, bool translation)
{
    return Pick<Layout888>(rule, translation);
}

} // namespace Kolvi::SurfaceRotateDetail
