// AVX2 loop of the rotated blit onto a memory image: eight destination pixels
// at a time from the shared gathered samples. The normal rule's division by
// the new alpha goes through single floats: numerator and divisor are whole
// numbers below 2^18, so the truncated float quotient is the integer one.
// Every pixel comes out as the scalar loop gives it.
#include "framework/graphics/MemoryImageRotate.h"
#include "framework/graphics/RotatedGatherAvx2.h"

#include <immintrin.h>

namespace Kolvi::MemoryImageRotateDetail {

namespace {

using RotatedSampling::RowSpan;
using RotatedSampling::Avx2::Set32;
using RotatedSampling::Avx2::Sums;

// (numerator / divisor) truncated, lane by lane.
KOLVI_AVX2 inline __m256i Quotient(__m256i numerator, __m256 divisor)
{
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(numerator), divisor));
}

KOLVI_AVX2 inline __m256i ChannelOf(__m256i d, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(d, shift), Set32(0xFF));
}

KOLVI_AVX2 inline __m256i Join(__m256i a, __m256i r, __m256i g, __m256i b)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
        _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

// Coverage h of channel values r, g, b onto d; lanes of coverage 0 keep d.
KOLVI_AVX2 inline __m256i CoverNormal(__m256i d, __m256i h, __m256i r, __m256i g, __m256i b)
{
    __m256i n256 = Set32(256);
    __m256i da = _mm256_srli_epi32(d, 24);
    __m256i keep = _mm256_sub_epi32(n256, h);
    // Products below 2^16 where they count (coverage 0 lanes are dropped).
    __m256i q = _mm256_srli_epi32(_mm256_mullo_epi16(keep, _mm256_sub_epi32(n256, da)), 8);
    __m256i D = _mm256_sub_epi32(n256, q);
    __m256 divisor = _mm256_cvtepi32_ps(D);
    __m256i channel[3];
    const __m256i source[3] = { r, g, b };
    for (int c = 0; c < 3; ++c) {
        __m256i kept = _mm256_mullo_epi16(
            _mm256_srli_epi32(_mm256_mullo_epi16(ChannelOf(d, 16 - 8 * c), da), 8), keep);
        channel[c] = Quotient(_mm256_add_epi32(_mm256_slli_epi32(source[c], 8), kept), divisor);
    }
    __m256i blended = Join(_mm256_sub_epi32(D, Set32(1)), channel[0], channel[1], channel[2]);
    __m256i opaque = Join(Set32(255), r, g, b);
    __m256i covered = _mm256_cmpgt_epi32(h, Set32(250));
    __m256i result = _mm256_blendv_epi8(blended, opaque, covered);
    return _mm256_blendv_epi8(result, d, _mm256_cmpeq_epi32(h, _mm256_setzero_si256()));
}

// The same onto eight opaque destination pixels, in words: with the
// destination's alpha 255 the rule's divisor is 256, so each channel is the
// source's plus floor(floor(dC x 255 / 256) x (256 - h) / 256) (nothing
// kept when h >= 251) and the alpha stays 255. floor(dC x 255 / 256) is
// dC - 1, or 0 for 0. sourceBR holds the blue and red values in the low and
// high word of each lane, sourceG the green in the low word (the high word is
// ignored); coverageHigh the coverage in the high word.
KOLVI_AVX2 inline __m256i CoverOpaque(__m256i d, __m256i coverageHigh, __m256i sourceBR, __m256i sourceG)
{
    using RotatedSampling::Avx2::HighToBothWords;
    // Read from memory where used: the loop around has no registers to spare.
    alignas(32) static const uint16_t kAbove250[16]
        = { 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250 };
    __m256i h = HighToBothWords(coverageHigh);
    // (256 - h) x 256 in 16 bits; lanes of coverage 0 keep d below.
    __m256i keep = _mm256_sub_epi16(_mm256_setzero_si256(), _mm256_slli_epi16(h, 8));
    keep = _mm256_andnot_si256(
        _mm256_cmpgt_epi16(h, _mm256_load_si256(reinterpret_cast<const __m256i*>(kAbove250))), keep);
    // floor(dC x 255 / 256) is dC - 1, or 0 for 0, in every byte.
    __m256i faded = _mm256_subs_epu8(d, _mm256_set1_epi8(1));
    __m256i br = _mm256_and_si256(faded, Set32(0x00FF00FF));
    br = _mm256_add_epi16(sourceBR, _mm256_mulhi_epu16(br, keep));
    // The high word of ga carries alpha terms, which the opaque alpha covers.
    __m256i ga = _mm256_add_epi16(sourceG, _mm256_mulhi_epu16(_mm256_srli_epi16(faded, 8), keep));
    __m256i result = _mm256_or_si256(_mm256_or_si256(br, _mm256_slli_epi32(ga, 8)), Set32(0xFF000000u));
    return _mm256_blendv_epi8(result, d, _mm256_cmpeq_epi32(coverageHigh, _mm256_setzero_si256()));
}

// Whether all eight destination pixels are opaque.
KOLVI_AVX2 inline bool AllOpaque(__m256i d)
{
    return _mm256_testc_si256(d, Set32(0xFF000000u)) != 0;
}

// d's channel at shift plus t, held to 255 (the standard saturation table).
KOLVI_AVX2 inline __m256i AddChannel(__m256i d, int shift, __m256i t)
{
    return _mm256_slli_epi32(_mm256_min_epi32(_mm256_add_epi32(ChannelOf(d, shift), t), Set32(255)), shift);
}

// (v x (field + 1)) >> 8, v below 256.
KOLVI_AVX2 inline __m256i Tint(__m256i v, int field)
{
    return _mm256_srli_epi32(_mm256_mullo_epi16(v, Set32(static_cast<uint32_t>(field + 1))), 8);
}

template <RotatedRule Rule>
KOLVI_AVX2 inline __m256i Pixels(const RotatedDraw& draw, const Sums& s, __m256i d)
{
    __m256i r = _mm256_srli_epi32(s.mRed, 8);
    __m256i g = _mm256_srli_epi32(s.mGreen, 8);
    __m256i b = _mm256_srli_epi32(s.mBlue, 8);
    if constexpr (Rule == ROTATED_NORMAL) {
        if (AllOpaque(d))
            return CoverOpaque(
                d, s.mCoverageHigh, _mm256_srli_epi16(s.mBlueRed, 8), _mm256_srli_epi16(s.mGreenPair, 8));
        return CoverNormal(d, s.mCoverage, r, g, b);
    } else if constexpr (Rule == ROTATED_NORMAL_COLORED) {
        const Color& c = draw.mColor;
        if (AllOpaque(d)) {
            // (v x (field + 1)) >> 8 on both words at once.
            __m256i tintBR = _mm256_set1_epi32(static_cast<int>(
                (static_cast<uint32_t>(c.mRed + 1) << 16) | static_cast<uint32_t>(c.mBlue + 1)));
            __m256i tintG = _mm256_set1_epi32(c.mGreen + 1);
            __m256i br = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s.mBlueRed, 8), tintBR), 8);
            __m256i ga = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s.mGreenPair, 8), tintG), 8);
            return CoverOpaque(d, s.mCoverageHigh, br, ga);
        }
        return CoverNormal(d, s.mCoverage, Tint(r, c.mRed), Tint(g, c.mGreen), Tint(b, c.mBlue));
    } else {
        __m256i tr = r, tg = g, tb = b;
        if constexpr (Rule == ROTATED_ADDITIVE_COLORED) {
            const PixelBlend::ColorFactors& k = draw.mFactors;
            tr = _mm256_srli_epi32(_mm256_mullo_epi16(r, Set32(k.mRed)), 8);
            tg = _mm256_srli_epi32(_mm256_mullo_epi32(s.mGreen, Set32(k.mGreen)), 16);
            tb = _mm256_srli_epi32(_mm256_mullo_epi32(s.mBlue, Set32(k.mBlue)), 16);
        }
        __m256i alpha = _mm256_and_si256(d, Set32(0xFF000000u));
        return _mm256_or_si256(_mm256_or_si256(alpha, AddChannel(d, 16, tr)),
            _mm256_or_si256(AddChannel(d, 8, tg), AddChannel(d, 0, tb)));
    }
}

template <RotatedRule Rule> struct SpanStore {
    const RotatedDraw& mDraw;
    uint32_t* mDst;

    KOLVI_AVX2 void Eight(int k, const Sums& s)
    {
        // Eight clear samples leave their pixels as they are.
        if (_mm256_testz_si256(s.mCoverageHigh, s.mCoverageHigh))
            return;
        __m256i* at = reinterpret_cast<__m256i*>(mDst + k);
        _mm256_storeu_si256(at, Pixels<Rule>(mDraw, s, _mm256_loadu_si256(at)));
    }

    // The lanes past the span are neither read nor written; they count as
    // opaque, so that they do not keep the rest from the opaque form.
    KOLVI_AVX2 void Last(int k, int, __m256i mask, const Sums& s)
    {
        int* at = reinterpret_cast<int*>(mDst + k);
        __m256i d
            = _mm256_or_si256(_mm256_maskload_epi32(at, mask), _mm256_andnot_si256(mask, Set32(0xFF000000u)));
        _mm256_maskstore_epi32(at, mask, Pixels<Rule>(mDraw, s, d));
    }
};

template <bool Translation, RotatedRule Rule>
KOLVI_AVX2 void Rows(const RotatedDraw& draw, const RowTarget& target, const RowSpan* rows, int count)
{
    constexpr bool colored = Rule == ROTATED_NORMAL_COLORED;
    for (int i = 0; i < count; ++i) {
        const RowSpan& row = rows[i];
        SpanStore<Rule> store { draw, SpanStart(target, row) };
        if constexpr (Translation)
            RotatedSampling::Avx2::WalkTranslatedSpan<colored>(draw.mTaps, row.mU, row.mV, row.mCount, store);
        else
            RotatedSampling::Avx2::WalkSpan<colored>(
                draw.mTaps, row.mU, row.mV, target.mCos16, target.mSin16, row.mCount, store);
    }
}

template <bool Translation> RowsFunction RowsOf(RotatedRule rule)
{
    switch (rule) {
    case ROTATED_NORMAL:
        return Rows<Translation, ROTATED_NORMAL>;
    case ROTATED_NORMAL_COLORED:
        return Rows<Translation, ROTATED_NORMAL_COLORED>;
    case ROTATED_ADDITIVE:
        return Rows<Translation, ROTATED_ADDITIVE>;
    default:
        return Rows<Translation, ROTATED_ADDITIVE_COLORED>;
    }
}

} // namespace

RowsFunction Avx2Rows(RotatedRule rule, bool translation)
{
    return translation ? RowsOf<true>(rule) : RowsOf<false>(rule);
}

} // namespace Kolvi::MemoryImageRotateDetail
